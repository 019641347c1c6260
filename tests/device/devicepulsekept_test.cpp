// The output kept after a play, on the audio server: a corked stream costs nothing, so it is
// kept for good, not closed after the linger that an SDL output is kept for. The next track of
// its format plays on that same stream.
#include "device_test_support.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

TEST(DevicePulseKept, TheStreamAfterAPlayOutlivesTheLingerAndPlaysTheNextTrack) {
    PulseServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const QStringList list = {QStringLiteral("list"), QStringLiteral("sink-inputs")};
    Mpg123MediaDevice device(std::chrono::milliseconds(200)); // a short linger
    ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr), 0);
    NoticeRecorder first;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &first), 0);
    ASSERT_TRUE(first.WaitForNotices(1));
    EXPECT_EQ(first.Codes(), std::vector<int>{mcinotify::kSuccessful});
    const int stream = SinkInputIndex(server.Pactl(list));
    ASSERT_GE(stream, 0);

    // A quiet window of five lingers, as the sink's clock counts it.
    const std::int64_t from = server.RecordedFrames();
    ASSERT_TRUE(WaitUntil([&] { return server.RecordedFrames() >= from + 44100; }));
    EXPECT_EQ(SinkInputIndex(server.Pactl(list)), stream) << "the kept stream was closed";

    NoticeRecorder next;
    SendTheNextTrack(device, FixturePath("tone_medium.mp3"), &next);
    EXPECT_EQ(SinkInputIndex(server.Pactl(list)), stream);
    ASSERT_TRUE(next.WaitForNotices(1));
    EXPECT_EQ(next.Codes(), std::vector<int>{mcinotify::kSuccessful});
}

} // namespace
