// The end of a track and the next and previous commands, by play mode and list position.
#include "coretestbed.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Feeds end-of-track notices and next and previous commands to a PlayerCore on a testbed, then
// reads back the open commands, the titles and the two indexes. Entries played beforehand fix the
// current and the previous one; where commands are compared, earlier ones are forgotten first, so
// the record holds just what the event caused. Modes 0 to 3 are play once, repeat one, in order
// and random; other values start nothing. The table tests build a new testbed per row, and the
// random tests check properties of the draw instead of particular entries.
enum class Event { End, Next, Prev };

struct AdvanceCase {
    const char* name;
    Event event;
    // The events differ at the ends of the list. In mode 2 the end of the last entry wraps round
    // to index 0, while next on the last entry and previous on the first start nothing. With no
    // current entry, end and next begin at 0 but previous does nothing.
    int mode;
    std::vector<int> played;        // entries started before, in order (empty: none yet)
    std::vector<std::string> opens; // the open commands the event sends
    int currentIndex;               // afterwards
    // Equals the entry that was current before the event, even when nothing starts: {2, 0} leaves
    // current 0 and previous 2, and an end in mode 0 then turns previous into 0. -1 stands for
    // none, so End_InOrder_None gives current 0 and previous -1.
    int previousIndex;              // afterwards
};

// Defined above the tables because the tables copy these strings, and globals of one file are
// initialised in the order they are written.
const std::string kOpenA = OpenOf("a.mp3");
const std::string kOpenB = OpenOf("b.mp3");
const std::string kOpenC = OpenOf("c.mp3");

// Three entries a, b, c. "First", "Middle", "Last" name the current entry before the event.
const AdvanceCase kCases[] = {
    {"End_Once_First", Event::End, 0, {2, 0}, {}, 0, 0},
    {"End_Once_Middle", Event::End, 0, {0, 1}, {}, 1, 1},
    {"End_Once_Last", Event::End, 0, {0, 2}, {}, 2, 2},
    {"End_Once_None", Event::End, 0, {}, {}, -1, -1},
    {"End_Repeat_First", Event::End, 1, {2, 0}, {kOpenA}, 0, 0},
    {"End_Repeat_Middle", Event::End, 1, {0, 1}, {kOpenB}, 1, 1},
    {"End_Repeat_Last", Event::End, 1, {0, 2}, {kOpenC}, 2, 2},
    {"End_InOrder_First", Event::End, 2, {2, 0}, {kOpenB}, 1, 0},
    {"End_InOrder_Middle", Event::End, 2, {0, 1}, {kOpenC}, 2, 1},
    {"End_InOrder_LastWraps", Event::End, 2, {0, 2}, {kOpenA}, 0, 2},
    {"End_InOrder_None", Event::End, 2, {}, {kOpenA}, 0, -1},
    {"End_Unknown7_Middle", Event::End, 7, {0, 1}, {}, 1, 1},
    {"End_UnknownNegative_Middle", Event::End, -1, {0, 1}, {}, 1, 1},

    {"Next_Once_Middle", Event::Next, 0, {0, 1}, {}, 1, 1},
    {"Next_Once_None", Event::Next, 0, {}, {}, -1, -1},
    {"Next_Repeat_Middle", Event::Next, 1, {0, 1}, {}, 1, 1},
    {"Next_InOrder_First", Event::Next, 2, {2, 0}, {kOpenB}, 1, 0},
    {"Next_InOrder_Middle", Event::Next, 2, {0, 1}, {kOpenC}, 2, 1},
    {"Next_InOrder_LastStays", Event::Next, 2, {0, 2}, {}, 2, 2},
    {"Next_InOrder_None", Event::Next, 2, {}, {kOpenA}, 0, -1},
    {"Next_Unknown7_Middle", Event::Next, 7, {0, 1}, {}, 1, 1},
    {"Next_Unknown7_None", Event::Next, 7, {}, {}, -1, -1},

    {"Prev_Once_Middle", Event::Prev, 0, {0, 1}, {}, 1, 1},
    {"Prev_Repeat_Middle", Event::Prev, 1, {0, 1}, {}, 1, 1},
    {"Prev_Repeat_Last", Event::Prev, 1, {0, 2}, {}, 2, 2},
    {"Prev_InOrder_FirstStays", Event::Prev, 2, {2, 0}, {}, 0, 0},
    {"Prev_InOrder_Middle", Event::Prev, 2, {2, 1}, {kOpenA}, 0, 1},
    {"Prev_InOrder_Last", Event::Prev, 2, {0, 2}, {kOpenB}, 1, 2},
    {"Prev_InOrder_None", Event::Prev, 2, {}, {}, -1, -1},
    {"Prev_Random_BackToPrevious", Event::Prev, 3, {0, 2}, {kOpenA}, 0, 2},
    {"Prev_Random_NoPrevious", Event::Prev, 3, {2}, {}, 2, 2},
    {"Prev_Random_None", Event::Prev, 3, {}, {}, -1, -1},
    {"Prev_Unknown7_Middle", Event::Prev, 7, {0, 1}, {}, 1, 1},
};

// Keeps order and repeats, so a file opened twice fails the comparison. The prefix also tests the
// way of sending: an open that Sent() marks "plain" or "odd" is left out and shows up as missing.
std::vector<std::string> OpensIn(const std::vector<std::string>& sent) {
    std::vector<std::string> opens;
    for (const std::string& command : sent) {
        if (command.starts_with("notify open "))
            opens.push_back(command);
    }
    return opens;
}

void Deliver(PlayerCore& core, Event event) {
    switch (event) {
    case Event::End:
        EXPECT_EQ(core.OnMciNotify(1, 7), 0);
        break;
    case Event::Next:
        core.OnNextTrack();
        break;
    case Event::Prev:
        core.OnPrevTrack();
        break;
    }
}

class TrackAdvanceTest : public testing::TestWithParam<AdvanceCase> {};

TEST_P(TrackAdvanceTest, StartsTheEntryThePlayModeNames) {
    const AdvanceCase& c = GetParam();
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3", "c.mp3"});
    for (const int index : c.played)
        bed.PlayShown({index});
    bed.core.SetPlayMode(c.mode);
    bed.Forget();

    Deliver(bed.core, c.event);

    EXPECT_EQ(OpensIn(bed.Sent()), c.opens);
    EXPECT_EQ(bed.core.CurrentIndex(), c.currentIndex);
    EXPECT_EQ(bed.core.PreviousIndex(), c.previousIndex);
    // Nothing started and not the end in play-once mode: nothing is sent and nothing shown.
    if (c.opens.empty() && !(c.event == Event::End && c.mode == 0)) {
        EXPECT_TRUE(bed.Sent().empty());
        EXPECT_TRUE(bed.Titles().empty());
    }
    // An unknown mode such as 7 or -1 is kept as given, neither refused nor replaced by a known
    // one.
    EXPECT_EQ(bed.core.PlayMode(), c.mode);
}

// The row's name becomes part of the test's name, so it must be unique in its table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, TrackAdvanceTest, testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TrackEndTest, PlayOnceShowsTheEndAndSendsNothing) {
    CoreTestbed bed;
    bed.Reach(CoreTestbed::State::Playing);
    bed.core.SetPlayMode(0);
    bed.core.OnMciNotify(1, 0);
    EXPECT_TRUE(bed.Sent().empty());
    EXPECT_EQ(bed.Titles(), std::vector<std::string>{"LUM-BRA♪-b-end"});
    // In the order stop, play, pause, combo box, play-shown: the ended track can be played again
    // but not stopped or paused.
    EXPECT_EQ(bed.Controls(), "off/on/off/on/on");
}

struct RepeatCase {
    const char* name;
    std::string failing; // the command the device refuses, or empty
    std::vector<std::string> sent;
    std::vector<std::string> titles;
    std::string buttons;
    std::vector<std::string> messages;
};

// The first word is Sent()'s mark for how a command went out, not part of the command: stop and
// close go without reply and window, the other two with both.
const std::string kStop = "plain stop mp_dev";
const std::string kClose = "plain close mp_dev";
const std::string kCap = "notify capability mp_dev can play wait";
const std::string kPlay = "notify play mp_dev notify";

// The repeat reopens the file and plays it without a second capability query. When it cannot,
// the title and the controls show that nothing plays.
// clang-format off
const RepeatCase kRepeatCases[] = {
    {"Plays", "", {kStop, kClose, kOpenB, kCap, kPlay}, {"Lum-Bra♪-b", "LUM-BRA♪-b-PLAY"},
     "on/off/on", {}},
    {"OpenRefused", "open \"/music/b.mp3\" type MPEGVideo alias mp_dev", {kStop, kClose, kOpenB},
     {"Lum-Bra♪-b-STOP"}, "off/on/off", {"/music/b.mp3が読み込めません|ファイルが読み込めません"}},
    {"CapabilityRefused", "capability mp_dev can play wait", {kStop, kClose, kOpenB, kCap},
     {"Lum-Bra♪-b-STOP"}, "off/on/off", {"wait de error|wait de error"}},
    {"PlayRefused", "play mp_dev notify", {kStop, kClose, kOpenB, kCap, kPlay}, {"Lum-Bra♪-b"},
     "off/on/off", {}},
};
// clang-format on

class RepeatOneTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatOneTest, ReopensAndPlaysTheSameFile) {
    const RepeatCase& c = GetParam();
    CoreTestbed bed;
    bed.Reach(CoreTestbed::State::Playing);
    bed.core.SetPlayMode(1);
    // Set after Reach, or the play that prepares the state would be refused too. The sequence ends
    // at the refused command: with the capability refused, four commands are sent instead of five
    // and play is not among them.
    if (!c.failing.empty())
        bed.device.SetResult(c.failing, 263);
    bed.core.OnMciNotify(1, 0);
    EXPECT_EQ(bed.Sent(), c.sent);
    EXPECT_EQ(bed.Titles(), c.titles);
    EXPECT_EQ(bed.Buttons(), c.buttons);
    EXPECT_EQ(bed.Messages(), c.messages);
    EXPECT_EQ(bed.core.CurrentIndex(), 1);
    // Was -1 after Reach, which plays b alone; the repeat records b as its own predecessor, also
    // when the device refuses.
    EXPECT_EQ(bed.core.PreviousIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Results, RepeatOneTest, testing::ValuesIn(kRepeatCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Superseded, aborted and unknown codes change nothing, in any mode and any state.
TEST(MciNotifyTest, OtherCodesChangeNothingAtAll) {
    for (const int mode : {0, 1, 2, 3, 7}) {
        for (const int code : {0, 2, 4, 3, -1}) {
            CoreTestbed bed;
            bed.AddTracks({"a.mp3", "b.mp3", "c.mp3"});
            // Two plays make the indexes differ, 1 and 0, so that a code wrongly taken for an end
            // would show as a previous index of 1.
            bed.PlayShown({0, 1});
            bed.core.SetPlayMode(mode);
            bed.Forget();
            const std::string controls = bed.Controls();
            EXPECT_EQ(bed.core.OnMciNotify(code, 1), 0);
            EXPECT_TRUE(bed.Sent().empty()) << "mode " << mode << " code " << code;
            EXPECT_TRUE(bed.Titles().empty()) << "mode " << mode << " code " << code;
            EXPECT_EQ(bed.Controls(), controls);
            EXPECT_EQ(bed.core.CurrentIndex(), 1);
            EXPECT_EQ(bed.core.PreviousIndex(), 0);
        }
    }
}

struct FailureCase {
    const char* name;
    // 0 means that the notice names no cause, and the file is then blamed as for 296. 262 brings
    // no message box.
    int error; // the cause the notice carries
    std::vector<std::string> messages;
};

// A play that failed part-way stops and closes, as the stop command does, in every play mode:
// no advance, no repeat. A file at fault is named; a lost audio output is not the file's.
const FailureCase kFailureCases[] = {
    {"FileCutShort", 296, {"/music/b.mp3が読み込めません|ファイルが読み込めません"}},
    {"NoCauseGiven", 0, {"/music/b.mp3が読み込めません|ファイルが読み込めません"}},
    {"OutputLost", 262, {}},
};

class PlayFailedTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PlayFailedTest, ShowsTheStoppedState) {
    for (const int mode : {0, 1, 2, 3}) {
        CoreTestbed bed;
        bed.Reach(CoreTestbed::State::Playing);
        bed.core.SetPlayMode(mode);
        EXPECT_EQ(bed.core.OnMciNotify(8, 1, GetParam().error), 0);
        EXPECT_EQ(bed.Sent(), (std::vector<std::string>{kStop, kClose})) << mode;
        EXPECT_EQ(bed.Titles(), std::vector<std::string>{"Lum-Bra♪-b-STOP"}) << mode;
        EXPECT_EQ(bed.Controls(), "off/on/off/on/on") << mode;
        EXPECT_EQ(bed.Messages(), GetParam().messages) << mode;
        EXPECT_EQ(bed.core.CurrentIndex(), 1);
        // Still -1: unlike an end, a failed play does not make the current entry the previous one.
        EXPECT_EQ(bed.core.PreviousIndex(), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, PlayFailedTest, testing::ValuesIn(kFailureCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(RandomModeTest, PreviousAlternatesBetweenTheLastTwoTracks) {
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3", "c.mp3"});
    bed.PlayShown({0, 2});
    bed.core.SetPlayMode(3);
    std::vector<int> current;
    // Each press swaps the two indexes: from current 2 and previous 0, the first plays 0 and keeps
    // 2 as previous, the second plays 2 again, and so on.
    for (int press = 0; press < 4; ++press) {
        bed.core.OnPrevTrack();
        current.push_back(bed.core.CurrentIndex());
    }
    EXPECT_EQ(current, (std::vector<int>{0, 2, 0, 2}));
}

TEST(RandomModeTest, PreviousWithoutAnEarlierTrackThenRestartsTheCurrentOne) {
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3", "c.mp3"});
    bed.PlayShown({1});
    bed.core.SetPlayMode(3);
    bed.Forget();
    // With previous at -1 nothing can start, yet the press still records the current entry 1 as
    // previous. The second press goes back to that, so b opens again.
    bed.core.OnPrevTrack();
    EXPECT_TRUE(bed.Sent().empty());
    bed.core.OnPrevTrack();
    EXPECT_EQ(OpensIn(bed.Sent()), std::vector<std::string>{kOpenB});
    EXPECT_EQ(bed.core.CurrentIndex(), 1);
}

TEST(RandomModeTest, EmptyListDoesNothing) {
    CoreTestbed bed;
    bed.core.SetPlayMode(3);
    // An empty list gives -1 instead of an index, which next and end must take as nothing to
    // start.
    EXPECT_EQ(bed.core.RandomPick(), -1);
    bed.core.OnNextTrack();
    bed.core.OnMciNotify(1, 0);
    bed.core.OnPrevTrack();
    EXPECT_TRUE(bed.Sent().empty());
    EXPECT_TRUE(bed.Titles().empty());
    EXPECT_EQ(bed.core.CurrentIndex(), -1);
    EXPECT_EQ(bed.core.PreviousIndex(), -1);
}

TEST(RandomModeTest, NextAndEndStartTheDrawnEntry) {
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    bed.PlayShown({0});
    bed.core.SetPlayMode(3);
    bed.core.SeedRandom(12345);
    for (int round = 0; round < 20; ++round) {
        const int before = bed.core.CurrentIndex();
        bed.Forget();
        if (round % 2 == 0)
            bed.core.OnNextTrack();
        else
            bed.core.OnMciNotify(1, 0);
        const int drawn = bed.core.CurrentIndex();
        // Asserted because the file name is worked out from the index: 2 becomes 'c' and then
        // c.mp3.
        ASSERT_GE(drawn, 0);
        ASSERT_LT(drawn, 4);
        EXPECT_EQ(bed.core.PreviousIndex(), before);
        const std::string name(1, static_cast<char>('a' + drawn));
        EXPECT_EQ(OpensIn(bed.Sent()), std::vector<std::string>{OpenOf((name + ".mp3").c_str())});
        // A start shows two titles, the bare name on opening and then the playing one, so the last
        // is compared.
        EXPECT_EQ(bed.Titles().back(), "LUM-BRA♪-" + name + "-PLAY");
    }
}

// A single entry leaves 0 as the one possible draw, so the restart does not depend on chance and
// needs no seed.
TEST(RandomModeTest, NextMayRestartTheCurrentEntry) {
    CoreTestbed bed;
    bed.AddTracks({"only.mp3"});
    bed.PlayShown({0});
    bed.core.SetPlayMode(3);
    bed.Forget();
    bed.core.OnNextTrack();
    EXPECT_EQ(OpensIn(bed.Sent()), std::vector<std::string>{OpenOf("only.mp3")});
    EXPECT_EQ(bed.core.CurrentIndex(), 0);
}

// With several tracks the draw may also fall on the current entry, which then plays again from
// its start: the draw is over the whole list, not over the other entries.
TEST(RandomModeTest, ADrawOfTheCurrentEntryAmongSeveralPlaysItAgain) {
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3", "c.mp3"});
    bed.PlayShown({0});
    bed.core.SetPlayMode(3);
    bed.core.SeedRandom(20261225);
    int repeats = 0;
    // With a draw of one in three, the chance of 60 rounds without a repeat is (2/3)^60, about 3
    // in 100 billion.
    for (int round = 0; round < 60; ++round) {
        const int before = bed.core.CurrentIndex();
        bed.Forget();
        bed.core.OnNextTrack();
        if (bed.core.CurrentIndex() != before)
            continue;
        ++repeats;
        const std::string name(1, static_cast<char>('a' + before));
        EXPECT_EQ(OpensIn(bed.Sent()), std::vector<std::string>{OpenOf((name + ".mp3").c_str())});
        EXPECT_EQ(bed.Titles().back(), "LUM-BRA♪-" + name + "-PLAY");
    }
    // One in three draws repeats: 60 rounds without one would mean the current entry is excluded.
    EXPECT_GT(repeats, 0);
}

TEST(RandomPickTest, CoversEveryIndexAndStaysInRange) {
    for (const int count : {1, 2, 7}) {
        CoreTestbed bed;
        for (int i = 0; i < count; ++i)
            bed.core.AddTrack(QStringLiteral("t.mp3"), QStringLiteral("/music/t.mp3"));
        std::set<int> seen;
        // With 7 entries, the chance that 2000 even draws miss a given one is (6/7)^2000,
        // practically zero, so the test can do without a seed.
        for (int draw = 0; draw < 2000; ++draw) {
            const int index = bed.core.RandomPick();
            ASSERT_GE(index, 0);
            ASSERT_LT(index, count);
            seen.insert(index);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), count);
    }
}

TEST(RandomPickTest, TheSameSeedGivesTheSameDraws) {
    CoreTestbed first;
    CoreTestbed second;
    // Both lists get the same length because the range of the draw depends on it. The draws below
    // alternate between the cores, so a generator shared by both would hand them different parts
    // of one sequence.
    for (PlayerCore* core : {&first.core, &second.core}) {
        for (int i = 0; i < 10; ++i)
            core->AddTrack(QStringLiteral("t.mp3"), QStringLiteral("/music/t.mp3"));
        core->SeedRandom(99);
    }
    for (int draw = 0; draw < 50; ++draw)
        EXPECT_EQ(first.core.RandomPick(), second.core.RandomPick());
}

} // namespace
