// Pause and resume on SDL's output: a stop holds the output where the listener is, and the next
// play goes on from the very next sample. SDL's disk driver records exactly what was played,
// with the silence SDL writes while its output is paused.
#include "device_test_support.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "recording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::int64_t kSweepFrames = 88200; // sweep: 2 s at 44100 Hz, 200 to 2000 Hz

TEST(DevicePause, ResumingContinuesTheSweepWhereItStopped) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out.raw"));
    std::int64_t paused = 0;
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("sweep.mp3")), nullptr, 0, nullptr), 0);
        NoticeRecorder first;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &first), 0);
        ASSERT_TRUE(WaitUntil([&] { return device.PositionFrames("mp_dev") > kSweepFrames / 3; }));
        ASSERT_EQ(device.SendString("stop mp_dev", nullptr, 0, &first), 0);
        paused = device.PositionFrames("mp_dev");
        ASSERT_TRUE(first.WaitForNotices(1));
        EXPECT_EQ(first.Codes(), std::vector<int>{mcinotify::kAborted});
        DrainEvents();
        EXPECT_EQ(device.PositionFrames("mp_dev"), paused);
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
    const double before = recording.FrequencyAt(from + paused - window, window);
    const double after = recording.FrequencyAt(from + paused + pause, window);
    EXPECT_NEAR(after - before, 45, 30) << before << " Hz, then " << after << " Hz";
}

} // namespace
