// The bar's keyboard and close requests: Escape, Return, and the desktop asking it to close.
#include "bar_support.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A close request as the desktop sends it.
bool SendCloseRequest(QWidget& window) {
    // A QCloseEvent starts out accepted, so false means that the window's handler refused it.
    // sendEvent returns only after the handler has run, so the answer can be read at once.
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    return close.isAccepted();
}

} // namespace

TEST_F(BarTest, EscapeWithAnEmptyListDoesNothing) {
    bar.InitializeBar();
    bar.show();
    device.Clear();
    const QString title = bar.windowTitle();
    // The key goes once to the bar itself and once to a button, which has to pass Escape on to the
    // dialog.
    for (QWidget* target :
         {static_cast<QWidget*>(&bar), static_cast<QWidget*>(BarButton(bar, IDC_ADD_FILES))})
        QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_THAT(device.Commands(), IsEmpty());
    EXPECT_EQ(bar.windowTitle(), title);
    EXPECT_TRUE(bar.isVisible());
}

TEST_F(BarTest, EscapePlaysTheShownTrackAndTheBarStays) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    bar.show();
    // The last track added is otherwise the shown one, as the tests that expect b.mp3 rely on;
    // picking a.mp3 proves that Escape plays the shown track and not simply the last.
    TrackCombo(bar)->setCurrentIndex(0);
    device.Clear();
    QTest::keyClick(TrackCombo(bar), Qt::Key_Escape);
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("a.mp3")), true));
    EXPECT_EQ(bar.CurrentIndex(), 0);
    EXPECT_TRUE(bar.isVisible());
    // QDialog::Rejected is 0 too, so this check counts only together with the visibility above.
    EXPECT_EQ(bar.result(), 0);
}

TEST_F(BarTest, ACloseRequestPlaysTheShownTrackAndIsRefused) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    bar.show();
    device.Clear();
    EXPECT_FALSE(SendCloseRequest(bar));
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("b.mp3")), true));
    EXPECT_TRUE(bar.isVisible());
    // And once more while playing: the bar still stays.
    device.Clear();
    // close() returns false when the close event is refused. The expected commands now take false
    // as their second argument, because the track is already playing.
    EXPECT_FALSE(bar.close());
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("b.mp3")), false));
    EXPECT_TRUE(bar.isVisible());
}

TEST_F(BarTest, ACloseRequestWhilePlayShownIsDisabledOnlyBeeps) {
    bar.InitializeBar();
    bar.show();
    // The track is added without ApplyAfterAdding, so the list has an entry while the play-shown
    // button is still disabled.
    bar.AddTrack(QStringLiteral("a.mp3"), TrackPath(QStringLiteral("a.mp3")));
    device.Clear();
    EXPECT_FALSE(SendCloseRequest(bar));
    EXPECT_THAT(device.Commands(), IsEmpty());
    // The refused request must not select the waiting track either.
    EXPECT_EQ(bar.CurrentIndex(), -1);
    EXPECT_TRUE(bar.isVisible());
}

TEST_F(BarTest, ReturnOnTheExitButtonExits) {
    bar.InitializeBar();
    bar.show();
    BarButton(bar, IDOK)->setFocus(Qt::TabFocusReason);
    device.Clear();
    QTest::keyClick(BarButton(bar, IDOK), Qt::Key_Return);
    EXPECT_THAT(device.Commands(), ElementsAre("stop mp_dev", "close mp_dev"));
    // The dialog ends with the exit button's own id as its result.
    EXPECT_EQ(bar.result(), IDOK);
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(BarTest, ReturnOnTheComboBoxPlaysTheShownTrack) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    bar.show();
    TrackCombo(bar)->setFocus(Qt::TabFocusReason);
    device.Clear();
    QTest::keyClick(TrackCombo(bar), Qt::Key_Return);
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("b.mp3")), true));
    EXPECT_TRUE(bar.isVisible());
}

TEST_F(BarTest, ReturnOnTheComboBoxDoesNothingWhilePlayShownIsDisabled) {
    AddTracks({QStringLiteral("a.mp3")});
    // Adding the tracks leaves play-shown enabled, so it is switched off by hand to show that
    // Return respects the button's state.
    bar.EnableControl(IDCANCEL, false);
    bar.show();
    TrackCombo(bar)->setFocus(Qt::TabFocusReason);
    device.Clear();
    QTest::keyClick(TrackCombo(bar), Qt::Key_Return);
    EXPECT_THAT(device.Commands(), IsEmpty());
}

TEST_F(BarTest, ReturnPressesTheFocusedButton) {
    AddTracks({QStringLiteral("a.mp3")});
    bar.show();
    BarButton(bar, IDCANCEL)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(BarButton(bar, IDCANCEL), Qt::Key_Return);
    // Playing is what makes pause available. A disabled button would ignore the key, so the test
    // stops here if the first Return did not play.
    ASSERT_TRUE(BarButton(bar, IDC_PAUSE)->isEnabled());
    BarButton(bar, IDC_PAUSE)->setFocus(Qt::TabFocusReason);
    // Drops the commands of the first Return, so that only those of the pause are compared.
    device.Clear();
    QTest::keyClick(BarButton(bar, IDC_PAUSE), Qt::Key_Return);
    EXPECT_THAT(device.Commands(), ElementsAre("stop mp_dev"));
    EXPECT_EQ(bar.Paused(), 1);
}

TEST_F(BarTest, ReturnOnTheComboBoxAfterTheFocusLeftAButtonStillPlaysTheShownTrack) {
    // A focused button stands in for the default button only while it has the focus; once the
    // focus is on the combo box again, Return is the play-shown command, never the last button's.
    struct Case {
        const char* name;
        int leftButton;
    };
    // Were Return to reach the last button, exit would end the dialog and fail the visibility
    // check, and add would leave the play commands missing.
    for (const Case& c : {Case{"exit", IDOK}, Case{"add", IDC_ADD_FILES}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own device, settings file and bar, so neither focus nor button states
        // carry over from the one before.
        RecordingDevice otherDevice;
        Profile otherProfile(m_dir.filePath(QStringLiteral("other.ini")));
        CPlayerDialog other(otherDevice, otherProfile);
        for (const QString& name : {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")})
            other.AddTrack(name, TrackPath(name));
        // Neither InitializeBar nor ApplyAfterAdding runs on this bar, so the button states are
        // set directly.
        other.EnableTransport(1);
        other.EnableControl(IDC_PLAY, false);
        other.show();
        QWidget* button = other.Control(c.leftButton);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(other.focusWidget(), button);
        // Tab on from the button until the combo box has the focus.
        for (int step = 0; step < 8 && other.focusWidget() != TrackCombo(other); ++step)
            QTest::keyClick(other.focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(other.focusWidget(), TrackCombo(other));
        otherDevice.Clear();
        QTest::keyClick(TrackCombo(other), Qt::Key_Return);
        EXPECT_EQ(otherDevice.Commands(),
                  PlayEntryCommands(TrackPath(QStringLiteral("b.mp3")), true));
        EXPECT_TRUE(other.isVisible());
        EXPECT_EQ(other.result(), 0);
    }
}

namespace {

// The states Reach can bring a bar into before the command under test.
enum class Start { Playing, Paused, Stopped };

// A command by its id, or, with kDisablePlayShown, the play-shown button disabled on its own.
constexpr int kDisablePlayShown = -1;

// One row of the table: from start, focused gets the focus, command runs, and focusedAfter must
// then hold the focus. In the first row a playing bar has pause focused, the pause command
// disables that button, and play must take over.
struct FocusCase {
    const char* name;
    Start start;
    int focused;
    int command;
    int focusedAfter;
};

// clang-format off
const FocusCase kFocusCases[] = {
    {"pause goes to play", Start::Playing, IDC_PAUSE, IDC_PAUSE, IDC_PLAY},
    {"stop goes to play", Start::Playing, IDC_STOP, IDC_STOP, IDC_PLAY},
    {"play after pause goes to pause", Start::Paused, IDC_PLAY, IDC_PLAY, IDC_PAUSE},
    {"play after stop goes to pause", Start::Stopped, IDC_PLAY, IDC_PLAY, IDC_PAUSE},
    {"play shown keeps it", Start::Playing, IDCANCEL, IDCANCEL, IDCANCEL},
    {"play shown while paused keeps it", Start::Paused, IDCANCEL, IDCANCEL, IDCANCEL},
    {"a disabled play shown goes to the combo box", Start::Stopped, IDCANCEL, kDisablePlayShown,
     IDC_TRACKS},
    {"the combo box keeps it over a stop", Start::Playing, IDC_TRACKS, IDC_STOP, IDC_TRACKS},
    {"pause keeps it over the next track", Start::Playing, IDC_PAUSE, IDCANCEL, IDC_PAUSE},
};
// clang-format on

// A bar of tracks a and b in the given state, shown and active.
void Reach(CPlayerDialog& bar, Start start) {
    bar.AddTrack(QStringLiteral("a.mp3"), QStringLiteral("/music/a.mp3"));
    bar.AddTrack(QStringLiteral("b.mp3"), QStringLiteral("/music/b.mp3"));
    bar.ApplyAfterAdding();
    bar.show();
    bar.activateWindow();
    // Every state begins by playing the shown track, b; Paused and Stopped are then reached from
    // there by their own commands, and Playing needs nothing more.
    bar.OnCommand(IDCANCEL);
    if (start == Start::Paused)
        bar.OnCommand(IDC_PAUSE);
    if (start == Start::Stopped)
        bar.OnCommand(IDC_STOP);
}

// focusWidget gives the child that holds the focus within this window, even while the window
// itself is not active, so the answer does not hang on the desktop's activation.
QString FocusName(const CPlayerDialog& bar) {
    return bar.focusWidget() != nullptr ? bar.focusWidget()->objectName() : QString();
}

} // namespace

// A focused control that its own command disables hands the focus to the control that now takes
// its role; the focus never falls to exit or add.
TEST_F(BarTest, TheFocusGoesToTheControlThatTakesTheRoleOfADisabledOne) {
    for (const FocusCase& test : kFocusCases) {
        SCOPED_TRACE(test.name);
        // A new bar for each row, since the command changes which buttons are enabled and where
        // the focus is.
        CPlayerDialog fresh(device, profile);
        ASSERT_TRUE(fresh.InitializeBar());
        Reach(fresh, test.start);
        fresh.Control(test.focused)->setFocus(Qt::TabFocusReason);
        // setFocus does nothing on a disabled control, so this also confirms that the start state
        // left the control enabled.
        ASSERT_EQ(FocusName(fresh), fresh.Control(test.focused)->objectName());
        if (test.command == kDisablePlayShown)
            fresh.EnableControl(IDCANCEL, false);
        else
            fresh.OnCommand(test.command);
        EXPECT_EQ(FocusName(fresh), fresh.Control(test.focusedAfter)->objectName());
    }
}

// Space on the focused button, again and again, goes between pause and play.
TEST_F(BarTest, SpaceFiveTimesOnPauseGoesBetweenPauseAndPlay) {
    ASSERT_TRUE(bar.InitializeBar());
    Reach(bar, Start::Playing);
    BarButton(bar, IDC_PAUSE)->setFocus(Qt::TabFocusReason);
    QStringList titles;
    for (int i = 0; i < 5; ++i) {
        // The focused widget is looked up anew on each pass because the press moves the focus:
        // pass 0 presses pause and lands on play, pass 1 presses play and lands on pause. Five
        // passes therefore end on PAUSE.
        QTest::keyClick(bar.focusWidget(), Qt::Key_Space);
        titles << bar.windowTitle();
    }
    EXPECT_EQ(titles, Utf8List({"Lum-Bra♪-b-PAUSE", "Lum-Bra♪-b-PLAY", "Lum-Bra♪-b-PAUSE",
                                "Lum-Bra♪-b-PLAY", "Lum-Bra♪-b-PAUSE"}));
    // Had the focus slipped to the exit button, a press of Space would have closed the bar.
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.result(), 0);
}

namespace {

// Every control of the bar a pointer can press: the drag handle, the transport, the combo box,
// play-shown, add and exit.
constexpr int kPressedControls[] = {IDC_MOVE,   IDC_PLAY,      IDC_STOP, IDC_PAUSE,
                                    IDC_TRACKS, IDC_ADD_FILES, IDCANCEL, IDOK};

// A press of button at the middle of the control, as the window system delivers it to the bar's
// window, and its release; a popup menu the press opens is closed.
void PressOn(CPlayerDialog& bar, int id, Qt::MouseButton button) {
    const QPoint at = bar.Control(id)->geometry().center();
    WatchMenu([&] {
        QTest::mousePress(bar.windowHandle(), button, {}, at);
        QTest::mouseRelease(bar.windowHandle(), button, {}, at);
    });
}

} // namespace

// A right press opens a menu (or minimises, on the drag handle) but leaves the keyboard focus
// where it was, so that Space after the menu still presses what it pressed before.
TEST_F(BarTest, ARightPressOnAnyControlLeavesTheFocusWhereItWas) {
    for (const int focused : {IDC_TRACKS, IDC_PAUSE}) {
        for (const int pressed : kPressedControls) {
            CPlayerDialog fresh(device, profile);
            ASSERT_TRUE(fresh.InitializeBar());
            Reach(fresh, Start::Playing);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh));
            fresh.Control(focused)->setFocus(Qt::TabFocusReason);
            SCOPED_TRACE(FocusName(fresh).toStdString() + " focused, right press on " +
                         fresh.Control(pressed)->objectName().toStdString());

            PressOn(fresh, pressed, Qt::RightButton);

            EXPECT_EQ(FocusName(fresh).toStdString(),
                      fresh.Control(focused)->objectName().toStdString());
        }
    }
}

// The way a user found it: right-click the exit ring for the menu, Escape, then Space.
TEST_F(BarTest, SpaceAfterTheMenuOfTheExitButtonPressesThePreviouslyFocusedButton) {
    ASSERT_TRUE(bar.InitializeBar());
    Reach(bar, Start::Playing);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    BarButton(bar, IDC_PAUSE)->setFocus(Qt::TabFocusReason);

    PressOn(bar, IDOK, Qt::RightButton);
    QTest::keyClick(bar.focusWidget(), Qt::Key_Space);

    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("Lum-Bra♪-b-PAUSE"));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.result(), 0);
}

// A left press focuses the control it presses, as before; the drag handle takes no focus.
TEST_F(BarTest, ALeftPressFocusesTheButtonItPresses) {
    for (const int pressed : {IDC_PLAY, IDC_STOP, IDC_PAUSE, IDCANCEL, IDC_MOVE}) {
        CPlayerDialog fresh(device, profile);
        ASSERT_TRUE(fresh.InitializeBar());
        Reach(fresh, Start::Playing);
        fresh.EnableControl(IDC_PLAY, true); // all three transport buttons on
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh));
        fresh.Control(IDC_TRACKS)->setFocus(Qt::TabFocusReason);
        SCOPED_TRACE(fresh.Control(pressed)->objectName().toStdString());

        QTest::mousePress(fresh.windowHandle(), Qt::LeftButton, {},
                          fresh.Control(pressed)->geometry().center());
        const QWidget* expected =
            pressed == IDC_MOVE ? fresh.Control(IDC_TRACKS) : fresh.Control(pressed);
        EXPECT_EQ(FocusName(fresh).toStdString(), expected->objectName().toStdString());
        // Released off the control, so that the press runs no command.
        QTest::mouseRelease(fresh.windowHandle(), Qt::LeftButton, {}, QPoint(-5, -5));
    }
}
