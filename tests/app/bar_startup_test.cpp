// Start-up and exit of the bar as the device, the profile and the user see them.
#include "bar_support.h"
#include "bartestaccess.h"

#include "movebutton.h"
#include "utf8text.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using testing::ElementsAre;

// The fixture builds the bar before the test body runs and no InitializeBar follows, so whatever
// is seen here comes from the constructor alone.
TEST_F(BarTest, ConstructionSendsNothingAndShowsNoTrack) {
    EXPECT_TRUE(device.SentCommands().empty());
    EXPECT_EQ(TrackCombo(bar)->count(), 0);
    EXPECT_FALSE(bar.isVisible());
}

// The move button belongs to the bar it sits on: a right press on it minimises that bar.
TEST_F(BarTest, ARightPressOnTheMoveButtonMinimisesTheBar) {
    bar.show();
    // Only a press is sent, with no release after it, so the bar has to act on the press itself.
    QTest::mousePress(bar.Control(IDC_MOVE), Qt::RightButton);
    EXPECT_TRUE(bar.isMinimized());
}

TEST_F(BarTest, FirstStartWithoutProfileShowsNothingAndDisablesTheTransport) {
    ModalCloser closer;
    // The fixture's constructor has made the device answer 263 to the probe, and that refusal is
    // the normal case: start-up returns true and shows no message.
    EXPECT_TRUE(bar.InitializeBar());

    EXPECT_EQ(bar.windowTitle(), Utf8("Lumbra β"));
    // With no tracks even the combo box and the play-shown button are off, unlike the "00011" of a
    // filled list that is not playing.
    EXPECT_EQ(TransportState(), "00000");
    EXPECT_TRUE(closer.Seen().empty());
    EXPECT_FALSE(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(bar.PlayMode(), 0);
    EXPECT_EQ(BarTestAccess::StartupTracksLoaded(bar), 0);
    // This is an ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(device.SentCommands().size(), 1U);
    const RecordingDevice::Sent& probe = device.SentCommands().front();
    EXPECT_EQ(probe.command, "open type MPEGVideo alias mp_dev");
    EXPECT_TRUE(probe.withNotifyWindow);
    EXPECT_EQ(probe.notifyWindow, &bar);
    EXPECT_TRUE(probe.withReply);
    EXPECT_EQ(probe.replyLength, 255);
    EXPECT_EQ(bar.DeviceOpened(), 0) << "the probe does not count as an open";
}

TEST_F(BarTest, AProbeThatSucceedsShowsTheMessageUnderTheApplicationName) {
    // Result 0 replaces the 263 set by the fixture, so the probe now succeeds, and this is the
    // case that brings up the message.
    device.SetResult("open type MPEGVideo alias mp_dev", 0);
    // The message box runs its own event loop inside InitializeBar. The closer's timer has to be
    // running by then, or the call would wait for a user.
    ModalCloser closer;
    EXPECT_TRUE(bar.InitializeBar());

    ASSERT_EQ(closer.Seen().size(), 1U);
    EXPECT_EQ(closer.Seen().front().text, Utf8("MP3を再生する能力が与えられていません"));
    EXPECT_EQ(closer.Seen().front().caption, QStringLiteral("lumbra"));
    // Start-up goes on and closes nothing.
    EXPECT_EQ(TransportState(), "00000");
    EXPECT_THAT(device.Commands(), ElementsAre("open type MPEGVideo alias mp_dev"));
}

TEST_F(BarTest, StartupFoldersPlayTheLastTrackWhenPlayAfterDropIsOn) {
    const QString first = MakeFolder(QStringLiteral("one"), {QStringLiteral("a.mp3")});
    const QString second = MakeFolder(QStringLiteral("two"), {QStringLiteral("b.mp3")});
    // Init Path 2 is left out on purpose: a gap between the numbered paths must not keep the third
    // folder from being read.
    WriteProfile(QStringLiteral("[Lumbra Section]\nInit Path 1=%1\nInit Path 3=%2\n"
                                "DragAndDropPlay mode=1\n")
                     .arg(first, second));
    ModalCloser closer;
    bar.InitializeBar();
    ASSERT_TRUE(WaitForTracks(bar));

    EXPECT_EQ(bar.Tracks().Count(), 2);
    // Two tracks came from two folders and the value is still 1, so it is not a count of tracks.
    EXPECT_EQ(BarTestAccess::StartupTracksLoaded(bar), 1);
    // The probe comes after the folders and before the after-adding rule.
    std::vector<std::string> expected{"open type MPEGVideo alias mp_dev"};
    // No open was attempted before this play, so first is true and the sequence has no "close
    // mp_dev" after its stop.
    for (const std::string& command : PlayEntryCommands(second + QStringLiteral("/b.mp3"), true))
        expected.push_back(command);
    EXPECT_EQ(device.Commands(), expected);
    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("LUM-BRA♪-b-PLAY"));
    EXPECT_EQ(TransportState(), "10111");
    EXPECT_TRUE(closer.Seen().empty());
}

TEST_F(BarTest, StartupFoldersOnlyReadyTheListWhenPlayAfterDropIsOff) {
    // The second name has its extension in capitals and must be taken too, which gives the count
    // of 2 below.
    const QString folder =
        MakeFolder(QStringLiteral("music"), {QStringLiteral("a.mp3"), QStringLiteral("b.MP3")});
    WriteProfile(QStringLiteral("[Lumbra Section]\nInit Path 2=%1\n").arg(folder));
    bar.InitializeBar();
    ASSERT_TRUE(WaitForTracks(bar));

    EXPECT_EQ(TrackCombo(bar)->count(), 2);
    // The last track added is the selected one, index 1 of 2, even though nothing is played.
    EXPECT_EQ(TrackCombo(bar)->currentIndex(), 1);
    EXPECT_EQ(TransportState(), "00011");
    // The probe alone was sent, so filling the list does not touch the device.
    EXPECT_THAT(device.Commands(), ElementsAre("open type MPEGVideo alias mp_dev"));
    EXPECT_EQ(bar.windowTitle(), Utf8("Lumbra β"));
}

// The start gives the focus to the first control that takes it: the track list, once the startup
// folders, read off the GUI thread, have filled it.
TEST_F(BarTest, TheTrackListHasTheFocusOnceTheStartupFoldersFillIt) {
    const QString folder = MakeFolder(QStringLiteral("music"), {QStringLiteral("a.mp3")});
    WriteProfile(QStringLiteral("[Lumbra Section]\nInit Path 1=%1\n").arg(folder));
    bar.InitializeBar();
    bar.show();
    ASSERT_TRUE(WaitForTracks(bar));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.focusWidget(), TrackCombo(bar));
}

// Of the three values tried only 1 puts the bar on top; 2 counts as off, just like 0.
TEST_F(BarTest, TheProfileDecidesAlwaysOnTopAtStart) {
    struct Case {
        const char* value;
        bool topMost;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"2", false}}) {
        RecordingDevice otherDevice;
        // The fixture prepared only its own device. Without the refusal here a successful probe
        // would open a message box, and no closer is armed in this test.
        otherDevice.SetResult("open type MPEGVideo alias mp_dev", 263);
        // The file is written before the Profile and the bar are built on it, so the value is in
        // place whenever they read it.
        WriteProfile(QStringLiteral("[Lumbra Section]\nwindowpos mode=%1\n").arg(Utf8(c.value)));
        Profile otherProfile(ProfilePath());
        CPlayerDialog other(otherDevice, otherProfile);
        other.InitializeBar();
        EXPECT_EQ(other.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.topMost) << c.value;
    }
}

TEST_F(BarTest, ExitStopsAndClosesPlainlyThenWritesTheSettingsAndThePosition) {
    bar.InitializeBar();
    bar.show();
    // This drops the probe from the record, so that the two commands checked below are those of
    // the exit.
    device.Clear();
    bar.ExitBar();

    ASSERT_EQ(device.SentCommands().size(), 2U);
    EXPECT_EQ(device.SentCommands()[0].command, "stop mp_dev");
    EXPECT_EQ(device.SentCommands()[1].command, "close mp_dev");
    for (const RecordingDevice::Sent& sent : device.SentCommands()) {
        EXPECT_FALSE(sent.withNotifyWindow) << sent.command;
        EXPECT_FALSE(sent.withReply) << sent.command;
    }
    EXPECT_EQ(bar.result(), IDOK);

    const QString text = ProfileText();
    const qsizetype main = text.indexOf(QStringLiteral("[Lumbra Section]"));
    const qsizetype position = text.indexOf(QStringLiteral("[Brovisca Section]"));
    // A missing section gives -1. The test stops here then, because the comparisons below need
    // both positions.
    ASSERT_GE(main, 0) << text.toStdString();
    ASSERT_GT(position, main) << text.toStdString();
    for (const char* key :
         {"Init Path 1=", "Init Path 2=", "Init Path 3=", "Path=", "windowpos mode=0",
          "Play mode=0", "DragAndDropPlay mode=0", "Subfolder mode=0"}) {
        // A key belongs to the first section when it lies between the two headers. A missing key
        // gives -1 and fails the first check.
        const qsizetype at = text.indexOf(Utf8(key));
        EXPECT_GT(at, main) << key;
        EXPECT_LT(at, position) << key;
    }
    for (const char* key : {"winposX=", "winposY=", "winposW=", "winposH="})
        EXPECT_GT(text.indexOf(Utf8(key)), position) << key;
}

TEST_F(BarTest, ExitWhileAnotherTrackPlaysStillSendsTheSameTwoCommands) {
    AddTracks({QStringLiteral("a.mp3")});
    // IDCANCEL is the id of the play-shown button, so this click starts the track and cancels
    // nothing.
    BarButton(bar, IDCANCEL)->click();
    device.Clear();
    // IDOK is the exit command, and here it runs without InitializeBar having been called.
    bar.OnCommand(IDOK);
    EXPECT_THAT(device.Commands(), ElementsAre("stop mp_dev", "close mp_dev"));
    EXPECT_EQ(bar.result(), IDOK);
}

TEST_F(BarTest, ExitWhileMinimisedWritesNoPosition) {
    bar.InitializeBar();
    bar.show();
    bar.showMinimized();
    bar.ExitBar();
    const QString text = ProfileText();
    // The other settings are still written when the bar is minimised; only the position is left
    // out.
    EXPECT_GE(text.indexOf(QStringLiteral("Play mode=")), 0) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("winposX")), 0) << text.toStdString();
}

TEST_F(BarTest, ExitHidesTheBarAndDestructionSendsNothing) {
    bar.InitializeBar();
    bar.show();
    bar.ExitBar();
    EXPECT_FALSE(bar.isVisible());
    device.Clear();
    {
        RecordingDevice otherDevice;
        Profile otherProfile(m_dir.filePath(QStringLiteral("other.ini")));
        auto other = std::make_unique<CPlayerDialog>(otherDevice, otherProfile);
        // The bar is destroyed while its device and profile still exist, so a command sent by the
        // destructor would be recorded. No exit ran, so no profile file may appear either.
        other.reset();
        EXPECT_TRUE(otherDevice.SentCommands().empty());
        EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("other.ini"))));
    }
}
