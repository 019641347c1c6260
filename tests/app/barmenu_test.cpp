// The bar's context menu: which items it shows in each play mode, and that a chosen item runs
// its command.
#include "bar_support.h"

#include "menutemplates.h"
#include "popupmenu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The menu's items as text, a separator as "-".
QStringList Items(const QMenu& menu) {
    QStringList items;
    for (const QAction* action : menu.actions())
        items.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

// Plays `previous`, then `current`, by the play-shown button, so that the bar's current and
// previous indexes are these (-1: not played).
void PlayAs(CPlayerDialog& bar, int current, int previous) {
    for (const int index : {previous, current}) {
        if (index == -1)
            continue;
        bar.m_trackCombo->setCurrentIndex(index);
        bar.m_playShownButton->click();
    }
}

QStringList Utf8List(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list.push_back(QString::fromUtf8(text));
    return list;
}

struct LabelCase {
    const char* name;
    int playMode;
    int trackCount;
    int currentIndex;
    int previousIndex;
    std::initializer_list<const char*> expected;
};

// Tracks are named t0, t1, ...
const LabelCase kLabelCases[] = {
    {"play once hides both", 0, 3, 1, 0, {"ファイルをくわえる", "プロパティ", "-"}},
    {"repeat one hides both", 1, 3, 1, 0, {"ファイルをくわえる", "プロパティ", "-"}},
    {"in order, middle",
     2,
     3,
     1,
     0,
     {"ファイルをくわえる", "プロパティ", "-", "次の曲はt2", "前の曲はt0"}},
    {"in order, last: only previous",
     2,
     3,
     2,
     1,
     {"ファイルをくわえる", "プロパティ", "-", "前の曲はt1"}},
    {"in order, first: only next",
     2,
     3,
     0,
     -1,
     {"ファイルをくわえる", "プロパティ", "-", "次の曲はt1"}},
    {"in order, none current yet",
     2,
     3,
     -1,
     -1,
     {"ファイルをくわえる", "プロパティ", "-", "次の曲はt0"}},
    {"in order, empty list", 2, 0, -1, -1, {"ファイルをくわえる", "プロパティ", "-"}},
    {"random without predecessor",
     3,
     3,
     1,
     -1,
     {"ファイルをくわえる", "プロパティ", "-", "次の曲は謎", "前の曲"}},
    {"random with predecessor",
     3,
     3,
     1,
     2,
     {"ファイルをくわえる", "プロパティ", "-", "次の曲は謎", "前の曲はt2"}},
    {"random, the current one again",
     3,
     3,
     1,
     1,
     {"ファイルをくわえる", "プロパティ", "-", "次の曲は謎", "前の曲はt1"}},
    {"unknown mode keeps the template",
     7,
     3,
     1,
     0,
     {"ファイルをくわえる", "プロパティ", "-", "次の曲", "前の曲"}},
};

} // namespace

TEST_F(BarTest, TrackItemsAreLabelledByThePlayMode) {
    for (const LabelCase& test : kLabelCases) {
        SCOPED_TRACE(test.name);
        CPlayerDialog fresh(device, profile);
        for (int i = 0; i < test.trackCount; ++i) {
            const QString name = QStringLiteral("t%1").arg(i);
            fresh.AddTrack(name + QStringLiteral(".mp3"), QStringLiteral("/m/") + name);
        }
        fresh.SetPlayMode(test.playMode);
        PlayAs(fresh, test.currentIndex, test.previousIndex);
        ASSERT_EQ(fresh.CurrentIndex(), test.currentIndex);
        ASSERT_EQ(fresh.PreviousIndex(), test.previousIndex);
        const auto menu = LoadMenuTemplate(kBarMenu, &fresh);
        fresh.LabelTrackItems(*menu);
        EXPECT_EQ(Items(*menu), Utf8List(test.expected));
    }
}

TEST_F(BarTest, ALongTrackNameIsUsedWhole) {
    const QString name(300, QLatin1Char('x'));
    AddTracks({name + QStringLiteral(".mp3"), QStringLiteral("b.mp3")});
    bar.SetPlayMode(2);
    PlayAs(bar, 1, -1);
    const auto menu = LoadMenuTemplate(kBarMenu, &bar);
    bar.LabelTrackItems(*menu);
    EXPECT_TRUE(Items(*menu).contains(QString::fromUtf8("前の曲は") + name));
}

TEST_F(BarTest, AContextMenuRequestOnAButtonShowsTheBarMenuAndRunsTheChoice) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    bar.SetPlayMode(2); // in order: next from "none" is the first track
    QStringList shown;
    QTimer::singleShot(0, &bar, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        shown = Items(*menu);
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == ID_NEXT_TRACK)
                menu->setActiveAction(action);
        }
        ASSERT_NE(menu->activeAction(), nullptr);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2),
                              bar.m_playShownButton->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(bar.m_playShownButton, &request);

    EXPECT_EQ(shown, Utf8List({"ファイルをくわえる", "プロパティ", "-", "次の曲はa"}));
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("a.mp3")), true));
    EXPECT_EQ(bar.CurrentIndex(), 0);
}

TEST_F(BarTest, AMenuClosedWithoutAChoiceRunsNothing) {
    AddTracks({QStringLiteral("a.mp3")});
    QTimer::singleShot(0, &bar, [] {
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    bar.ShowBarMenu(QPoint(-1, -1));
    EXPECT_TRUE(device.Commands().empty());
}
