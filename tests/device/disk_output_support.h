#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

// A whole play of one fixture through SDL's disk driver, which writes what it is given to a
// file, at the device's volume.
struct DiskPlay {
    bool played = false;               // opened, played and answered with one notice
    std::vector<int> codes;            // the notices' codes
    std::vector<std::int16_t> samples; // what the driver wrote, channels interleaved
};

DiskPlay PlayToDisk(const std::string& fixture, double volume = 1.0);

// What one channel of a recording sounds like.
struct HeardTone {
    double seconds = 0;   // from the first audible sample to the last
    double frequency = 0; // cycles per second over that span
};

HeardTone Hear(const std::vector<std::int16_t>& samples, int channels, int channel, int rate);

// The frames after the recording's last silence of at least silenceMs (on every channel), up to
// its end: the last sound heard on its own, whatever played before it.
std::vector<std::int16_t> AfterLastSilence(const std::vector<std::int16_t>& samples, int channels,
                                           int rate, int silenceMs);
