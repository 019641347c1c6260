// Pause and resume on SDL's output: a stop holds the output where the listener is, and the next
// play goes on from the very next sample. SDL's disk driver records exactly what was played,
// with the silence SDL writes while its output is paused.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "recording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::int64_t kSweepFrames = 88200; // sweep: 2 s at 44100 Hz, 200 to 2000 Hz
constexpr std::int64_t kSweepMs = 2000;

TEST(DevicePause, ResumingContinuesTheSweepWhereItStopped) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out.raw"));
    std::int64_t paused = 0; // milliseconds
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("sweep.mp3")), nullptr, 0, nullptr), 0);
        NoticeRecorder first;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &first), 0);
        ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > kSweepMs / 3; }));
        ASSERT_EQ(device.SendString("stop mp_dev", nullptr, 0, &first), 0);
        paused = PositionMs(device);
        ASSERT_TRUE(first.WaitForNotices(1));
        EXPECT_EQ(first.Codes(), std::vector<int>{mcinotify::kAborted});
        DrainEvents();
        EXPECT_EQ(PositionMs(device), paused);
        NoticeRecorder resumed;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &resumed), 0);
        ASSERT_TRUE(resumed.WaitForNotices(1));
        EXPECT_EQ(resumed.Codes(), std::vector<int>{mcinotify::kSuccessful});
    }
    const Recording recording = Recording::Read(output, 2, 44100);
    const auto [from, to] = recording.AudibleSpan();
    // Nothing skipped and nothing played twice at the pause: without the pause's silence the
    // sweep lasts as long as the file, within a millisecond.
    const std::int64_t pause = recording.LongestSilence(from, to);
    EXPECT_NEAR(static_cast<double>(to - from - pause), static_cast<double>(kSweepFrames), 44);
    // Around the pause the sweep rises by no more than its 45 Hz per 50 ms.
    const std::int64_t window = 2205;
    const std::int64_t pausedAt = paused * 44100 / 1000;
    const double before = recording.FrequencyAt(from + pausedAt - window, window);
    const double after = recording.FrequencyAt(from + pausedAt + pause, window);
    EXPECT_NEAR(after - before, 45, 30) << before << " Hz, then " << after << " Hz";
}

} // namespace
