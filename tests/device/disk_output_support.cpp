/*
 * Records what the device plays through SDL's disk driver and measures the result. PlayToDisk
 * plays one fixture and reads back the raw 16-bit samples once the device is destroyed. Hear
 * reduces one channel of such samples to a duration and a frequency, and AfterLastSilence cuts out
 * the last sound so that Hear can measure it alone. The two share one loudness threshold, so they
 * agree on what counts as sound.
 */
#include "disk_output_support.h"

#include "device_test_support.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

DiskPlay PlayToDisk(const std::string& fixture, double volume) {
    DiskPlay result;
    QTemporaryDir dir;
    if (!dir.isValid())
        return result;
    const QString output = dir.filePath(QStringLiteral("out.raw"));
    {
        // Declared before the device, so both variables are in place when it opens its output and
        // outlive it.
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        Mpg123MediaDevice device;
        if (volume != 1.0)
            device.SetVolume(volume);
        if (device.SendString(QuotedOpen(FixturePath(fixture)), nullptr, 0, nullptr) != 0)
            return result;
        NoticeRecorder window;
        if (device.SendString("play mp_dev notify", nullptr, 0, &window) != 0 ||
            !window.WaitForNotices(1))
            return result;
        // Lets a surplus notice arrive before the count: two codes leave played false.
        DrainEvents();
        result.codes = window.Codes();
        result.played = result.codes.size() == 1;
    } // the device is gone: SDL has closed the file
    QFile raw(output);
    // A fresh result, so that played is not reported true without samples.
    if (!raw.open(QIODevice::ReadOnly))
        return DiskPlay{};
    const QByteArray bytes = raw.readAll();
    // The division drops an odd last byte: 7 bytes give 3 samples, and 6 bytes are copied.
    result.samples.resize(static_cast<std::size_t>(bytes.size()) / sizeof(std::int16_t));
    std::memcpy(result.samples.data(), bytes.constData(),
                result.samples.size() * sizeof(std::int16_t));
    return result;
}

HeardTone Hear(const std::vector<std::int16_t>& samples, int channels, int channel, int rate) {
    // A tenth of full scale: well below the fixtures' tones, well above the encoder's noise.
    constexpr int kAudible = 3277;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const auto at = [&](std::size_t frame) {
        return samples[frame * static_cast<std::size_t>(channels) +
                       static_cast<std::size_t>(channel)];
    };
    // Stands for "nothing audible yet"; a silent channel keeps it and yields zeros below.
    std::size_t first = frames;
    std::size_t last = 0;
    std::size_t firstRise = 0;
    std::size_t lastRise = 0;
    int rises = 0;
    bool low = false; // the wave was last seen below -kAudible
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const int sample = at(frame);
        if (std::abs(sample) <= kAudible)
            continue;
        if (first == frames)
            first = frame;
        last = frame;
        if (sample < 0) {
            low = true;
        } else if (low) { // one rise through zero per cycle, seen at the same phase each time
            low = false;
            if (rises++ == 0)
                firstRise = frame;
            lastRise = frame;
        }
    }
    HeardTone heard;
    if (first >= last)
        return heard;
    heard.seconds = static_cast<double>(last - first) / rate;
    // Counts whole cycles between the first and last rise: rises at frames 100, 180 and 260 at
    // 44100 Hz give 2 * 44100 / 160, about 551 Hz.
    if (rises >= 2)
        heard.frequency = (rises - 1) * static_cast<double>(rate) / (lastRise - firstRise);
    return heard;
}

std::vector<std::int16_t> AfterLastSilence(const std::vector<std::int16_t>& samples, int channels,
                                           int rate, int silenceMs) {
    constexpr int kAudible = 3277; // as Hear
    const auto width = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / width;
    const auto audible = [&](std::size_t frame) {
        for (std::size_t c = 0; c < width; ++c)
            if (std::abs(samples[frame * width + c]) > kAudible)
                return true;
        return false;
    };
    const auto silence =
        static_cast<std::size_t>(rate) * static_cast<std::size_t>(silenceMs) / 1000;
    // Trailing quiet is dropped first, or it would itself be taken for the last silence.
    std::size_t end = frames;
    while (end > 0 && !audible(end - 1))
        --end;
    // Back from the last sound to the first frame after a long enough quiet stretch.
    std::size_t start = end;
    std::size_t quiet = 0;
    while (start > 0 && quiet < silence) {
        --start;
        quiet = audible(start) ? 0 : quiet + 1;
    }
    // The loop stops where the quiet stretch is just long enough, so step forward over it. With
    // 441 frames asked for and sound from frame 1000, it stops at 559 and returns to 1000. Without
    // such a stretch, start stays 0.
    if (quiet >= silence)
        start += quiet;
    return {samples.begin() + static_cast<std::ptrdiff_t>(start * width),
            samples.begin() + static_cast<std::ptrdiff_t>(end * width)};
}
