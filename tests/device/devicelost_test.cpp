// A lost audio output ends the play as a failure of the output, and the next play opens a new
// one. SDL's disk driver writing to /dev/full loses its output the way a vanished audio server
// does: SDL marks the device as disconnected.
#include "device_test_support.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "recording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(DeviceLostOutput, FailsThePlayAndTheNextPlaySoundsOnANewOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out.raw"));
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    auto lostFile = std::make_unique<ScopedEnvironment>("SDL_DISKAUDIOFILE", "/dev/full");
    {
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_long.mp3")), nullptr, 0, nullptr),
                  0);
        NoticeRecorder lost;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &lost), 0);
        ASSERT_TRUE(lost.WaitForNotices(1));
        EXPECT_EQ(lost.Codes(), std::vector<int>{mcinotify::kFailure});
        EXPECT_EQ(lost.Notices().front().error, mcierror::kHardware);

        // The audio is back: what the player sends for the next play.
        lostFile.reset(); // restores the variable first
        lostFile =
            std::make_unique<ScopedEnvironment>("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        ASSERT_EQ(device.SendString("stop mp_dev", nullptr, 0, nullptr), 0);
        ASSERT_EQ(device.SendString("close mp_dev", nullptr, 0, nullptr), 0);
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
                  0);
        NoticeRecorder again;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &again), 0);
        ASSERT_TRUE(again.WaitForNotices(1));
        EXPECT_EQ(again.Codes(), std::vector<int>{mcinotify::kSuccessful});
    }
    // The whole short tone came out of the new output, at its own pitch.
    const Recording recording = Recording::Read(output, 2, 44100);
    const auto [from, to] = recording.AudibleSpan();
    EXPECT_NEAR(static_cast<double>(to - from), static_cast<double>(kShortToneFrames), 44);
    EXPECT_NEAR(recording.FrequencyAt(from, 4410), 440, 15);
}

} // namespace
