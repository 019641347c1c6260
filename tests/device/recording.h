#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// What SDL's disk driver wrote: interleaved signed 16-bit frames, as the device queued them.
struct Recording {
    std::vector<std::int16_t> samples;
    int channels = 2;
    int rate = 44100;

    static Recording Read(const QString& path, int channels, int rate);

    std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size()) / channels; }
    // The first and one past the last frame louder than silence; {0, 0} when all is silent.
    std::pair<std::int64_t, std::int64_t> AudibleSpan() const;
    // The longest run of silent frames within [from, to).
    std::int64_t LongestSilence(std::int64_t from, std::int64_t to) const;
    // The frequency of the first channel over [from, from + frames), from its zero crossings.
    double FrequencyAt(std::int64_t from, std::int64_t frames) const;

private:
    bool Silent(std::int64_t frame) const;
};
