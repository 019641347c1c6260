// The audio output: samples reach SDL's disk driver, and a driver that cannot be loaded
// makes the open fail.
#include "device_test_support.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(DeviceOutput, NoAudioOutputMakesTheOpenFail) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no_such_driver");
    Mpg123MediaDevice device;
    EXPECT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
              mcierror::kCannotLoadDriver);
    EXPECT_EQ(device.PositionFrames("mp_dev"), -1);
}

struct Tone {
    const char* file;
    int channels;
    std::int64_t frames; // length times rate
};

class DeviceOutputTone : public testing::TestWithParam<Tone> {};

TEST_P(DeviceOutputTone, SamplesReachTheOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out.raw"));
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath(GetParam().file)), nullptr, 0, nullptr),
                  0);
        NoticeRecorder window;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        ASSERT_TRUE(window.WaitForNotices(1));
        EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    }
    QFile raw(output);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The disk driver writes what SDL was given to play: 16-bit samples in the file's format.
    std::int64_t audible = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytes.constData() + i, sizeof sample);
        if (std::abs(sample) > 64)
            ++audible;
    }
    const std::int64_t expected = GetParam().frames * GetParam().channels;
    EXPECT_GE(audible, expected * 8 / 10);
    EXPECT_LE(audible, expected * 11 / 10);
}

INSTANTIATE_TEST_SUITE_P(Tones, DeviceOutputTone,
                         testing::Values(Tone{"tone_short.mp3", 2, 13230},
                                         Tone{"tone_mono.mp3", 1, 11025}));

} // namespace
