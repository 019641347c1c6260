// The audio output: what SDL's disk driver is given sounds like the file (pitch and length on
// each channel, at each rate and channel count), junk is heard as nothing or as the music it
// holds, and a driver that cannot be loaded makes the open fail. (Whether the output runs at
// the file's rate is heard through the audio server by the end-to-end tests.)
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "disk_output_support.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

TEST(DeviceOutput, NoAudioOutputMakesTheOpenFail) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no_such_driver");
    Mpg123MediaDevice device;
    EXPECT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
              mcierror::kCannotLoadDriver);
    EXPECT_EQ(PositionMs(device), -1);
}

struct Tone {
    const char* file;
    int rate;
    int channels;
    double seconds;
    std::vector<double> frequencies; // one per channel
};

void PrintTo(const Tone& tone, std::ostream* out) {
    *out << tone.file;
}

class DeviceOutputTone : public testing::TestWithParam<Tone> {};

TEST_P(DeviceOutputTone, SoundsLikeTheFileAndLastsAsLong) {
    const Tone& tone = GetParam();
    const DiskPlay play = PlayToDisk(tone.file);
    ASSERT_TRUE(play.played);
    EXPECT_EQ(play.codes, std::vector<int>{mcinotify::kSuccessful});
    for (int channel = 0; channel < tone.channels; ++channel) {
        const HeardTone heard = Hear(play.samples, tone.channels, channel, tone.rate);
        const double frequency = tone.frequencies[static_cast<std::size_t>(channel)];
        EXPECT_NEAR(heard.frequency, frequency, frequency * 0.01) << "channel " << channel;
        EXPECT_NEAR(heard.seconds, tone.seconds, tone.seconds * 0.02 + 0.01)
            << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, DeviceOutputTone,
                         testing::Values(Tone{"tone_8k_mono.mp3", 8000, 1, 1.0, {300}},
                                         Tone{"tone_8k_stereo.mp3", 8000, 2, 1.0, {250, 375}},
                                         Tone{"tone_mono.mp3", 22050, 1, 0.5, {330}},
                                         Tone{"tone_22k_stereo.mp3", 22050, 2, 1.0, {440, 660}},
                                         Tone{"tone_44k_mono.mp3", 44100, 1, 1.0, {500}},
                                         Tone{"tone_44k_stereo.mp3", 44100, 2, 1.0, {600, 900}},
                                         Tone{"tone_short.mp3", 44100, 2, 0.3, {440, 440}},
                                         Tone{"tone_48k_mono.mp3", 48000, 1, 1.0, {700}},
                                         Tone{"tone_48k_stereo.mp3", 48000, 2, 1.0, {800, 1200}}),
                         [](const testing::TestParamInfo<Tone>& param) {
                             std::string name = param.param.file;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

// Junk made from a fixed seed, so each file has one outcome: what it is heard as and how its
// play ends.
// The junk fixtures come from a fixed seed, so each has one outcome.
TEST(DeviceOutput, JunkWithoutMusicIsRefusedAsNoMp3) {
    Mpg123MediaDevice device;
    EXPECT_EQ(device.SendString(QuotedOpen(FixturePath("random.mp3")), nullptr, 0, nullptr), 296);
    EXPECT_EQ(PositionMs(device), -1);
}

TEST(DeviceOutput, JunkAfterTheMusicLetsTheMusicPlayAndEndsTheTrack) {
    const DiskPlay play = PlayToDisk("tail_junk.mp3");
    ASSERT_TRUE(play.played);
    EXPECT_EQ(play.codes, std::vector<int>{mcinotify::kSuccessful});
    // The file begins with 0.3 s of 440 Hz on both sides: that is what is heard first.
    const std::size_t music = static_cast<std::size_t>(0.3 * 44100) * 2;
    ASSERT_GE(play.samples.size(), music);
    const std::vector<std::int16_t> start(play.samples.begin(),
                                          play.samples.begin() + static_cast<long>(music));
    for (int channel = 0; channel < 2; ++channel) {
        const HeardTone heard = Hear(start, 2, channel, 44100);
        EXPECT_NEAR(heard.frequency, 440, 440 * 0.01) << "channel " << channel;
        EXPECT_GT(heard.seconds, 0.2) << "channel " << channel;
    }
}

} // namespace
