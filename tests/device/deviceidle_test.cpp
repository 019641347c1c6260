// A device that plays nothing keeps no audio output beyond its short linger, however the last
// play ended: nothing runs while the player is idle.
#include "device_test_support.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The threads SDL runs for open playback outputs ("SDLAudioP1", ...).
int OutputThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.starts_with("SDLAudioP"))
            ++count;
    }
    return count;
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

} // namespace
