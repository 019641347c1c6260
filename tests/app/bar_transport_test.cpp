// Playback through the bar's real widgets: the buttons, the combo box, the device's notices.
#include "bar_support.h"

#include "mcinotifyevent.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST_F(BarTest, AddedTracksFillTheComboBoxAndSelectTheLast) {
    AddTracks({QStringLiteral("a.b.mp3"), QStringLiteral("song.mp3"), QStringLiteral("song.mp3")});
    ASSERT_EQ(bar.m_trackCombo->count(), 3);
    EXPECT_EQ(bar.m_trackCombo->itemText(0), QStringLiteral("a.b"));
    EXPECT_EQ(bar.m_trackCombo->itemText(1), QStringLiteral("song"));
    EXPECT_EQ(bar.m_trackCombo->itemText(2), QStringLiteral("song"));
    EXPECT_EQ(bar.m_trackCombo->currentIndex(), 2);
    EXPECT_EQ(TransportState(), "00011");
}

TEST_F(BarTest, ThePlayShownButtonPlaysTheSelectedTrack) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
    bar.m_trackCombo->setCurrentIndex(1);
    bar.m_playShownButton->click();
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("b.mp3")), true));
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-b-PLAY"));
    EXPECT_EQ(TransportState(), "10111");
    EXPECT_EQ(bar.m_currentIndex, 1);
    EXPECT_EQ(bar.m_previousIndex, -1);

    // Another one while playing: stop, close, open; the previous index follows.
    bar.m_trackCombo->setCurrentIndex(2);
    device.Clear();
    bar.m_playShownButton->click();
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("c.mp3")), false));
    EXPECT_EQ(bar.m_previousIndex, 1);
    EXPECT_EQ(bar.m_currentIndex, 2);
}

TEST_F(BarTest, WithOneTrackPlayShownIgnoresTheSelection) {
    AddTracks({QStringLiteral("only.mp3")});
    bar.m_trackCombo->setCurrentIndex(-1);
    bar.m_playShownButton->click();
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("only.mp3")), true));
}

TEST_F(BarTest, AnEmptyRebuiltListLeavesOnlyPlayShownWhichDoesNothing) {
    bar.RebuildTrackCombo();
    EXPECT_EQ(TransportState(), "00001");
    bar.m_playShownButton->click();
    EXPECT_THAT(device.Commands(), IsEmpty());
}

TEST_F(BarTest, TheButtonsFollowPlayPauseAndStop) {
    AddTracks({QStringLiteral("a.mp3")});
    bar.m_playShownButton->click();
    struct Step {
        QPushButton* button;
        std::vector<std::string> commands;
        const char* title;
        const char* state; // stop, play, pause, combo, play-shown
        int paused;
    };
    const std::vector<Step> steps{
        {bar.m_pauseButton, {devicecmd::kStop}, "Lum-Bra♪-a-PAUSE", "01011", 1},
        {bar.m_playButton, {devicecmd::kPlay}, "Lum-Bra♪-a-PLAY", "10111", 0},
        {bar.m_stopButton, {devicecmd::kStop, devicecmd::kClose}, "Lum-Bra♪-a-STOP", "01011", 0},
        {bar.m_playButton,
         {devicecmd::kClose, PlayerCore::OpenCommand(TrackPath(QStringLiteral("a.mp3")).toUtf8()),
          devicecmd::kCapability, devicecmd::kPlay},
         "Lum-Bra♪-a-PLAY",
         "10111",
         0},
    };
    for (const Step& step : steps) {
        device.Clear();
        step.button->click();
        EXPECT_EQ(device.Commands(), step.commands) << step.title;
        EXPECT_EQ(bar.windowTitle(), Utf8(step.title));
        EXPECT_EQ(TransportState(), step.state) << step.title;
        EXPECT_EQ(bar.m_paused, step.paused) << step.title;
    }
}

TEST_F(BarTest, DisabledButtonsSendNothing) {
    AddTracks({QStringLiteral("a.mp3")});
    for (QPushButton* button : {bar.m_playButton, bar.m_stopButton, bar.m_pauseButton})
        button->click();
    EXPECT_THAT(device.Commands(), IsEmpty());
}

TEST_F(BarTest, ANoticeOfTheEndReachesTheTrackAdvance) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    bar.m_playShownButton->click();
    struct Case {
        int code;
        const char* title;
    };
    // Only a play that reached its end counts.
    for (const Case& c : {Case{2, "LUM-BRA♪-b-PLAY"}, Case{4, "LUM-BRA♪-b-PLAY"},
                          Case{8, "LUM-BRA♪-b-PLAY"}, Case{1, "LUM-BRA♪-b-end"}}) {
        QCoreApplication::postEvent(&bar, new MciNotifyEvent(c.code, 1));
        QCoreApplication::sendPostedEvents(&bar);
        EXPECT_EQ(bar.windowTitle(), Utf8(c.title)) << c.code;
    }
    EXPECT_EQ(TransportState(), "01011");
}

TEST_F(BarTest, AFileThatCannotBeOpenedShowsItsMessage) {
    AddTracks({QStringLiteral("bad.mp3")});
    // As the device answers when nothing could be opened under the alias.
    device.SetPrefixResult("open ", 275);
    device.SetPrefixResult("capability ", 263);
    device.SetPrefixResult("play ", 263);
    ModalCloser closer;
    bar.m_playShownButton->click();
    ASSERT_EQ(closer.Seen().size(), 1U);
    EXPECT_EQ(closer.Seen().front().text,
              TrackPath(QStringLiteral("bad.mp3")) + Utf8("が読み込めません"));
    EXPECT_EQ(closer.Seen().front().caption, Utf8("ファイルが読み込めません"));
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
        {IDC_STOP, {devicecmd::kStop, devicecmd::kClose}},
        {IDC_PAUSE, {devicecmd::kStop}},
        {ID_NEXT_TRACK, PlayEntryCommands(c, false)},
        {ID_PREV_TRACK, PlayEntryCommands(a, false)},
        {IDCANCEL, PlayEntryCommands(TrackPath(QStringLiteral("b.mp3")), false)},
        {IDC_MOVE, {}},
        {4242, {}},
    };
    for (const Case& each : cases) {
        RecordingDevice otherDevice;
        Profile otherProfile(m_dir.filePath(QStringLiteral("commands.ini")));
        CPlayerDialog other(otherDevice, otherProfile);
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            other.AddTrack(Utf8(name), TrackPath(Utf8(name)));
        other.EnableTransport(1);
        other.m_playMode = 2;
        other.m_trackCombo->setCurrentIndex(1);
        other.OnCommand(IDCANCEL);
        otherDevice.Clear();
        other.OnCommand(each.id);
        EXPECT_EQ(otherDevice.Commands(), each.commands) << each.id;
        EXPECT_EQ(other.result(), 0) << each.id;
    }
}
