// A remote control (media keys, the desktop's media widget) on a real bar: what it reads and
// what its requests do, by the window title and the device commands a user's press would give.
#include "bar_support.h"

#include "mediaremote.h"
#include "utf8text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <cmath>

using testing::IsEmpty;

namespace {

using Status = MediaRemote::Status;

// A started bar, as a remote finds it.
class MediaRemoteTest : public BarTest {
protected:
    // The remote, a member, is already attached when this body runs, so it lives through the bar's
    // start. Clearing the device last keeps commands of the start out of what a test compares.
    MediaRemoteTest() {
        ModalCloser closer;
        bar.InitializeBar();
        device.Clear();
    }
    MediaRemote remote{bar};
};

} // namespace

TEST_F(MediaRemoteTest, AnEmptyBarOffersNothingAndIgnoresEveryRequest) {
    const MediaRemote::State state = remote.Current();
    EXPECT_EQ(state, MediaRemote::State{});
    // The device is not cleared between the requests, so a command sent by any of the six would
    // show in the one check after the loop.
    for (const auto& request : {&MediaRemote::PlayPause, &MediaRemote::Play, &MediaRemote::Pause,
                                &MediaRemote::Stop, &MediaRemote::Next, &MediaRemote::Previous})
        (remote.*request)();
    EXPECT_THAT(device.Commands(), IsEmpty());
    EXPECT_EQ(bar.windowTitle(), Utf8("Lumbra β"));
}

TEST_F(MediaRemoteTest, PlayPauseStartsTheShownTrackThenPausesAndResumes) {
    // The last track added is the one shown, which is why the first PlayPause starts b, at index
    // 1, and not a.
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    EXPECT_TRUE(remote.Current().canPlay);
    EXPECT_FALSE(remote.Current().canPause);

    remote.PlayPause();
    // The title's capitals tell a fresh start from a resumed track: "LUM-BRA" here, "Lum-Bra" once
    // the track has been paused and played again.
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-b-PLAY"));
    MediaRemote::State state = remote.Current();
    EXPECT_EQ(state.status, Status::Playing);
    EXPECT_EQ(state.trackIndex, 1);
    EXPECT_EQ(state.title, QStringLiteral("b"));
    EXPECT_EQ(state.path, QByteArray("/music/b.mp3"));
    EXPECT_TRUE(state.canPause);

    device.Clear();
    remote.PlayPause();
    EXPECT_EQ(bar.windowTitle(), Utf8("Lum-Bra♪-b-PAUSE"));
    // Pausing sends the device a stop without a close. The track stays open, and resuming needs no
    // more than a play command.
    EXPECT_EQ(device.Commands(), (std::vector<std::string>{"stop mp_dev"}));
    EXPECT_EQ(remote.Current().status, Status::Paused);

    // Play on a playing track does nothing; on a paused one it resumes.
    device.Clear();
    remote.Play();
    EXPECT_EQ(bar.windowTitle(), Utf8("Lum-Bra♪-b-PLAY"));
    EXPECT_EQ(device.Commands(), (std::vector<std::string>{"play mp_dev notify"}));
    device.Clear();
    remote.Play();
    EXPECT_THAT(device.Commands(), IsEmpty());
    EXPECT_EQ(remote.Current().status, Status::Playing);
}

TEST_F(MediaRemoteTest, StopActsOnlyWhileTheStopButtonCouldBePressed) {
    AddTracks({QStringLiteral("a.mp3")});
    // A track is in the list but none has been started, so the request must leave both the device
    // and the title alone.
    remote.Stop();
    EXPECT_THAT(device.Commands(), IsEmpty());
    EXPECT_EQ(bar.windowTitle(), Utf8("Lumbra β"));

    remote.Play();
    device.Clear();
    remote.Stop();
    EXPECT_EQ(bar.windowTitle(), Utf8("Lum-Bra♪-a-STOP"));
    // Unlike a pause, a stop also closes the device, so a later start has to open the track again.
    EXPECT_EQ(device.Commands(), (std::vector<std::string>{"stop mp_dev", "close mp_dev"}));
    EXPECT_EQ(remote.Current().status, Status::Stopped);
}

TEST_F(MediaRemoteTest, NextAndPreviousFollowThePlayMode) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
    // Adding leaves the last track shown; the walk through the list needs to begin at the first.
    TrackCombo(bar)->setCurrentIndex(0);
    remote.PlayPause();
    ASSERT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-a-PLAY"));

    // Play once: neither is offered, and neither does anything.
    EXPECT_FALSE(remote.Current().canGoNext);
    EXPECT_FALSE(remote.Current().canGoPrevious);
    remote.Next();
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-a-PLAY"));

    // In order: on to the end, without wrapping.
    bar.SetPlayMode(2);
    // The first track has nothing before it in this mode, as the last one, further down, has
    // nothing after it.
    EXPECT_FALSE(remote.Current().canGoPrevious);
    remote.Next();
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-b-PLAY"));
    remote.Next();
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-c-PLAY"));
    EXPECT_FALSE(remote.Current().canGoNext);
    // Cleared after c has started, so the empty list below proves that Next at the end of the list
    // sends nothing.
    device.Clear();
    remote.Next();
    EXPECT_THAT(device.Commands(), IsEmpty());
    EXPECT_TRUE(remote.Current().canGoPrevious);
    remote.Previous();
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-b-PLAY"));
}

TEST_F(MediaRemoteTest, AChangeOfTheBarIsAnnouncedFromTheEventLoop) {
    QSignalSpy changed(&remote, &MediaRemote::MayHaveChanged);
    AddTracks({QStringLiteral("a.mp3")});
    remote.PlayPause();
    EXPECT_TRUE(changed.isEmpty()); // not in the middle of the command
    // The notice is queued, so a listener sees the bar after the whole command and not halfway
    // through it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(changed.isEmpty());
}

TEST_F(MediaRemoteTest, OpenAddsPathsAsADropAndPlaysWhatItAdded) {
    const QString folder = MakeFolder(QStringLiteral("music"), {QStringLiteral("x.mp3")});
    // The second path does not exist. It must neither be added nor keep the first from playing,
    // hence the count of 1 below.
    remote.Open({QFile::encodeName(folder + QStringLiteral("/x.mp3")), "/no/such/folder"});
    ASSERT_TRUE(WaitForTracks(bar));
    ASSERT_EQ(bar.Tracks().Count(), 1);
    EXPECT_EQ(TrackCombo(bar)->itemText(0), QStringLiteral("x"));
    // Play after drop is off, yet the track plays: stop, pause, the list and play-shown.
    EXPECT_EQ(TransportState(), "10111");
    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("LUM-BRA♪-x-PLAY"));
}

TEST_F(MediaRemoteTest, ThePlayModeIsTheBarsAndItsChangeIsAnnounced) {
    QSignalSpy changed(&remote, &MediaRemote::MayHaveChanged);
    remote.SetPlayMode(3);
    // The mode is kept by the bar: written through the remote, it is read back from both.
    EXPECT_EQ(bar.PlayMode(), 3);
    EXPECT_EQ(remote.Current().playMode, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MediaRemoteTest, TheMixersVolumeIsReadAndItsChangeAnnounced) {
    QSignalSpy changed(&remote, &MediaRemote::MayHaveChanged);
    device.MixerSets(0.3);
    // The new value can be read at once; it is the notice alone that waits for the event loop.
    EXPECT_DOUBLE_EQ(remote.Volume(), 0.3);
    EXPECT_TRUE(changed.isEmpty()); // from the event loop, whichever thread told it
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_THAT(device.VolumeCalls(), IsEmpty()); // nothing is set back
}

TEST_F(MediaRemoteTest, AVolumeOutsideTheRangeIsTakenAsTheNearerEnd) {
    for (const double volume : {0.75, 2.0, -1.0, std::nan("")})
        remote.SetVolume(volume);
    // Four requests give three calls: 2.0 becomes 1.0 and -1.0 becomes 0.0, but NaN has no nearer
    // end, as it compares false with every number, and is dropped.
    EXPECT_EQ(device.VolumeCalls(), (std::vector<double>{0.75, 1.0, 0.0}));
}

TEST_F(MediaRemoteTest, TheVolumeListenerEndsWithTheRemote) {
    {
        MediaRemote another(bar);
        EXPECT_TRUE(device.HasVolumeListener());
    }
    // The fixture's own remote still exists here, so this asks that the device is left with no
    // listener at all once the later remote has gone.
    EXPECT_FALSE(device.HasVolumeListener());
}

TEST_F(MediaRemoteTest, PositionAndLengthAreAskedOnlyOfAnOpenTrack) {
    device.SetPositionMs(1200);
    device.SetLengthMs(3000);
    // -1 stands for "not known". With no track open it must come without a query, which the empty
    // command list confirms.
    EXPECT_EQ(remote.PositionMs(), -1);
    EXPECT_FALSE(remote.SeekTo(500));
    EXPECT_THAT(device.Commands(), IsEmpty());

    AddTracks({QStringLiteral("a.mp3")});
    remote.PlayPause();
    device.Clear();
    EXPECT_EQ(remote.PositionMs(), 1200);
    EXPECT_EQ(remote.LengthMs(), 3000);
    EXPECT_TRUE(remote.SeekTo(2500));
    EXPECT_EQ(remote.PositionMs(), 2500);
    // Nothing is cached: the position read after the seek is a second query, and SeekTo itself
    // asks for neither position nor length.
    EXPECT_EQ(device.Commands(),
              (std::vector<std::string>{"status mp_dev position", "status mp_dev length",
                                        "seek mp_dev to 2500", "status mp_dev position"}));
    // A device that refuses the query tells nothing.
    device.SetResult("status mp_dev length", 263);
    // A refused query gives the same -1 as no open track, so a caller has one case to handle.
    EXPECT_EQ(remote.LengthMs(), -1);
}
