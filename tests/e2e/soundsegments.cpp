// Describes a recording of the audio server as a listener would: stretches of silence and of
// tone, each tone with its pitch at its start, at its end and over its whole length.
//
// Input: raw signed 16-bit little-endian stereo at 44100 Hz (what parec writes).
// Output, one line per stretch, times in seconds from the start of the recording:
//   silence START END
//   sound START END FIRST_HZ LAST_HZ MEDIAN_HZ
// A stretch of sound ends at a silence or where the pitch jumps (a new track with another
// tone); a slow glide, as in a sweep, stays one stretch. Built and run by the e2e rig.
//
// Usage: soundsegments RECORDING.raw
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr std::size_t kWindowFrames = 2205; // 50 ms
constexpr double kWindowSeconds = kWindowFrames / kRate;
constexpr double kSilentRms = 0.01;         // about -40 dB of full scale
constexpr double kPitchJump = 0.10;         // a jump of 10 % between windows starts a new tone
constexpr std::size_t kShortestWindows = 3; // stretches shorter than this are merged away
constexpr std::size_t kEdgeWindows = 4;     // windows a tone's first and last pitch come from

struct Window {
    bool sound = false;
    double hz = 0; // 0 when too few crossings to tell
};

std::vector<float> ReadMono(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::vector<float> mono;
    unsigned char frame[4];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
        const auto left = static_cast<std::int16_t>(frame[0] | (frame[1] << 8));
        const auto right = static_cast<std::int16_t>(frame[2] | (frame[3] << 8));
        mono.push_back((static_cast<float>(left) + static_cast<float>(right)) / 65536.0f);
    }
    return mono;
}

// Pitch from the rising zero crossings, interpolated between samples, over the span from the
// first to the last crossing, so that a window's cut does not bias it.
Window Measure(const float* samples, std::size_t count) {
    double energy = 0;
    for (std::size_t i = 0; i < count; ++i)
        energy += static_cast<double>(samples[i]) * samples[i];
    Window window;
    window.sound = std::sqrt(energy / static_cast<double>(count)) >= kSilentRms;
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double at = static_cast<double>(i - 1) +
                              samples[i - 1] / static_cast<double>(samples[i - 1] - samples[i]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings >= 3)
        window.hz = (crossings - 1) * kRate / (last - first);
    return window;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Stretch {
    bool sound;
    std::size_t begin; // in windows
    std::size_t end;
};

std::vector<double> Pitches(const std::vector<Window>& windows, std::size_t begin,
                            std::size_t end) {
    std::vector<double> pitches;
    for (std::size_t i = begin; i < end; ++i)
        if (windows[i].sound && windows[i].hz > 0)
            pitches.push_back(windows[i].hz);
    return pitches;
}

// The pitch of a stretch's first or last few windows, skipping the outermost one, which the
// tone may fill only in part.
double EdgePitch(const std::vector<Window>& windows, const Stretch& stretch, bool atStart) {
    const std::size_t length = stretch.end - stretch.begin;
    const std::size_t inner = length > 2 + kEdgeWindows ? 1 : 0;
    const std::size_t edge = std::min(kEdgeWindows, length - inner);
    if (atStart)
        return Median(Pitches(windows, stretch.begin + inner, stretch.begin + inner + edge));
    return Median(Pitches(windows, stretch.end - inner - edge, stretch.end - inner));
}

bool PitchJumps(double from, double to) {
    return from > 0 && to > 0 && std::fabs(to - from) > kPitchJump * from;
}

std::vector<Stretch> Split(const std::vector<Window>& windows) {
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const bool sound = windows[i].sound;
        const bool jump =
            sound && i > 0 && windows[i - 1].sound && PitchJumps(windows[i - 1].hz, windows[i].hz);
        if (stretches.empty() || stretches.back().sound != sound || jump)
            stretches.push_back({sound, i, i + 1});
        else
            stretches.back().end = i + 1;
    }
    // A click, a dropout or the window across a change of track is too short to count: it
    // joins the stretch before it. Then neighbours of the same kind join up again, unless the
    // pitch jumps between them.
    std::vector<Stretch> merged;
    for (const Stretch& stretch : stretches) {
        if (!merged.empty() && stretch.end - stretch.begin < kShortestWindows) {
            merged.back().end = stretch.end;
            continue;
        }
        if (!merged.empty() && merged.back().sound == stretch.sound &&
            (!stretch.sound || !PitchJumps(EdgePitch(windows, merged.back(), false),
                                           EdgePitch(windows, stretch, true)))) {
            merged.back().end = stretch.end;
            continue;
        }
        merged.push_back(stretch);
    }
    // A tone's stretch ends with its last sounding window: a short dropout taken in above must
    // not lengthen it; the gap is then a silence of its own.
    std::vector<Stretch> trimmed;
    for (Stretch stretch : merged) {
        if (!trimmed.empty() && trimmed.back().end < stretch.begin)
            trimmed.push_back({false, trimmed.back().end, stretch.begin});
        if (stretch.sound) {
            while (stretch.end > stretch.begin + 1 && !windows[stretch.end - 1].sound)
                --stretch.end;
        } else if (!trimmed.empty() && !trimmed.back().sound) {
            trimmed.back().end = stretch.end;
            continue;
        }
        trimmed.push_back(stretch);
    }
    return trimmed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: soundsegments RECORDING.raw\n";
        return 2;
    }
    const std::vector<float> mono = ReadMono(argv[1]);
    std::vector<Window> windows;
    for (std::size_t at = 0; at + kWindowFrames <= mono.size(); at += kWindowFrames)
        windows.push_back(Measure(mono.data() + at, kWindowFrames));

    for (const Stretch& stretch : Split(windows)) {
        const double start = static_cast<double>(stretch.begin) * kWindowSeconds;
        const double end = static_cast<double>(stretch.end) * kWindowSeconds;
        if (!stretch.sound) {
            std::printf("silence %.2f %.2f\n", start, end);
            continue;
        }
        const double first = EdgePitch(windows, stretch, true);
        const double last = EdgePitch(windows, stretch, false);
        const double median = Median(Pitches(windows, stretch.begin, stretch.end));
        std::printf("sound %.2f %.2f %.0f %.0f %.0f\n", start, end, first, last, median);
    }
    return 0;
}
