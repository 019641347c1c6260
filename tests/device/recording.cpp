/*
 * Loads raw samples into memory and measures them by frame, where a frame holds one sample for
 * each channel. Span and silence measurements rest on the same per-frame test against a fixed
 * level, while the pitch is counted from sign changes in the first channel. Ranges are half open
 * and stop at the end of the recording.
 */
#include "recording.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSilenceLevel = 64; // of 32767: far below the fixtures' tones at half scale

} // namespace

Recording Recording::Read(const QString& path, int channels, int rate) {
    Recording recording;
    recording.channels = channels;
    recording.rate = rate;
    QFile file(path);
    // A file that cannot be opened gives a recording without samples, so Frames() is 0.
    if (!file.open(QIODevice::ReadOnly))
        return recording;
    const QByteArray bytes = file.readAll();
    // The division drops an odd last byte: 7 bytes give 3 samples, and 6 bytes are copied.
    recording.samples.resize(static_cast<std::size_t>(bytes.size()) / sizeof(std::int16_t));
    std::memcpy(recording.samples.data(), bytes.constData(),
                recording.samples.size() * sizeof(std::int16_t));
    return recording;
}

// One loud channel is enough to make the frame audible. The frame must lie in [0, Frames()), as
// the index is not checked.
bool Recording::Silent(std::int64_t frame) const {
    for (int c = 0; c < channels; ++c) {
        if (std::abs(samples[static_cast<std::size_t>(frame * channels + c)]) > kSilenceLevel)
            return false;
    }
    return true;
}

std::pair<std::int64_t, std::int64_t> Recording::AudibleSpan() const {
    std::int64_t first = 0;
    while (first < Frames() && Silent(first))
        ++first;
    std::int64_t end = Frames();
    while (end > first && Silent(end - 1))
        --end;
    // With frames 10 to 19 audible out of 30, this gives {10, 20}. In an all-silent recording
    // first runs up to the end.
    return first < end ? std::pair{first, end} : std::pair<std::int64_t, std::int64_t>{0, 0};
}

std::int64_t Recording::LongestSilence(std::int64_t from, std::int64_t to) const {
    std::int64_t longest = 0;
    std::int64_t run = 0;
    for (std::int64_t frame = from; frame < to && frame < Frames(); ++frame) {
        run = Silent(frame) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

double Recording::FrequencyAt(std::int64_t from, std::int64_t frames) const {
    int crossings = 0;
    for (std::int64_t frame = from + 1; frame < from + frames && frame < Frames(); ++frame) {
        const std::int16_t before = samples[static_cast<std::size_t>((frame - 1) * channels)];
        const std::int16_t now = samples[static_cast<std::size_t>(frame * channels)];
        if ((before < 0) != (now < 0))
            ++crossings;
    }
    // A tone changes sign twice in a period: 880 crossings over 44100 frames at 44100 Hz make 440
    // Hz.
    return crossings / 2.0 * rate / static_cast<double>(frames);
}
