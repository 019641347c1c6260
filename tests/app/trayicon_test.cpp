// The tray icon: what each activation does, with the properties sheet closed and open, the menu
// it exports to tray hosts that draw the menu themselves, and the tooltip it stores.
#include "bar_support.h"

#include "trayicon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace {

// Runs a player bar on a recording device through tray activations and exported menu items, and
// compares the commands sent, the window title and the menu texts with tables. BarIn builds a
// fresh bar per row, so those rows stand alone; the two step tables drive one bar from row to row,
// and their order is part of the expectation. The properties sheet blocks its caller, so work
// meant for the time it is open is queued with a zero timer beforehand, and that timer must reject
// the sheet or the call hangs.
enum class Before { Playing, Paused };

// The title's capitals tell a fresh start from a resume: playing a track from its start gives
// "LUM-BRA♪-a-PLAY", play after a pause "Lum-Bra♪-a-PLAY". A row without effect repeats the title
// its Before state left.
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
        // IDCANCEL is the id of the button that plays the track shown in the combo box, not a
        // cancel, so this starts a.
        fresh->OnCommand(IDCANCEL);
        if (before == Before::Paused)
            fresh->OnCommand(IDC_PAUSE);
        // Drops the commands of the set-up, so that the tests can compare Commands() with just
        // what they caused themselves.
        device.Clear();
        return fresh;
    }
};

} // namespace

TEST_F(TrayNotices, EachActivationRunsItsCommand) {
    for (const NoticeCase& test : kNoticeCases) {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<CPlayerDialog> fresh = BarIn(test.before);

        // Made before the activation because an opened sheet runs its own loop inside
        // OnTrayActivated; code after the call would come too late to close it.
        ModalCloser closer;
        const SeenMenu seen = WatchMenu([&fresh, &test] { fresh->OnTrayActivated(test.reason); });

        EXPECT_EQ(device.Commands(), test.commands);
        EXPECT_EQ(fresh->windowTitle(), QString::fromUtf8(test.title));
        EXPECT_EQ(seen.shown, test.menu);
        // Asserted, not just expected, because the next check reads Seen()[0], which does not
        // exist when no sheet was seen.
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
        // Queued first, since OnCommand does not return while the sheet is up. The lambda may hold
        // locals by reference because it runs during that call.
        QTimer::singleShot(0, fresh.get(), [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Without a sheet the activation would meet a bar in its normal state, and the checks
            // below would say nothing about an open one.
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

namespace {

// The exported menu's item with the given command id.
QAction* ExportedItem(CPlayerDialog& bar, int id) {
    // Matches on the command id kept in the action's data, so the shown texts do not matter.
    // Separators are skipped because an action without data converts to 0. Null means that the
    // menu does not offer the command in its present state.
    for (QAction* action : bar.ExportedTrayMenu()->actions()) {
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

} // namespace

TEST_F(TrayNotices, TheExportedMenuIsRebuiltEachTimeItIsAboutToShow) {
    struct Step {
        const char* name;
        int command; // run before the host asks to show the menu; 0 for none
        // A "-" is a separator. Two in a row enclose the place of the next and previous items,
        // which are absent in these steps.
        std::initializer_list<const char*> items;
    };
    // clang-format off
    const Step steps[] = {
        {"playing", 0,
         {"停止", "一時停止", "-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
        {"paused", IDC_PAUSE,
         {"再生", "-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
        {"playing again", IDC_PLAY,
         {"停止", "一時停止", "-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
        {"stopped", IDC_STOP,
         {"再生", "-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
    };
    // clang-format on
    const std::unique_ptr<CPlayerDialog> fresh = BarIn(Before::Playing);
    // Fetched once for all steps, so a rebuild has to refill this very QMenu and not put another
    // in its place.
    QMenu* menu = fresh->ExportedTrayMenu();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.command != 0)
            fresh->OnCommand(step.command);
        // Plays the host's part. The refill has to happen inside the emit, because the texts are
        // read straight afterwards without running the event loop.
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(MenuTexts(*menu), Utf8List(step.items));
    }
}

namespace {

// Each change acts on the bar the row before it left, so a moved or inserted row alters what later
// ones must expect. In order mode the neighbours come from the list position, not from what was
// played: after going from c back to b, the menu names a as previous although c was played last.
struct FollowStep {
    const char* name;
    std::function<void(CPlayerDialog&)> change;
    std::initializer_list<const char*> items; // the exported menu afterwards
};

// The exported menu's items after each change, as a host that never asks to show the menu reads
// them: from a, b, c, a playing in repeat-one mode.
// clang-format off
const FollowStep kFollowSteps[] = {
    {"playing", [](CPlayerDialog&) {},
     {"停止", "一時停止", "-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
    {"play once offers the same", [](CPlayerDialog& bar) { bar.SetPlayMode(0); },
     {"停止", "一時停止", "-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
    {"paused", [](CPlayerDialog& bar) { bar.OnCommand(IDC_PAUSE); },
     {"再生", "-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
    {"playing again", [](CPlayerDialog& bar) { bar.OnCommand(IDC_PLAY); },
     {"停止", "一時停止", "-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
    {"random before any previous track", [](CPlayerDialog& bar) { bar.SetPlayMode(3); },
     {"停止", "一時停止", "-", "次の曲は謎", "前の曲", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    // Nothing to go back to, nothing plays; yet the current track is now the previous one.
    {"previous with none before", [](CPlayerDialog& bar) { bar.OnCommand(ID_PREV_TRACK); },
     {"停止", "一時停止", "-", "次の曲は謎", "前の曲はa", "-", "プロパティ", "ファイルを加える",
      "-", "Lumbraの終了"}},
    {"in order", [](CPlayerDialog& bar) { bar.SetPlayMode(2); },
     {"停止", "一時停止", "-", "次の曲はb", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"next", [](CPlayerDialog& bar) { bar.OnCommand(ID_NEXT_TRACK); },
     {"停止", "一時停止", "-", "次の曲はc", "前の曲はa", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"next to the last", [](CPlayerDialog& bar) { bar.OnCommand(ID_NEXT_TRACK); },
     {"停止", "一時停止", "-", "前の曲はb", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"previous", [](CPlayerDialog& bar) { bar.OnCommand(ID_PREV_TRACK); },
     {"停止", "一時停止", "-", "次の曲はc", "前の曲はa", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"the end of the track plays the next", [](CPlayerDialog& bar) {
         // Code 1 is the end of the track. With b current in order mode this starts c, the last
         // entry, so the next item goes and the previous one names b.
         bar.OnMciNotify(1, 1); },
     {"停止", "一時停止", "-", "前の曲はb", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"random", [](CPlayerDialog& bar) { bar.SetPlayMode(3); },
     {"停止", "一時停止", "-", "次の曲は謎", "前の曲はb", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"a track added", [](CPlayerDialog& bar) {
         // The row before left random mode, which does not name the next track. In order mode with
         // c current, the menu can show that the added d follows c.
         bar.SetPlayMode(2);
         bar.AddTrack(QStringLiteral("d.mp3"), QStringLiteral("/m/d.mp3")); },
     {"停止", "一時停止", "-", "次の曲はd", "前の曲はb", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"minimised", [](CPlayerDialog& bar) { bar.showMinimized(); },
     {"バーを表示", "停止", "一時停止", "-", "次の曲はd", "前の曲はb", "-", "プロパティ",
      "ファイルを加える", "-", "Lumbraの終了"}},
    {"shown again", [](CPlayerDialog& bar) { bar.OnCommand(ID_SHOW_BAR); },
     {"停止", "一時停止", "-", "次の曲はd", "前の曲はb", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"stopped", [](CPlayerDialog& bar) { bar.OnCommand(IDC_STOP); },
     {"再生", "-", "次の曲はd", "前の曲はb", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
};
// clang-format on

} // namespace

// Some hosts read the menu once and afterwards only when its layout changes: it follows each
// change once the change is complete, without being asked to show. An item that is the same
// stays the same item, so a change that leaves the menu as it is tells the host nothing.
TEST_F(TrayNotices, TheExportedMenuFollowsEachChangeWithoutBeingAsked) {
    CPlayerDialog fresh(device, profile);
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        fresh.AddTrack(QString::fromUtf8(name), TrackPath(QString::fromUtf8(name)));
    fresh.ApplyAfterAdding();
    fresh.SetPlayMode(1);
    fresh.show();
    TrackCombo(fresh)->setCurrentIndex(0);
    // Taken before the first play, so the first row, whose change does nothing, checks that the
    // menu followed that play.
    QMenu* menu = fresh.ExportedTrayMenu();
    fresh.OnCommand(IDCANCEL);
    QStringList before;
    for (const FollowStep& step : kFollowSteps) {
        SCOPED_TRACE(step.name);
        const QList<QAction*> items = menu->actions();
        step.change(fresh);
        // The menu is brought up to date through the event loop, so reading it straight after the
        // change could still give the old items.
        QCoreApplication::processEvents();
        EXPECT_EQ(MenuTexts(*menu), Utf8List(step.items));
        // Going from repeat-one to play-once is such a change: equal texts, so the very same
        // actions must still be there. On the first row the earlier texts are empty and the check
        // is skipped.
        if (MenuTexts(*menu) == before) {
            EXPECT_EQ(menu->actions(), items);
        }
        before = MenuTexts(*menu);
    }
}

TEST_F(TrayNotices, WhileTheSheetIsOpenTheExportedMenuOffersNothing) {
    const std::unique_ptr<CPlayerDialog> fresh = BarIn(Before::Playing);
    QMenu* menu = fresh->ExportedTrayMenu();
    const QStringList playing = MenuTexts(*menu);
    ASSERT_FALSE(playing.isEmpty());
    // A filler that is not empty, so the emptiness check fails if the inner timer never ran.
    QStringList whileOpen{QStringLiteral("not read")};
    // Read once the sheet's own loop has run what the opening queued.
    QTimer::singleShot(0, fresh.get(), [&] {
        QTimer::singleShot(0, fresh.get(), [&] {
            whileOpen = MenuTexts(*menu);
            if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                sheet->reject();
        });
    });
    fresh->OnCommand(IDC_PROPERTIES);
    QCoreApplication::processEvents();

    EXPECT_TRUE(whileOpen.isEmpty()) << whileOpen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(MenuTexts(*menu), playing);
}

TEST_F(TrayNotices, AnExportedItemRunsItsCommand) {
    struct Case {
        const char* name;
        int item;
        std::vector<std::string> commands;
        const char* title;
        bool sheet;
    };
    // Pausing sends just a stop and leaves the device open for a resume; stopping also closes it.
    // The properties item sends nothing and keeps the title of the playing bar.
    const Case cases[] = {
        {"pause", IDC_PAUSE, {"stop mp_dev"}, "Lum-Bra♪-a-PAUSE", false},
        {"stop", IDC_STOP, {"stop mp_dev", "close mp_dev"}, "Lum-Bra♪-a-STOP", false},
        {"properties", IDC_PROPERTIES, {}, "LUM-BRA♪-a-PLAY", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<CPlayerDialog> fresh = BarIn(Before::Playing);
        Q_EMIT fresh->ExportedTrayMenu()->aboutToShow();
        QAction* item = ExportedItem(*fresh, test.item);
        ASSERT_NE(item, nullptr);

        ModalCloser closer;
        item->trigger();

        EXPECT_EQ(device.Commands(), test.commands);
        EXPECT_EQ(fresh->windowTitle(), QString::fromUtf8(test.title));
        ASSERT_EQ(closer.Seen().size(), test.sheet ? 1U : 0U);
        if (test.sheet) {
            EXPECT_EQ(closer.Seen()[0].caption, QString::fromUtf8("設定"));
        }
    }
}

TEST_F(TrayNotices, WhileTheSheetIsOpenTheExportedItemsAreDropped) {
    const std::unique_ptr<CPlayerDialog> fresh = BarIn(Before::Playing);
    Q_EMIT fresh->ExportedTrayMenu()->aboutToShow();
    bool sheetWasOpen = false;
    QTimer::singleShot(0, fresh.get(), [&] {
        auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        sheetWasOpen = sheet != nullptr;
        // Items that went when the sheet opened count as dropped, so a missing one is passed over;
        // those still there are triggered and must have no effect.
        for (const int id : {IDC_STOP, IDC_PAUSE, IDC_PROPERTIES, IDOK}) {
            if (QAction* item = ExportedItem(*fresh, id))
                item->trigger();
        }
        if (sheet != nullptr)
            sheet->reject();
    });
    fresh->OnCommand(IDC_PROPERTIES);

    EXPECT_TRUE(sheetWasOpen);
    EXPECT_TRUE(device.Commands().empty());
    EXPECT_EQ(fresh->windowTitle(), QString::fromUtf8("LUM-BRA♪-a-PLAY"));
}

TEST(TrayToolTipTest, IsCutToSixtyThreeBytesBetweenCharacters) {
    struct Case {
        QByteArray text;
        QString stored;
    };
    const QByteArray sixtyThree(63, 'a');
    // The limit counts UTF-8 bytes, not characters. "Lum-Bra♪" is 7 + 3 = 10 bytes and stays
    // whole. 61 + 3 = 64 is one too many, so the cut falls back to 61, while 60 + 3 fills the 63
    // exactly and just the x is lost.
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
    // A condition on the machine that runs the test: with a tray host present it fails here, and
    // the missing icon below would prove nothing.
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(bar.findChild<QSystemTrayIcon*>(), nullptr);
    EXPECT_TRUE(closer.Seen().empty());
}
