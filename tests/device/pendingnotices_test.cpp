// The plays waiting for their completion notice: which notices reach the window, and that a
// report for a play already superseded, cancelled or answered is dropped, also on the real
// device when the report is still on its way as the next play starts.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pendingnotices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Op { Arm, ArmWithoutWindow, Cancel, CancelAll, Complete };

struct Step {
    Op op;
    int deviceId;         // Complete: unused
    std::uint64_t serial; // Cancel, CancelAll: unused
    int code;             // Arm: unused
};

struct Case {
    const char* label;
    std::vector<Step> steps;
    std::vector<std::pair<int, int>> notices; // code and device id, in the order posted
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

class PendingNoticesTable : public testing::TestWithParam<Case> {};

TEST_P(PendingNoticesTable, PostsOnlyTheAnswersOfWaitingPlays) {
    PendingNotices pending;
    NoticeRecorder window;
    for (const Step& step : GetParam().steps) {
        switch (step.op) {
        case Op::Arm:
            pending.Arm(step.deviceId, step.serial, &window);
            break;
        case Op::ArmWithoutWindow:
            pending.Arm(step.deviceId, step.serial, nullptr);
            break;
        case Op::Cancel:
            pending.Cancel(step.deviceId, step.code);
            break;
        case Op::CancelAll:
            pending.CancelAll(step.code);
            break;
        case Op::Complete:
            pending.Complete(step.serial, step.code, 0);
            break;
        }
    }
    DrainEvents();
    std::vector<std::pair<int, int>> notices;
    for (const NoticeRecorder::Notice& notice : window.Notices())
        notices.emplace_back(notice.code, notice.deviceId);
    EXPECT_EQ(notices, GetParam().notices);
}

// Codes as the device uses them: 1 ended, 2 superseded, 4 aborted, 8 failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingNoticesTable,
    testing::Values(
        Case{"an armed play is answered by its end",
             {{Op::Arm, 1, 1, 0}, {Op::Complete, 0, 1, 1}},
             {{1, 1}}},
        Case{"a failed play is answered with its failure",
             {{Op::Arm, 1, 1, 0}, {Op::Complete, 0, 1, 8}},
             {{8, 1}}},
        Case{"a newer play supersedes the waiting one and gets its own end",
             {{Op::Arm, 1, 1, 0},
              {Op::Cancel, 1, 0, 2},
              {Op::Arm, 1, 2, 0},
              {Op::Complete, 0, 2, 1}},
             {{2, 1}, {1, 1}}},
        Case{"a late end of the superseded play is dropped",
             {{Op::Arm, 1, 1, 0},
              {Op::Cancel, 1, 0, 2},
              {Op::Arm, 1, 2, 0},
              {Op::Complete, 0, 1, 1}},
             {{2, 1}}},
        Case{"a late end of a play on a closed device does not answer the next device's play",
             {{Op::Arm, 1, 1, 0},
              {Op::Cancel, 1, 0, 4},
              {Op::Arm, 2, 2, 0},
              {Op::Complete, 0, 1, 1}},
             {{4, 1}}},
        Case{"a cancelled play's end is dropped",
             {{Op::Arm, 1, 1, 0}, {Op::Cancel, 1, 0, 4}, {Op::Complete, 0, 1, 1}},
             {{4, 1}}},
        Case{"a cancel with nothing waiting posts nothing", {{Op::Cancel, 1, 0, 4}}, {}},
        Case{"an end is answered once",
             {{Op::Arm, 1, 1, 0}, {Op::Complete, 0, 1, 1}, {Op::Complete, 0, 1, 1}},
             {{1, 1}}},
        Case{"each device's play is answered by its own end",
             {{Op::Arm, 1, 1, 0},
              {Op::Arm, 2, 2, 0},
              {Op::Complete, 0, 2, 1},
              {Op::Complete, 0, 1, 8}},
             {{1, 2}, {8, 1}}},
        Case{"cancelling all answers every device and drops their ends",
             {{Op::Arm, 1, 1, 0},
              {Op::Arm, 2, 2, 0},
              {Op::CancelAll, 0, 0, 4},
              {Op::Complete, 0, 1, 1},
              {Op::Complete, 0, 2, 1}},
             {{4, 1}, {4, 2}}},
        Case{"a play without a window is tracked but posts nothing",
             {{Op::ArmWithoutWindow, 1, 1, 0},
              {Op::Complete, 0, 1, 1},
              {Op::Arm, 1, 2, 0},
              {Op::Complete, 0, 1, 1},
              {Op::Complete, 0, 2, 1}},
             {{1, 1}}}),
    [](const testing::TestParamInfo<Case>& param) {
        std::string name;
        for (const char* c = param.param.label; *c; ++c)
            name += (*c == ' ' || *c == '\'') ? '_' : *c;
        return name;
    });

// A window that is gone before its notice would be posted gets none, and nothing breaks.
TEST(PendingNotices, AWindowDestroyedWhileWaitingIsSkipped) {
    PendingNotices pending;
    NoticeRecorder kept;
    {
        NoticeRecorder gone;
        pending.Arm(1, 1, &gone);
    }
    pending.Arm(2, 2, &kept);
    pending.Complete(1, 1, 0);
    pending.Complete(2, 1, 0);
    DrainEvents();
    ASSERT_EQ(kept.Notices().size(), 1u);
    EXPECT_EQ(kept.Notices()[0].deviceId, 2);
}

// The player's next-track path while the old track's end is still on its way: the old play's
// end is reported by the worker but not yet delivered (the GUI thread is busy) when the bar
// closes the alias, opens the next file and plays it with notify. The late end must not answer
// the new play, or the bar would skip the next track at once.
TEST(PendingNoticesOnTheDevice, ALateEndOfTheOldPlayDoesNotAnswerTheNewPlay) {
    Mpg123MediaDevice device;
    const auto send = [&device](const std::string& command, QObject* window) {
        std::string reply;
        return device.SendString(command, &reply, 255, window);
    };
    ASSERT_EQ(send(QuotedOpen(FixturePath("tone_short.mp3")), nullptr), 0);
    NoticeRecorder toTheEnd;
    ASSERT_EQ(send("play mp_dev notify", &toTheEnd), 0);
    ASSERT_TRUE(toTheEnd.WaitForNotices(1));

    // At the end of the file, a play ends on the worker's next pump. Once its report has come
    // here, and before it is handed over, the bar closes the file and plays the next one; the
    // report is handed over after that.
    NoticeRecorder oldPlay;
    NoticeRecorder newPlay;
    int reports = 0;
    {
        const BeforeWorkerEvents watch(device, [&] {
            if (reports++ != 0)
                return;
            EXPECT_EQ(send("close mp_dev", nullptr), 0);
            EXPECT_EQ(send(QuotedOpen(FixturePath("tone_long.mp3")), nullptr), 0);
            EXPECT_EQ(send("play mp_dev notify", &newPlay), 0);
        });
        ASSERT_EQ(send("play mp_dev notify", &oldPlay), 0);
        ASSERT_TRUE(WaitUntil([&] { return reports != 0; }));
    }
    DrainEvents();
    ASSERT_EQ(send("stop mp_dev", nullptr), 0);
    DrainEvents();
    EXPECT_EQ(oldPlay.Codes(), std::vector<int>{4}); // aborted by the close
    EXPECT_EQ(newPlay.Codes(), std::vector<int>{4}); // aborted by the stop, never ended
    send("close mp_dev", nullptr);
}

} // namespace
