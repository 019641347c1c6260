// The tray icon: what each activation does, with the properties sheet closed and open, and the
// tooltip it stores.
#include "bar_support.h"

#include "trayicon.h"

#include <QApplication>
#include <QDialog>
#include <QSystemTrayIcon>

#include <memory>

namespace {

enum class Before { Playing, Paused };

struct NoticeCase {
    const char* name;
    QSystemTrayIcon::ActivationReason reason;
    Before before;
    std::vector<std::string> commands; // sent to the device
    const char* title;                 // afterwards
    bool menu;                         // the icon's menu was shown
    bool sheet;                        // the properties sheet was opened
};

// clang-format off
const NoticeCase kNoticeCases[] = {
    {"press while playing pauses", QSystemTrayIcon::Trigger, Before::Playing,
     {"stop mp_dev"}, "Lum-Bra♪-a-PAUSE", false, false},
    {"press while paused plays", QSystemTrayIcon::Trigger, Before::Paused,
     {"play mp_dev notify"}, "Lum-Bra♪-a-PLAY", false, false},
    {"double click opens the sheet", QSystemTrayIcon::DoubleClick, Before::Playing,
     {}, "LUM-BRA♪-a-PLAY", false, true},
    {"right press shows the menu", QSystemTrayIcon::Context, Before::Playing,
     {}, "LUM-BRA♪-a-PLAY", true, false},
    {"middle button does nothing", QSystemTrayIcon::MiddleClick, Before::Playing,
     {}, "LUM-BRA♪-a-PLAY", false, false},
    {"unknown reason does nothing", QSystemTrayIcon::Unknown, Before::Paused,
     {}, "Lum-Bra♪-a-PAUSE", false, false},
};
// clang-format on

class TrayNotices : public BarTest {
protected:
    // A bar with track "a" playing or paused, reached through its own commands.
    std::unique_ptr<CPlayerDialog> BarIn(Before before) {
        auto fresh = std::make_unique<CPlayerDialog>(device, profile);
        fresh->AddTrack(QStringLiteral("a.mp3"), TrackPath(QStringLiteral("a.mp3")));
        fresh->ApplyAfterAdding();
        fresh->OnCommand(IDCANCEL);
        if (before == Before::Paused)
            fresh->OnCommand(IDC_PAUSE);
        device.Clear();
        return fresh;
    }
};

} // namespace

TEST_F(TrayNotices, EachActivationRunsItsCommand) {
    for (const NoticeCase& test : kNoticeCases) {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<CPlayerDialog> fresh = BarIn(test.before);

        ModalCloser closer;
        const SeenMenu seen = WatchMenu([&fresh, &test] { fresh->OnTrayActivated(test.reason); });

        EXPECT_EQ(device.Commands(), test.commands);
        EXPECT_EQ(fresh->windowTitle(), QString::fromUtf8(test.title));
        EXPECT_EQ(seen.shown, test.menu);
        ASSERT_EQ(closer.Seen().size(), test.sheet ? 1U : 0U);
        if (test.sheet) {
            EXPECT_EQ(closer.Seen()[0].caption, QString::fromUtf8("設定"));
        }
    }
}

TEST_F(TrayNotices, WhileTheSheetIsOpenEveryActivationIsDropped) {
    for (const NoticeCase& test : kNoticeCases) {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<CPlayerDialog> fresh = BarIn(test.before);
        const QString title = fresh->windowTitle();

        SeenMenu seen;
        bool sheetWasOpen = false;
        QTimer::singleShot(0, fresh.get(), [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            sheetWasOpen = sheet != nullptr;
            seen = WatchMenu([&] { fresh->OnTrayActivated(test.reason); });
            if (sheet != nullptr)
                sheet->reject();
        });
        fresh->OnCommand(IDC_PROPERTIES);

        EXPECT_TRUE(sheetWasOpen);
        EXPECT_TRUE(device.Commands().empty());
        EXPECT_EQ(fresh->windowTitle(), title);
        EXPECT_FALSE(seen.shown);
    }
}

TEST(TrayToolTipTest, IsCutToSixtyThreeBytesBetweenCharacters) {
    struct Case {
        QByteArray text;
        QString stored;
    };
    const QByteArray sixtyThree(63, 'a');
    const Case cases[] = {
        {QByteArray("Lum-Bra♪"), QString::fromUtf8("Lum-Bra♪")},
        {sixtyThree, QString::fromLatin1(sixtyThree)},
        {sixtyThree + "b", QString::fromLatin1(sixtyThree)},
        // The note sign is three bytes: two of them would still fit, so it goes whole.
        {QByteArray(61, 'a') + "♪", QString::fromLatin1(QByteArray(61, 'a'))},
        {QByteArray(60, 'a') + "♪x", QString::fromUtf8(QByteArray(60, 'a') + "♪")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.constData());
        EXPECT_EQ(trayicon::ToolTipText(c.text), c.stored);
    }
}

TEST_F(BarTest, WithoutATrayHostTheBarRunsOnWithoutAnIconAndSaysNothing) {
    ModalCloser closer;
    bar.OnCreate();
    ASSERT_TRUE(bar.InitializeBar());
    QCoreApplication::processEvents();
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(bar.m_notifyIcon, nullptr);
    EXPECT_TRUE(closer.Seen().empty());
}
