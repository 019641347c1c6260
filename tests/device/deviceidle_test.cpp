// A device that plays nothing keeps no SDL output beyond its short linger, however the last
// play ended; on the audio server a corked stream is kept, and nothing of the device wakes while
// the player is idle or paused.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ThreadName(const std::filesystem::path& task) {
    std::ifstream comm(task / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The threads SDL runs for open playback outputs ("SDLAudioP1", ...).
int OutputThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (ThreadName(task.path()).starts_with("SDLAudioP"))
            ++count;
    }
    return count;
}

// How often the threads that serve audio (SDL's output threads, libpulse's and the device's
// worker) have been switched in: a thread that sleeps until it is needed adds nothing.
std::int64_t AudioThreadWakeups() {
    std::int64_t switches = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string name = ThreadName(task.path());
        if (!name.starts_with("SDLAudioP") && name != "lumbra-device" && name != "lumbra-pulse")
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos)
                switches += std::stoll(line.substr(line.find(':') + 1));
        }
    }
    return switches;
}

struct IdleCase {
    const char* name;
    const char* fixture;
    const char* ender; // the command that ends the play, or null: it plays to its end
};

class DeviceIdle : public testing::TestWithParam<IdleCase> {};

TEST_P(DeviceIdle, TheKeptOutputIsClosedAfterThePlayEnds) {
    const IdleCase& c = GetParam();
    Mpg123MediaDevice device(std::chrono::milliseconds(200)); // a short linger
    ASSERT_EQ(device.SendString(QuotedOpen(FixturePath(c.fixture)), nullptr, 0, nullptr), 0);
    NoticeRecorder window;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
    if (c.ender != nullptr) {
        ASSERT_EQ(device.SendString(c.ender, nullptr, 0, nullptr), 0);
    }
    ASSERT_TRUE(window.WaitForNotices(1));
    // No further command: the device alone must let the output go.
    EXPECT_TRUE(WaitUntil([] { return OutputThreads() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Ends, DeviceIdle,
                         testing::Values(IdleCase{"PlayedToTheEnd", "tone_short.mp3", nullptr},
                                         IdleCase{"Stopped", "tone_long.mp3", "stop mp_dev"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct QuietCase {
    const char* name;
    const char* fixture;                // null: nothing is opened
    std::vector<std::string> afterPlay; // the commands that end the play; none: to its end
};

class DeviceQuiet : public testing::TestWithParam<QuietCase> {};

// While nothing plays, no thread serving audio wakes: a kept stream is corked, and nothing
// polls.
TEST_P(DeviceQuiet, NoAudioThreadWakesWhileNothingPlays) {
    const QuietCase& c = GetParam();
    PulseServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    Mpg123MediaDevice device;
    NoticeRecorder window;
    if (c.fixture != nullptr) {
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath(c.fixture)), nullptr, 0, nullptr), 0);
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > 0; }));
        for (const std::string& command : c.afterPlay)
            ASSERT_EQ(device.SendString(command, nullptr, 0, nullptr), 0) << command;
        ASSERT_TRUE(window.WaitForNotices(1));
    }
    // Past an ended play's tail, then a window in which nothing may wake.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const std::int64_t before = AudioThreadWakeups();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(AudioThreadWakeups(), before);
    EXPECT_EQ(OutputThreads(), 0); // no SDL output
}

INSTANTIATE_TEST_SUITE_P(
    States, DeviceQuiet,
    testing::Values(QuietCase{"Empty", nullptr, {}},
                    QuietCase{"Paused", "tone_long.mp3", {"stop mp_dev"}},
                    QuietCase{"Stopped", "tone_long.mp3", {"stop mp_dev", "close mp_dev"}},
                    QuietCase{"Ended", "tone_short.mp3", {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
