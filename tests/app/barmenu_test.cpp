// The bar's context menu and the tray icon's menu: which items they show in each play mode and
// transport state, and that a chosen item runs its command.
#include "bar_support.h"

#include "menutables.h"
#include "movebutton.h"
#include "popupmenu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <vector>

namespace {

// Plays `previous`, then `current`, by the play-shown button, so that the bar's current and
// previous indexes are these (-1: not played).
void PlayAs(CPlayerDialog& bar, int current, int previous) {
    for (const int index : {previous, current}) {
        if (index == -1)
            continue;
        TrackCombo(bar)->setCurrentIndex(index);
        BarButton(bar, IDCANCEL)->click();
    }
}

struct LabelCase {
    const char* name;
    int playMode;
    int trackCount;
    int currentIndex;
    int previousIndex;
    std::initializer_list<const char*> trackItems; // the next and previous items left
};

// Tracks are named t0, t1, ...
// clang-format off
const LabelCase kLabelCases[] = {
    {"play once hides both", 0, 3, 1, 0, {}},
    {"repeat one hides both", 1, 3, 1, 0, {}},
    {"in order, middle", 2, 3, 1, 0, {"次の曲はt2", "前の曲はt0"}},
    {"in order, last: only previous", 2, 3, 2, 1, {"前の曲はt1"}},
    {"in order, first: only next", 2, 3, 0, -1, {"次の曲はt1"}},
    {"in order, none current yet", 2, 3, -1, -1, {"次の曲はt0"}},
    {"in order, empty list", 2, 0, -1, -1, {}},
    {"random without predecessor", 3, 3, 1, -1, {"次の曲は謎", "前の曲"}},
    {"random with predecessor", 3, 3, 1, 2, {"次の曲は謎", "前の曲はt2"}},
    {"random, the current one again", 3, 3, 1, 1, {"次の曲は謎", "前の曲はt1"}},
    {"unknown mode keeps the template", 7, 3, 1, 0, {"次の曲", "前の曲"}},
};
// clang-format on

QStringList Joined(std::initializer_list<QStringList> parts) {
    QStringList joined;
    for (const QStringList& part : parts)
        joined += part;
    return joined;
}

} // namespace

// Both menus label their track items through the same code; separators stay where the
// templates put them, also next to each other or at the end.
TEST_F(BarTest, TrackItemsAreLabelledByThePlayModeInBothMenus) {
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
        const QStringList trackItems = Utf8List(test.trackItems);

        const auto barMenu = LoadMenuTable(kBarMenu, &fresh);
        fresh.LabelTrackItems(*barMenu);
        EXPECT_EQ(MenuTexts(*barMenu),
                  Joined({Utf8List({"ファイルをくわえる", "プロパティ", "-"}), trackItems}));

        const auto trayMenu = LoadMenuTable(kTrayMenu, &fresh);
        fresh.LabelTrackItems(*trayMenu);
        EXPECT_EQ(MenuTexts(*trayMenu),
                  Joined({Utf8List({"バーを表示", "再生", "停止", "一時停止", "-"}), trackItems,
                          Utf8List({"-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"})}));
    }
}

TEST_F(BarTest, ALongTrackNameIsUsedWhole) {
    const QString name(300, QLatin1Char('x'));
    AddTracks({name + QStringLiteral(".mp3"), QStringLiteral("b.mp3")});
    bar.SetPlayMode(2);
    PlayAs(bar, 1, -1);
    const auto menu = LoadMenuTable(kBarMenu, &bar);
    bar.LabelTrackItems(*menu);
    EXPECT_TRUE(MenuTexts(*menu).contains(QString::fromUtf8("前の曲は") + name));
}

TEST_F(BarTest, AContextMenuRequestOnAButtonShowsTheBarMenuAndRunsTheChoice) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    bar.SetPlayMode(2); // in order: next from "none" is the first track
    QStringList shown;
    QTimer::singleShot(0, &bar, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        shown = MenuTexts(*menu);
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == ID_NEXT_TRACK)
                menu->setActiveAction(action);
        }
        ASSERT_NE(menu->activeAction(), nullptr);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2),
                              BarButton(bar, IDCANCEL)->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(BarButton(bar, IDCANCEL), &request);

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

namespace {

enum class Reached { NothingLoaded, Playing, Paused, Stopped };

struct TrayMenuCase {
    const char* name;
    Reached state;
    std::initializer_list<const char*> items;
};

// In order, with b of a, b, c current.
// clang-format off
const TrayMenuCase kTrayMenuCases[] = {
    {"nothing loaded", Reached::NothingLoaded,
     {"-", "-", "プロパティ", "ファイルを加える", "-", "Lumbraの終了"}},
    {"playing", Reached::Playing,
     {"停止", "一時停止", "-", "次の曲はc", "前の曲はa", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"paused", Reached::Paused,
     {"再生", "-", "次の曲はc", "前の曲はa", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
    {"stopped", Reached::Stopped,
     {"再生", "-", "次の曲はc", "前の曲はa", "-", "プロパティ", "ファイルを加える", "-",
      "Lumbraの終了"}},
};
// clang-format on

} // namespace

// Where the desktop has no taskbar, the tray menu brings a minimised bar back: its show item is
// there, first, only while the bar is minimised.
TEST_F(BarTest, TheTrayMenuOffersTheTransportItemsWhoseButtonsAreEnabled) {
    for (const bool minimised : {false, true}) {
        for (const TrayMenuCase& test : kTrayMenuCases) {
            SCOPED_TRACE(std::string(test.name) + (minimised ? ", minimised" : ""));
            CPlayerDialog fresh(device, profile);
            ASSERT_TRUE(fresh.InitializeBar());
            fresh.SetPlayMode(2);
            if (test.state != Reached::NothingLoaded) {
                for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
                    fresh.AddTrack(QString::fromUtf8(name), TrackPath(QString::fromUtf8(name)));
                fresh.ApplyAfterAdding();
                TrackCombo(fresh)->setCurrentIndex(1);
                fresh.OnCommand(IDCANCEL);
            }
            if (test.state == Reached::Paused)
                fresh.OnCommand(IDC_PAUSE);
            if (test.state == Reached::Stopped)
                fresh.OnCommand(IDC_STOP);
            fresh.show();
            if (minimised)
                fresh.showMinimized();

            const SeenMenu seen = WatchMenu([&fresh] { fresh.ShowTrayMenu(); });
            EXPECT_TRUE(seen.shown);
            EXPECT_EQ(seen.items, Joined({minimised ? Utf8List({"バーを表示"}) : QStringList(),
                                          Utf8List(test.items)}));
        }
    }
}

TEST_F(BarTest, AnItemOfTheTrayMenuRunsAsItsButtonDoes) {
    AddTracks({QStringLiteral("a.mp3")});
    bar.OnCommand(IDCANCEL);
    device.Clear();

    const SeenMenu seen = WatchMenu([this] { bar.ShowTrayMenu(); }, IDC_STOP);

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(device.Commands(), (std::vector<std::string>{"stop mp_dev", "close mp_dev"}));
    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("Lum-Bra♪-a-STOP"));
    EXPECT_EQ(TransportState(), "01011");
}

TEST_F(BarTest, TheShowItemRestoresTheMinimisedBarAndRunsNothingElse) {
    AddTracks({QStringLiteral("a.mp3")});
    bar.OnCommand(IDCANCEL);
    bar.show();
    bar.showMinimized();
    ASSERT_TRUE(bar.isMinimized());
    device.Clear();

    const SeenMenu seen = WatchMenu([this] { bar.ShowTrayMenu(); }, ID_SHOW_BAR);

    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(bar.isMinimized());
    EXPECT_TRUE(bar.isVisible());
    EXPECT_TRUE(device.Commands().empty());
    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("LUM-BRA♪-a-PLAY"));
    // Shown again, the bar needs no show item.
    EXPECT_FALSE(
        WatchMenu([this] { bar.ShowTrayMenu(); }).items.contains(QString::fromUtf8("バーを表示")));
}

namespace {

enum class Request { RightClick, MenuKey, ShiftF10 };

struct RequestCase {
    int control;
    bool enabled;
    Request request;
};

// Every control of the bar, enabled and disabled, by the mouse; the enabled ones, which can hold
// the focus, by both keys too.
std::vector<RequestCase> RequestCases() {
    std::vector<RequestCase> cases;
    for (const int id :
         {IDC_TRACKS, IDC_ADD_FILES, IDCANCEL, IDC_PLAY, IDC_STOP, IDC_PAUSE, IDOK}) {
        for (const bool enabled : {true, false}) {
            cases.push_back({id, enabled, Request::RightClick});
            if (enabled) {
                cases.push_back({id, enabled, Request::MenuKey});
                cases.push_back({id, enabled, Request::ShiftF10});
            }
        }
    }
    return cases;
}

const char* RequestName(Request request) {
    switch (request) {
    case Request::RightClick:
        return "right click";
    case Request::MenuKey:
        return "Menu key";
    case Request::ShiftF10:
        return "Shift+F10";
    }
    return "";
}

// The request as the window system delivers it to the bar's window.
void Send(CPlayerDialog& bar, QWidget& control, Request request) {
    QWindow* window = bar.windowHandle();
    switch (request) {
    case Request::RightClick:
        QTest::mouseClick(window, Qt::RightButton, {}, control.geometry().center());
        break;
    case Request::MenuKey: {
        // The X11 platform turns the Menu key into a request to the window, ahead of the key
        // itself; the offscreen platform has no such key.
        QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        QApplication::sendEvent(window, &fromKey);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        break;
    }
    case Request::ShiftF10: {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
        QApplication::sendEvent(window, &press);
        break;
    }
    }
}

} // namespace

// A request for a context menu on any control shows the bar's menu: at the cursor for a click,
// under the focused control's bottom-left corner for a key.
TEST_F(BarTest, EveryControlPassesAContextMenuRequestToTheBar) {
    for (const RequestCase& test : RequestCases()) {
        CPlayerDialog fresh(device, profile);
        ASSERT_TRUE(fresh.InitializeBar());
        fresh.AddTrack(QStringLiteral("a.mp3"), TrackPath(QStringLiteral("a.mp3")));
        fresh.ApplyAfterAdding();
        fresh.OnCommand(IDCANCEL);
        fresh.EnableControl(IDC_PLAY, true); // all three transport buttons on
        fresh.move(100, 100);
        fresh.show();
        fresh.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh));
        QWidget* control = fresh.Control(test.control);
        SCOPED_TRACE(control->objectName().toStdString() +
                     (test.enabled ? " enabled, " : " disabled, ") + RequestName(test.request));
        if (test.request != Request::RightClick)
            control->setFocus(Qt::TabFocusReason);
        control->setEnabled(test.enabled);

        const SeenMenu seen = WatchMenu([&] { Send(fresh, *control, test.request); });

        EXPECT_TRUE(seen.shown);
        if (!seen.shown)
            continue;
        EXPECT_EQ(seen.items, Utf8List({"ファイルをくわえる", "プロパティ", "-"}));
        const QPoint expected = test.request == Request::RightClick
                                    ? control->mapToGlobal(control->rect().center())
                                    : control->mapToGlobal(QPoint(0, control->height()));
        EXPECT_EQ(seen.topLeft, expected);
        EXPECT_FALSE(fresh.isMinimized());
    }
}

// The drag handle keeps its own right press: it minimises the bar and shows no menu.
TEST_F(BarTest, ARightClickOnTheDragHandleMinimisesWithoutAMenu) {
    ASSERT_TRUE(bar.InitializeBar());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const SeenMenu seen =
        WatchMenu([this] { Send(bar, *BarButton(bar, IDC_MOVE), Request::RightClick); });
    EXPECT_FALSE(seen.shown);
    EXPECT_TRUE(bar.isMinimized());
}
