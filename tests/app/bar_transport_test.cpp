// Playback through the bar's real widgets: the buttons, the combo box, the device's notices.
#include "bar_support.h"

#include "mcinotifyevent.h"
#include "utf8text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(BarTest, AddedTracksFillTheComboBoxAndSelectTheLast) {
    // The names cover two rules: only the last extension is cut, so "a.b.mp3" shows as "a.b", and
    // a name added twice gets two entries.
    AddTracks({QStringLiteral("a.b.mp3"), QStringLiteral("song.mp3"), QStringLiteral("song.mp3")});
    ASSERT_EQ(TrackCombo(bar)->count(), 3);
    EXPECT_EQ(TrackCombo(bar)->itemText(0), QStringLiteral("a.b"));
    EXPECT_EQ(TrackCombo(bar)->itemText(1), QStringLiteral("song"));
    EXPECT_EQ(TrackCombo(bar)->itemText(2), QStringLiteral("song"));
    EXPECT_EQ(TrackCombo(bar)->currentIndex(), 2);
    EXPECT_EQ(TransportState(), "00011");
}

TEST_F(BarTest, ThePlayShownButtonPlaysTheSelectedTrack) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
    // Choosing an entry sends nothing by itself: the commands checked below hold just the one play
    // that the click starts.
    TrackCombo(bar)->setCurrentIndex(1);
    BarButton(bar, IDCANCEL)->click();
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("b.mp3")), true));
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-b-PLAY"));
    EXPECT_EQ(TransportState(), "10111");
    EXPECT_EQ(bar.CurrentIndex(), 1);
    // No track was played before this one, which -1 stands for.
    EXPECT_EQ(bar.PreviousIndex(), -1);

    // Another one while playing: stop, close, open; the previous index follows.
    TrackCombo(bar)->setCurrentIndex(2);
    device.Clear();
    BarButton(bar, IDCANCEL)->click();
    // An open was attempted earlier, so first is false and a close follows the stop.
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("c.mp3")), false));
    EXPECT_EQ(bar.PreviousIndex(), 1);
    EXPECT_EQ(bar.CurrentIndex(), 2);
}

TEST_F(BarTest, WithOneTrackPlayShownIgnoresTheSelection) {
    AddTracks({QStringLiteral("only.mp3")});
    // Index -1 leaves the combo box without a selection. With a single track the button plays it
    // all the same.
    TrackCombo(bar)->setCurrentIndex(-1);
    BarButton(bar, IDCANCEL)->click();
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("only.mp3")), true));
}

TEST_F(BarTest, AnEmptyRebuiltListLeavesOnlyPlayShownWhichDoesNothing) {
    bar.RebuildTrackCombo();
    // The play-shown button stays enabled over an empty list, so its click does arrive and has to
    // cope with having no track.
    EXPECT_EQ(TransportState(), "00001");
    BarButton(bar, IDCANCEL)->click();
    EXPECT_THAT(device.Commands(), IsEmpty());
}

TEST_F(BarTest, TheButtonsFollowPlayPauseAndStop) {
    AddTracks({QStringLiteral("a.mp3")});
    BarButton(bar, IDCANCEL)->click();
    struct Step {
        QPushButton* button;
        std::vector<std::string> commands;
        const char* title;
        const char* state; // stop, play, pause, combo, play-shown
        int paused;
    };
    // The steps build on each other and cannot be reordered. Pause sends a stop without a close,
    // so the file stays open and play needs one command to go on. Stop also closes the device, so
    // the next play has to open the file again, with a close ahead of the open.
    const std::vector<Step> steps{
        {BarButton(bar, IDC_PAUSE), {"stop mp_dev"}, "Lum-Bra♪-a-PAUSE", "01011", 1},
        {BarButton(bar, IDC_PLAY), {"play mp_dev notify"}, "Lum-Bra♪-a-PLAY", "10111", 0},
        {BarButton(bar, IDC_STOP), {"stop mp_dev", "close mp_dev"}, "Lum-Bra♪-a-STOP", "01011", 0},
        {BarButton(bar, IDC_PLAY),
         {"close mp_dev", "open \"/music/a.mp3\" type MPEGVideo alias mp_dev",
          "capability mp_dev can play wait", "play mp_dev notify"},
         "Lum-Bra♪-a-PLAY",
         "10111",
         0},
    };
    for (const Step& step : steps) {
        // Clearing before each click leaves just the commands of that step to compare.
        device.Clear();
        step.button->click();
        EXPECT_EQ(device.Commands(), step.commands) << step.title;
        EXPECT_EQ(bar.windowTitle(), Utf8(step.title));
        EXPECT_EQ(TransportState(), step.state) << step.title;
        EXPECT_EQ(bar.Paused(), step.paused) << step.title;
    }
}

TEST_F(BarTest, DisabledButtonsSendNothing) {
    AddTracks({QStringLiteral("a.mp3")});
    // AddTracks leaves these three buttons off, and Qt ignores click() on a disabled button.
    for (QPushButton* button :
         {BarButton(bar, IDC_PLAY), BarButton(bar, IDC_STOP), BarButton(bar, IDC_PAUSE)})
        button->click();
    EXPECT_THAT(device.Commands(), IsEmpty());
}

TEST_F(BarTest, ANoticeOfTheEndReachesTheTrackAdvance) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    // AddTracks selected the last track, so b plays and nothing comes after it.
    BarButton(bar, IDCANCEL)->click();
    struct Case {
        int code;
        const char* title;
    };
    // Of the plays the player did not end itself, only one that reached its end advances.
    for (const Case& c :
         {Case{2, "LUM-BRA♪-b-PLAY"}, Case{4, "LUM-BRA♪-b-PLAY"}, Case{1, "LUM-BRA♪-b-end"}}) {
        // The event queue takes ownership of the event. Sending the posted events at once makes
        // the bar handle it before the title is checked.
        QCoreApplication::postEvent(&bar, new MciNotifyEvent(c.code, 1));
        QCoreApplication::sendPostedEvents(&bar);
        EXPECT_EQ(bar.windowTitle(), Utf8(c.title)) << c.code;
    }
    EXPECT_EQ(TransportState(), "01011");
}

// A play that failed part-way shows the stopped state; the file message only when the file
// was at fault, not when the audio output was lost.
TEST_F(BarTest, ANoticeOfAFailureStopsAndNamesAFaultyFile) {
    struct Case {
        int error;
        std::size_t messages;
    };
    // Both errors run on the same bar. The second pass adds a.mp3 again, which selects the new
    // entry, and plays it, so each notice arrives during a running play.
    for (const Case& c : {Case{296, 1}, Case{262, 0}}) {
        AddTracks({QStringLiteral("a.mp3")});
        BarButton(bar, IDCANCEL)->click();
        // The commands of the play are dropped here, so the stop and close below come from the
        // notice of failure.
        device.Clear();
        // The handler may open a message box while the event is being delivered, so the closer has
        // to be armed first.
        ModalCloser closer;
        QCoreApplication::postEvent(&bar, new MciNotifyEvent(8, 1, c.error));
        QCoreApplication::sendPostedEvents(&bar);
        EXPECT_THAT(device.Commands(), ElementsAre("stop mp_dev", "close mp_dev")) << c.error;
        EXPECT_EQ(bar.windowTitle(), Utf8("Lum-Bra♪-a-STOP")) << c.error;
        EXPECT_EQ(TransportState(), "01011") << c.error;
        // With error 262 the list must be empty, and with 296 it must hold one entry before
        // front() may be read.
        ASSERT_EQ(closer.Seen().size(), c.messages) << c.error;
        if (c.messages == 1) {
            EXPECT_EQ(closer.Seen().front().text,
                      TrackPath(QStringLiteral("a.mp3")) + Utf8("が読み込めません"));
            EXPECT_EQ(closer.Seen().front().caption, Utf8("ファイルが読み込めません"));
        }
    }
}

TEST_F(BarTest, AFileThatCannotBeOpenedShowsItsMessage) {
    AddTracks({QStringLiteral("bad.mp3")});
    // As the device answers when nothing could be opened under the alias.
    device.SetPrefixResult("open ", 275);
    // The capability and play commands fail as well, since the open left no device behind the
    // alias. Three kinds of command are refused, and still just one message may appear.
    device.SetPrefixResult("capability ", 263);
    device.SetPrefixResult("play ", 263);
    ModalCloser closer;
    BarButton(bar, IDCANCEL)->click();
    ASSERT_EQ(closer.Seen().size(), 1U);
    EXPECT_EQ(closer.Seen().front().text,
              TrackPath(QStringLiteral("bad.mp3")) + Utf8("が読み込めません"));
    EXPECT_EQ(closer.Seen().front().caption, Utf8("ファイルが読み込めません"));
    // After the failed open the bar stands as after a stop, with play enabled, so the track can be
    // tried again.
    EXPECT_EQ(TransportState(), "01011");
}

TEST_F(BarTest, AMessageWithoutCaptionShowsTheApplicationName) {
    ModalCloser closer;
    bar.ShowMessage(QStringLiteral("text"), QString());
    ASSERT_EQ(closer.Seen().size(), 1U);
    EXPECT_EQ(closer.Seen().front().caption, QStringLiteral("lumbra"));
}

TEST_F(BarTest, CommandsGoToTheirHandlersById) {
    struct Case {
        int id;
        std::vector<std::string> commands; // sent while track b of a, b, c plays, in order mode
    };
    const QString a = TrackPath(QStringLiteral("a.mp3"));
    const QString c = TrackPath(QStringLiteral("c.mp3"));
    const std::vector<Case> cases{
        {IDC_STOP, {"stop mp_dev", "close mp_dev"}},
        {IDC_PAUSE, {"stop mp_dev"}},
        {ID_NEXT_TRACK, PlayEntryCommands(c, false)},
        {ID_PREV_TRACK, PlayEntryCommands(a, false)},
        {IDCANCEL, PlayEntryCommands(TrackPath(QStringLiteral("b.mp3")), false)},
        {IDC_MOVE, {}},
        {4242, {}},
    };
    // Each command changes the state of the player, so each case gets its own device and bar and
    // starts from the same point.
    for (const Case& each : cases) {
        RecordingDevice otherDevice;
        Profile otherProfile(m_dir.filePath(QStringLiteral("commands.ini")));
        CPlayerDialog other(otherDevice, otherProfile);
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            other.AddTrack(Utf8(name), TrackPath(Utf8(name)));
        other.EnableTransport(1);
        // Mode 2 plays in order, so with b current the next track is c and the previous one is a.
        other.SetPlayMode(2);
        TrackCombo(other)->setCurrentIndex(1);
        // This plays b, the entry at index 1. It is also the earlier open that makes the expected
        // sequences start with stop and close.
        other.OnCommand(IDCANCEL);
        otherDevice.Clear();
        other.OnCommand(each.id);
        // The move button's id and the unknown 4242 must be accepted without sending a command.
        EXPECT_EQ(otherDevice.Commands(), each.commands) << each.id;
        // A new dialog has the result 0 and an exit sets IDOK, so none of these commands may end
        // the bar that way.
        EXPECT_EQ(other.result(), 0) << each.id;
    }
}
