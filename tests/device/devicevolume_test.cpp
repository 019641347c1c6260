// The volume on SDL's output, which has no stream volume of its own: the device scales the
// samples by the volume.
#include "disk_output_support.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(DeviceVolumeOnSdl, ScalesEverySample) {
    const std::vector<std::int16_t> reference = DecodeFixture("tone_short.mp3");
    ASSERT_FALSE(reference.empty());
    for (const double volume : {1.0, 0.5, 0.0}) {
        const DiskPlay play = PlayToDisk("tone_short.mp3", volume);
        ASSERT_TRUE(play.played) << volume;
        std::vector<std::int16_t> expected;
        // The comparison below is exact, so the device has to round as lround does, with halves
        // going away from zero: at volume 0.5 a sample of 3 gives 1.5 and becomes 2, and -3
        // becomes -2.
        for (const std::int16_t sample : reference)
            expected.push_back(static_cast<std::int16_t>(std::lround(sample * volume)));
        EXPECT_TRUE(WithoutSilence(play.samples, 2) == WithoutSilence(expected, 2)) << volume;
    }
}

TEST(DeviceVolumeOnSdl, ReadsBackWhatWasSetWithinRange) {
    Mpg123MediaDevice device;
    EXPECT_DOUBLE_EQ(device.Volume(), 1.0);
    device.SetVolume(0.25);
    EXPECT_DOUBLE_EQ(device.Volume(), 0.25);
    // A volume out of range is clamped to the nearer end, not refused: 7.0 reads back as 1.0, and
    // -1.0 as 0.0.
    device.SetVolume(7.0);
    EXPECT_DOUBLE_EQ(device.Volume(), 1.0);
    device.SetVolume(-1.0);
    EXPECT_DOUBLE_EQ(device.Volume(), 0.0);
}

} // namespace
