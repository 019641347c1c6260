// The transport commands in every state of the transport, with the device answering as scripted:
// the exact commands sent, the titles shown, the buttons left, and the state kept.
#include "coretestbed.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using State = CoreTestbed::State;
// The one command a case issues once its state is reached; the switch in the test maps each value
// to a handler of the core.
enum class Command { PlayShown, Play, Stop, Pause };

// The leading "plain" or "notify" belongs to the recorded entry, not to the device command, which
// is why the failing lists name "stop mp_dev" without it. These strings must stay above the tables
// that copy them: within a file, such globals are initialized in order of definition.
const std::string kStop = "plain stop mp_dev";
const std::string kClose = "plain close mp_dev";
const std::string kCap = "notify capability mp_dev can play wait";
// Here the last "notify" is part of the command itself, so a refusal must be scripted for "play
// mp_dev notify".
const std::string kPlay = "notify play mp_dev notify";
// The device gets the same text as with kStop; only the prefix tells a pause from a real stop,
// which is followed by a close.
const std::string kPauseStop = "notify stop mp_dev";
// Play sends this when no track has been chosen yet: the path is empty, but the device is still
// asked.
const std::string kOpenEmpty = "notify open \"\" type MPEGVideo alias mp_dev";
const std::string kOpenB = OpenOf("b.mp3");
const std::string kOpenC = OpenOf("c.mp3");
constexpr int kRefused = 263;

// The state, the command and the scripted refusals are the input of a case; all the fields after
// them are expectations. openedPath follows the device rather than the index: when opening c is
// refused, currentIndex is already 2 while openedPath still reads "/music/b.mp3". The default for
// messages lets the rows that expect none leave it out.
struct TransportCase {
    const char* name;
    State state;
    Command command;
    std::vector<std::pair<std::string, int>> failing; // exact command, code
    std::vector<std::string> sent;
    std::vector<std::string> titles; // set by the command, oldest first
    std::string buttons;             // stop/play/pause afterwards
    int paused;
    int currentIndex;
    const char* openedPath;
    std::vector<std::string> messages = {};
};

// Play-shown always starts entry c (index 2); every other state has played b (index 1).
const std::vector<std::string> kStartC = {kStop, kClose, kOpenC, kCap, kCap, kPlay};
// The first title appears once the open and the capability check have passed, the second once play
// is accepted. A refused play therefore leaves just "Lum-Bra♪-c", and a refused capability shows
// neither.
const std::vector<std::string> kStartedC = {"Lum-Bra♪-c", "LUM-BRA♪-c-PLAY"};
// Play without a pause closes and reopens the file to start it afresh. Unlike kStartC it sends no
// stop and asks for the capability once instead of twice. The close has to come before the open,
// which claims the alias mp_dev again.
const std::vector<std::string> kReplayB = {kClose, kOpenB, kCap, kPlay};

// clang-format off
const TransportCase kCases[] = {
    // Nothing opened yet.
    {"Fresh_PlayShown", State::NothingOpened, Command::PlayShown, {},
     {kStop, kOpenC, kCap, kCap, kPlay}, kStartedC, "on/off/on", 0, 2, "/music/c.mp3"},
    {"Fresh_Play_OpenRefused", State::NothingOpened, Command::Play,
     {{"open \"\" type MPEGVideo alias mp_dev", kRefused}}, {kClose, kOpenEmpty}, {}, "off/off/off",
     0, -1, ""},
    {"Fresh_Play_OpenAccepted", State::NothingOpened, Command::Play, {},
     {kClose, kOpenEmpty, kCap, kPlay}, {"Lum-Bra♪--PLAY"}, "on/off/on", 0, -1, ""},
    {"Fresh_Stop_CloseRefused", State::NothingOpened, Command::Stop, {{"close mp_dev", kRefused}},
     {kStop, kClose}, {}, "off/off/off", 0, -1, ""},
    {"Fresh_Pause_StopRefused", State::NothingOpened, Command::Pause, {{"stop mp_dev", kRefused}},
     {kPauseStop}, {}, "off/off/off", 0, -1, ""},

    // Playing b.
    {"Playing_PlayShown", State::Playing, Command::PlayShown, {}, kStartC, kStartedC, "on/off/on",
     0, 2, "/music/c.mp3"},
    {"Playing_PlayShown_OpenRefused", State::Playing, Command::PlayShown,
     {{"open \"/music/c.mp3\" type MPEGVideo alias mp_dev", 275}, {"capability mp_dev can play wait", kRefused}},
     {kStop, kClose, kOpenC, kCap}, {"Lum-Bra♪-b-STOP"}, "off/on/off", 0, 2, "/music/b.mp3",
     {"/music/c.mp3が読み込めません|ファイルが読み込めません"}},
    {"Playing_PlayShown_CapabilityRefused", State::Playing, Command::PlayShown,
     {{"capability mp_dev can play wait", kRefused}}, {kStop, kClose, kOpenC, kCap, kCap},
     {"Lum-Bra♪-b-STOP"}, "off/on/off", 0, 2, "/music/b.mp3", {"wait de error|wait de error"}},
    {"Playing_PlayShown_PlayRefused", State::Playing, Command::PlayShown,
     {{"play mp_dev notify", kRefused}}, kStartC, {"Lum-Bra♪-c"}, "off/on/off", 0, 2,
     "/music/c.mp3"},
    {"Playing_Play", State::Playing, Command::Play, {}, kReplayB, {"Lum-Bra♪-b-PLAY"}, "on/off/on",
     0, 1, "/music/b.mp3"},
    // The replay ends the play first: when the new one does not start, the bar says stopped.
    {"Playing_Play_OpenRefused", State::Playing, Command::Play,
     {{"open \"/music/b.mp3\" type MPEGVideo alias mp_dev", 275}}, {kClose, kOpenB},
     {"Lum-Bra♪-b-STOP"}, "off/on/off", 0, 1, "/music/b.mp3"},
    {"Playing_Play_CapabilityRefused", State::Playing, Command::Play,
     {{"capability mp_dev can play wait", kRefused}}, {kClose, kOpenB, kCap}, {"Lum-Bra♪-b-STOP"},
     "off/on/off", 0, 1, "/music/b.mp3"},
    {"Playing_Play_PlayRefused", State::Playing, Command::Play, {{"play mp_dev notify", kRefused}},
     kReplayB, {"Lum-Bra♪-b-STOP"}, "off/on/off", 0, 1, "/music/b.mp3"},
    {"Playing_Stop", State::Playing, Command::Stop, {}, {kStop, kClose}, {"Lum-Bra♪-b-STOP"},
     "off/on/off", 0, 1, "/music/b.mp3"},
    {"Playing_Stop_CloseRefused", State::Playing, Command::Stop, {{"close mp_dev", kRefused}},
     {kStop, kClose}, {}, "on/off/on", 0, 1, "/music/b.mp3"},
    {"Playing_Pause", State::Playing, Command::Pause, {}, {kPauseStop}, {"Lum-Bra♪-b-PAUSE"},
     "off/on/off", 1, 1, "/music/b.mp3"},
    {"Playing_Pause_StopRefused", State::Playing, Command::Pause, {{"stop mp_dev", kRefused}},
     {kPauseStop}, {}, "on/off/on", 0, 1, "/music/b.mp3"},

    // Paused in b.
    {"Paused_PlayShown", State::Paused, Command::PlayShown, {}, kStartC, kStartedC, "on/off/on", 0,
     2, "/music/c.mp3"},
    {"Paused_Play", State::Paused, Command::Play, {}, {kPlay}, {"Lum-Bra♪-b-PLAY"}, "on/off/on", 0,
     1, "/music/b.mp3"},
    {"Paused_Play_PlayRefused", State::Paused, Command::Play, {{"play mp_dev notify", kRefused}},
     {kPlay}, {}, "off/on/off", 1, 1, "/music/b.mp3"},
    {"Paused_Stop_KeepsPaused", State::Paused, Command::Stop, {}, {kStop, kClose},
     {"Lum-Bra♪-b-STOP"}, "off/on/off", 1, 1, "/music/b.mp3"},
    {"Paused_Pause", State::Paused, Command::Pause, {}, {kPauseStop}, {"Lum-Bra♪-b-PAUSE"},
     "off/on/off", 1, 1, "/music/b.mp3"},

    // Stopped after b.
    {"Stopped_PlayShown", State::Stopped, Command::PlayShown, {}, kStartC, kStartedC, "on/off/on",
     0, 2, "/music/c.mp3"},
    {"Stopped_Play", State::Stopped, Command::Play, {}, kReplayB, {"Lum-Bra♪-b-PLAY"}, "on/off/on",
     0, 1, "/music/b.mp3"},
    {"Stopped_Play_OpenRefused", State::Stopped, Command::Play,
     {{"open \"/music/b.mp3\" type MPEGVideo alias mp_dev", 275}}, {kClose, kOpenB}, {},
     "off/on/off", 0, 1, "/music/b.mp3"},
    {"Stopped_Play_CapabilityRefused", State::Stopped, Command::Play,
     {{"capability mp_dev can play wait", kRefused}}, {kClose, kOpenB, kCap}, {}, "off/on/off", 0,
     1, "/music/b.mp3"},
    {"Stopped_Play_PlayRefused", State::Stopped, Command::Play, {{"play mp_dev notify", kRefused}},
     kReplayB, {}, "off/on/off", 0, 1, "/music/b.mp3"},
    {"Stopped_Stop_CloseRefused", State::Stopped, Command::Stop, {{"close mp_dev", kRefused}},
     {kStop, kClose}, {}, "off/on/off", 0, 1, "/music/b.mp3"},
    {"Stopped_Pause_StopRefused", State::Stopped, Command::Pause, {{"stop mp_dev", kRefused}},
     {kPauseStop}, {}, "off/on/off", 0, 1, "/music/b.mp3"},

    // b ended in play-once mode: the ended file still holds the alias until play closes it.
    {"Ended_PlayShown", State::EndedOnce, Command::PlayShown, {}, kStartC, kStartedC, "on/off/on",
     0, 2, "/music/c.mp3"},
    {"Ended_Play_ClosesThenPlaysAgain", State::EndedOnce, Command::Play, {}, kReplayB,
     {"Lum-Bra♪-b-PLAY"}, "on/off/on", 0, 1, "/music/b.mp3"},
    {"Ended_Play_OpenRefused", State::EndedOnce, Command::Play,
     {{"open \"/music/b.mp3\" type MPEGVideo alias mp_dev", 289}}, {kClose, kOpenB}, {},
     "off/on/off", 0, 1, "/music/b.mp3"},
    {"Ended_Stop", State::EndedOnce, Command::Stop, {}, {kStop, kClose}, {"Lum-Bra♪-b-STOP"},
     "off/on/off", 0, 1, "/music/b.mp3"},
    {"Ended_Pause", State::EndedOnce, Command::Pause, {}, {kPauseStop}, {"Lum-Bra♪-b-PAUSE"},
     "off/on/off", 1, 1, "/music/b.mp3"},

    // c could not be opened when it was started; the title names c, the device holds nothing.
    {"OpenFailed_Play_TriesTheNamedTrackAgain", State::OpenFailed, Command::Play, {},
     {kStop, kClose, kOpenC, kCap, kPlay}, {"Lum-Bra♪-c", "Lum-Bra♪-c-PLAY"}, "on/off/on", 0, 2,
     "/music/c.mp3"},
    {"OpenFailed_Play_StillRefusedSaysSoAgain", State::OpenFailed, Command::Play,
     {{"open \"/music/c.mp3\" type MPEGVideo alias mp_dev", 275}}, {kStop, kClose, kOpenC},
     {"Lum-Bra♪-b-STOP"}, "off/on/off", 0, 2, "/music/b.mp3",
     {"/music/c.mp3が読み込めません|ファイルが読み込めません"}},
    {"OpenFailed_PlayShown", State::OpenFailed, Command::PlayShown, {}, kStartC, kStartedC,
     "on/off/on", 0, 2, "/music/c.mp3"},
};
// clang-format on

class TransportTest : public testing::TestWithParam<TransportCase> {};

// Runs one row: reach the state, script the refusals, issue the command, then compare everything
// visible. The expected lists hold only what the command itself caused, so Reach has to return
// with the records of commands, titles and messages empty.
TEST_P(TransportTest, SendsTheCommandsAndSetsTitleAndButtons) {
    const TransportCase& c = GetParam();
    CoreTestbed bed;
    bed.Reach(c.state);
    // Taken after Reach, as the index checks at the end are relative to the state and not to a
    // fresh core.
    const int currentBefore = bed.core.CurrentIndex();
    // Refusals are scripted only now; set any earlier, they would hit the commands that Reach
    // needs to get into the state.
    for (const auto& [command, code] : c.failing)
        bed.device.SetResult(command, code);

    switch (c.command) {
    case Command::PlayShown:
        // The handler takes its track from the combo's selection, so entry c is selected first.
        bed.view.ComboSetCurSel(2);
        bed.core.OnPlayShown();
        break;
    case Command::Play:
        bed.core.OnPlay();
        break;
    case Command::Stop:
        bed.core.OnStop();
        break;
    case Command::Pause:
        bed.core.OnPause();
        break;
    }

    // Whole lists are compared, so an extra, a lacking or a reordered command fails the case.
    EXPECT_EQ(bed.Sent(), c.sent);
    EXPECT_EQ(bed.Titles(), c.titles);
    EXPECT_EQ(bed.Buttons(), c.buttons);
    // Stop does not clear the pause flag: Paused_Stop_KeepsPaused expects 1 here although the
    // device was closed.
    EXPECT_EQ(bed.core.Paused(), c.paused);
    EXPECT_EQ(bed.core.CurrentIndex(), c.currentIndex);
    EXPECT_EQ(bed.core.OpenedPath().toStdString(), c.openedPath);
    EXPECT_EQ(bed.Messages(), c.messages);
    // Only play-shown moves the indexes; it keeps the old current one as the previous.
    if (c.command == Command::PlayShown) {
        // From Playing this gives previous 1 and current 2. From OpenFailed, c was already
        // current, so starting it again makes both 2.
        EXPECT_EQ(bed.core.PreviousIndex(), currentBefore);
        EXPECT_EQ(bed.core.CurrentName(), QStringLiteral("c"));
    } else {
        EXPECT_EQ(bed.core.CurrentIndex(), currentBefore);
    }
}

// The row's name becomes the last part of the test's name, so it must be unique and use only
// letters, digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(States, TransportTest, testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TransportEdgeTest, PlayShownWithOneTrackPlaysItWithoutSelection) {
    CoreTestbed bed;
    bed.AddTracks({"only.mp3"});
    // Adding a track selects it, so the selection has to be cleared explicitly to get the case
    // without one.
    bed.view.ComboSetCurSel(-1);
    bed.Forget();
    bed.core.OnPlayShown();
    EXPECT_EQ(bed.core.CurrentIndex(), 0);
    // Only the last title matters here; the plain title with the track's name comes before it.
    EXPECT_EQ(bed.Titles().back(), "LUM-BRA♪-only-PLAY");
}

// With two tracks there is no obvious choice, so the fallback to the only entry does not apply.
// The indexes staying at -1 show that the handler returns before it moves them, not just before it
// sends commands.
TEST(TransportEdgeTest, PlayShownWithoutSelectionAmongSeveralDoesNothing) {
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3"});
    bed.view.ComboSetCurSel(-1);
    bed.Forget();
    bed.core.OnPlayShown();
    EXPECT_TRUE(bed.Sent().empty());
    EXPECT_EQ(bed.core.PreviousIndex(), -1);
    EXPECT_EQ(bed.core.CurrentIndex(), -1);
}

// The previous index is the track played before, not the neighbour in the list: after 0 and then 2
// it is 0, not 1.
TEST(TransportEdgeTest, PlayShownWhilePlayingKeepsTheOldIndexAsPrevious) {
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3", "c.mp3"});
    bed.PlayShown({0, 2});
    EXPECT_EQ(bed.core.PreviousIndex(), 0);
    EXPECT_EQ(bed.core.CurrentIndex(), 2);
}

// The track that played is stopped and closed by the open that failed: the title says so
// already while the message about the other file is shown, and never claims a play.
TEST(TransportEdgeTest, AFailedOpenShowsTheStoppedTitleUnderItsMessage) {
    // In each of these states b is still open and the title is not yet the stopped one, so the
    // STOP title must come from the failed start itself.
    for (const State state : {State::Playing, State::Paused, State::EndedOnce}) {
        CoreTestbed bed;
        bed.Reach(state);
        bed.device.SetResult("open \"/music/c.mp3\" type MPEGVideo alias mp_dev", 275);
        // The capability query is refused too, as the device holds no file once the open has
        // failed.
        bed.device.SetResult("capability mp_dev can play wait", kRefused);
        bed.PlayShown({2});
        ASSERT_EQ(bed.view.Messages().size(), 1U);
        // titleUnder is the title at the moment the message was shown, and Title is the one left
        // at the end. Checking both proves that the title changes before the message and is not
        // overwritten after it.
        EXPECT_EQ(bed.view.Messages()[0].titleUnder.toStdString(), "Lum-Bra♪-b-STOP");
        EXPECT_EQ(bed.view.Title().toStdString(), "Lum-Bra♪-b-STOP");
    }
}

// The upper-case "LUM-BRA♪" belongs to a start through play-shown or PlayEntry; resuming with play
// sets the lower-case form even for the same track.
TEST(TransportEdgeTest, PlayingTitleAfterPauseAndPlayIsTheLowerCaseForm) {
    CoreTestbed bed;
    bed.Reach(State::Playing);
    bed.core.OnPause();
    bed.core.OnPlay();
    EXPECT_EQ(bed.Titles(), (std::vector<std::string>{"Lum-Bra♪-b-PAUSE", "Lum-Bra♪-b-PLAY"}));
}

// Unlike TransportCase, the refused commands carry no codes, since the loop gives them all the
// same one. The expected controls include the combo and play-shown, which PlayEntry enables as
// well.
struct PlayEntryCase {
    const char* name;
    std::vector<std::string> failing; // the commands the device refuses
    std::vector<std::string> titles;
    const char* controls; // stop/play/pause/combo/play-shown afterwards
};

// clang-format off
const PlayEntryCase kPlayEntryCases[] = {
    {"Plays", {}, {"Lum-Bra♪-c", "LUM-BRA♪-c-PLAY"}, "on/off/on/on/on"},
    // With nothing open, the device refuses the commands that follow too; b, paused before, is
    // stopped and closed.
    {"OpenRefused", {"open \"/music/c.mp3\" type MPEGVideo alias mp_dev",
                     "capability mp_dev can play wait", "play mp_dev notify"},
     {"Lum-Bra♪-b-STOP"}, "off/on/off/on/on"},
    {"PlayRefused", {"play mp_dev notify"}, {"Lum-Bra♪-c"}, "off/on/off/on/on"},
};
// clang-format on

// Whatever the device answers, the entry becomes current, the pause is forgotten and the five
// controls are made ready before the play is tried.
TEST(PlayEntryTest, MakesTheEntryCurrentAndTheControlsReady) {
    // The rows share a single test, so each check adds the row's name to tell which one failed.
    for (const PlayEntryCase& c : kPlayEntryCases) {
        CoreTestbed bed;
        bed.Reach(State::Paused);
        // With all five controls off beforehand, those found enabled afterwards were enabled by
        // PlayEntry.
        bed.core.EnableTransport(0);
        for (const std::string& command : c.failing)
            bed.device.SetResult(command, 275);
        // Read after Reach and compared below, because PlayEntry changes the current index but
        // leaves the previous one alone; OnPlayShown is what moves that.
        const int previous = bed.core.PreviousIndex();
        bed.core.PlayEntry(2);
        EXPECT_EQ(bed.core.CurrentIndex(), 2) << c.name;
        EXPECT_EQ(bed.core.PreviousIndex(), previous) << c.name; // the caller's affair
        EXPECT_EQ(bed.core.CurrentName(), QStringLiteral("c")) << c.name;
        // The flag is 0 even when the play is refused. Play from a pause differs:
        // Paused_Play_PlayRefused keeps it at 1, so that the next play can still resume.
        EXPECT_EQ(bed.core.Paused(), 0) << c.name;
        EXPECT_EQ(bed.Titles(), c.titles) << c.name;
        EXPECT_EQ(bed.Controls(), c.controls) << c.name;
    }
}

} // namespace
