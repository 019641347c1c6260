// Position and seeking: a seek lands on the very sample a decode from the start has there, keeps
// the play or the pause, and one past the end ends the play. SDL's disk driver records what
// was played; libmpg123 decoding the whole file from its start is the reference.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "recording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The whole file decoded from its start, gapless, as signed 16-bit at its own format.
struct Reference {
    std::vector<std::int16_t> samples;
    int rate = 0;
    int channels = 0;

    std::int64_t Frames() const {
        return channels == 0 ? 0 : static_cast<std::int64_t>(samples.size()) / channels;
    }
};

Reference DecodeWhole(const std::string& path) {
    Reference reference;
    static const int initialised = mpg123_init();
    if (initialised != MPG123_OK)
        return reference;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return reference;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
        reference.rate = static_cast<int>(rate);
        reference.channels = channels;
        std::vector<std::int16_t> block(8192);
        while (true) {
            std::size_t bytes = 0;
            const int status = mpg123_read(handle, reinterpret_cast<unsigned char*>(block.data()),
                                           block.size() * sizeof(std::int16_t), &bytes);
            reference.samples.insert(reference.samples.end(), block.begin(),
                                     block.begin() + static_cast<long>(bytes / 2));
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
                break;
        }
    }
    mpg123_delete(handle);
    return reference;
}

// Frame f of both is compared channel by channel; a difference up to tolerance counts as equal.
class Matcher {
public:
    Matcher(const Recording& recording, const Reference& reference, int tolerance)
        : m_recording(recording), m_reference(reference), m_tolerance(tolerance) {}

    // The first frame from `from` on that is not silence (exact zeros on every channel);
    // Frames() when there is none.
    static std::int64_t SkipSilence(const std::vector<std::int16_t>& samples, int channels,
                                    std::int64_t from) {
        const auto frames = static_cast<std::int64_t>(samples.size()) / channels;
        for (std::int64_t frame = from; frame < frames; ++frame) {
            for (int c = 0; c < channels; ++c) {
                if (samples[static_cast<std::size_t>(frame * channels + c)] != 0)
                    return frame;
            }
        }
        return frames;
    }
    std::int64_t SkipRecordingSilence(std::int64_t from) const {
        return SkipSilence(m_recording.samples, m_recording.channels, from);
    }

    // How many frames in a row from `at` in the recording equal the reference's from `from`,
    // once the silence before each is skipped; at and from are moved past that silence.
    std::int64_t EqualRun(std::int64_t& at, std::int64_t& from) const {
        at = SkipRecordingSilence(at);
        from = SkipSilence(m_reference.samples, m_reference.channels, from);
        const int channels = m_reference.channels;
        std::int64_t run = 0;
        while (at + run < m_recording.Frames() && from + run < m_reference.Frames()) {
            for (int c = 0; c < channels; ++c) {
                const auto heard =
                    m_recording.samples[static_cast<std::size_t>((at + run) * channels + c)];
                const auto decoded =
                    m_reference.samples[static_cast<std::size_t>((from + run) * channels + c)];
                if (std::abs(heard - decoded) > m_tolerance)
                    return run;
            }
            ++run;
        }
        return run;
    }

private:
    const Recording& m_recording;
    const Reference& m_reference;
    int m_tolerance;
};

std::int64_t StatusMs(Mpg123MediaDevice& device, const char* command) {
    std::string reply;
    if (device.SendString(command, &reply, 64, nullptr) != 0 || reply.empty())
        return -1;
    return std::stoll(reply);
}

// One device recording to a file of its own through SDL's disk driver.
class DiskTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Output() const { return m_dir.filePath(QStringLiteral("out.raw")); }
    QByteArray OutputName() const { return QFile::encodeName(Output()); }

    QTemporaryDir m_dir;
};

struct SeekFile {
    const char* name;
    const char* file;
    int tolerance; // how far a sample after a seek may differ from the reference's
};

void PrintTo(const SeekFile& file, std::ostream* out) {
    *out << file.file;
}

// libmpg123 decodes MPEG-1 files after a seek to the very samples of a decode from the start.
// In MPEG-2.5 its synthesis filter can start in another phase than it has there, which moves
// a few samples in a thousand by one step of the sixteen bits; nothing else may differ.
const SeekFile kSeekFiles[] = {
    {"ConstantRate", "seek_cbr.mp3", 0},
    {"VariableRateWithIndex", "seek_vbr.mp3", 0},
    {"VariableRateWithoutIndex", "seek_vbr_noindex.mp3", 0},
    {"Mpeg25At8kMono", "seek_8k_mono.mp3", 1},
};

class DeviceSeekExact : public DiskTest, public testing::WithParamInterface<SeekFile> {};

// Before the first play: the position reads back as the seek's, the length as the file's
// decoded length, and the play sounds exactly the rest of the file from that sample.
TEST_P(DeviceSeekExact, PlaysTheReferenceFromTheSampleAtTheSeek) {
    const Reference reference = DecodeWhole(FixturePath(GetParam().file));
    ASSERT_GT(reference.Frames(), 3 * reference.rate);
    const std::int64_t lengthMs = (reference.Frames() * 1000 + reference.rate / 2) / reference.rate;
    for (const std::int64_t seekMs : {std::int64_t{2345}, std::int64_t{7}}) {
        {
            ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
            ScopedEnvironment file("SDL_DISKAUDIOFILE", OutputName());
            Mpg123MediaDevice device;
            ASSERT_EQ(
                device.SendString(QuotedOpen(FixturePath(GetParam().file)), nullptr, 0, nullptr),
                0);
            EXPECT_EQ(StatusMs(device, "status mp_dev length"), lengthMs);
            ASSERT_EQ(
                device.SendString("seek mp_dev to " + std::to_string(seekMs), nullptr, 0, nullptr),
                0);
            EXPECT_EQ(PositionMs(device), seekMs);
            EXPECT_FALSE(DeviceTestAccess::IsPlaying(device, "mp_dev"));
            NoticeRecorder window;
            ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
            ASSERT_TRUE(window.WaitForNotices(1));
            EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
            EXPECT_EQ(StatusMs(device, "status mp_dev length"), lengthMs);
        }
        const Recording recording = Recording::Read(Output(), reference.channels, reference.rate);
        const Matcher matcher(recording, reference, GetParam().tolerance);
        std::int64_t at = 0;
        std::int64_t from = seekMs * reference.rate / 1000;
        const std::int64_t run = matcher.EqualRun(at, from);
        EXPECT_EQ(run, reference.Frames() - from) << "at " << seekMs << " ms";
        EXPECT_EQ(matcher.SkipRecordingSilence(at + run), recording.Frames()) << seekMs;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DeviceSeekExact, testing::ValuesIn(kSeekFiles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct SeekWhile {
    const char* name;
    const char* file;
    bool paused; // stopped before the seek, played again after it
};

void PrintTo(const SeekWhile& seek, std::ostream* out) {
    *out << seek.file << (seek.paused ? " paused" : " playing");
}

class DeviceSeekDuringPlay : public DiskTest, public testing::WithParamInterface<SeekWhile> {};

// The start of the file up to the seek, then exactly its rest from the sample at the seek:
// nothing of the old position after it. A paused file stays paused at the new position.
TEST_P(DeviceSeekDuringPlay, GoesOnFromTheNewPointOnly) {
    const SeekWhile& c = GetParam();
    const Reference reference = DecodeWhole(FixturePath(c.file));
    ASSERT_GT(reference.Frames(), 3 * reference.rate);
    constexpr std::int64_t kSeekMs = 3000;
    std::int64_t positionAtSeek = 0;
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", OutputName());
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath(c.file)), nullptr, 0, nullptr), 0);
        NoticeRecorder window;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) >= 1000; }));
        if (c.paused) {
            ASSERT_EQ(device.SendString("stop mp_dev", nullptr, 0, nullptr), 0);
            ASSERT_TRUE(window.WaitForNotices(1));
        }
        positionAtSeek = PositionMs(device);
        ASSERT_EQ(device.SendString("seek mp_dev to 3000", nullptr, 0, nullptr), 0);
        if (c.paused) {
            DrainEvents();
            EXPECT_FALSE(DeviceTestAccess::IsPlaying(device, "mp_dev"));
            EXPECT_EQ(PositionMs(device), kSeekMs);
            EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kAborted});
            ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        } else {
            EXPECT_TRUE(DeviceTestAccess::IsPlaying(device, "mp_dev"));
            EXPECT_GE(PositionMs(device), kSeekMs);
        }
        ASSERT_TRUE(window.WaitForNotices(c.paused ? 2 : 1));
        DrainEvents();
        EXPECT_FALSE(DeviceTestAccess::IsPlaying(device, "mp_dev"));
        EXPECT_EQ(window.Codes().back(), mcinotify::kSuccessful);
        EXPECT_EQ(window.Codes().size(), c.paused ? 2U : 1U);
    }
    const Recording recording = Recording::Read(Output(), reference.channels, reference.rate);
    const Matcher matcher(recording, reference, 0);
    std::int64_t at = 0;
    std::int64_t from = 0;
    const std::int64_t before = matcher.EqualRun(at, from);
    // What was heard before the seek: at least what the position said (to its millisecond),
    // and not the rest.
    EXPECT_GE(from + before, (positionAtSeek - 1) * reference.rate / 1000);
    EXPECT_LT(from + before, kSeekMs * reference.rate / 1000);
    at += before;
    from = kSeekMs * reference.rate / 1000;
    const std::int64_t after = matcher.EqualRun(at, from);
    EXPECT_EQ(after, reference.Frames() - from);
    EXPECT_EQ(matcher.SkipRecordingSilence(at + after), recording.Frames());
}

INSTANTIATE_TEST_SUITE_P(
    States, DeviceSeekDuringPlay,
    testing::Values(SeekWhile{"PlayingConstantRate", "seek_cbr.mp3", false},
                    SeekWhile{"PlayingWithoutIndex", "seek_vbr_noindex.mp3", false},
                    SeekWhile{"PausedConstantRate", "seek_cbr.mp3", true},
                    SeekWhile{"PausedWithoutIndex", "seek_vbr_noindex.mp3", true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Past the end: a play ends as at the end of the file, with its end notice; a paused file
// stands at its end, and its next play ends at once. Nothing more of the file is heard.
TEST_F(DiskTest, ASeekPastTheEndEndsThePlay) {
    const Reference reference = DecodeWhole(FixturePath("seek_cbr.mp3"));
    ASSERT_GT(reference.Frames(), 0);
    const std::int64_t lengthMs = (reference.Frames() * 1000 + reference.rate / 2) / reference.rate;
    for (const bool paused : {false, true}) {
        std::int64_t positionAtSeek = 0;
        {
            ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
            ScopedEnvironment file("SDL_DISKAUDIOFILE", OutputName());
            Mpg123MediaDevice device;
            ASSERT_EQ(
                device.SendString(QuotedOpen(FixturePath("seek_cbr.mp3")), nullptr, 0, nullptr), 0);
            NoticeRecorder window;
            ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
            ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) >= 500; }));
            if (paused) {
                ASSERT_EQ(device.SendString("stop mp_dev", nullptr, 0, nullptr), 0);
                ASSERT_TRUE(window.WaitForNotices(1));
            }
            positionAtSeek = PositionMs(device);
            ASSERT_EQ(device.SendString("seek mp_dev to 100000", nullptr, 0, nullptr), 0);
            if (paused) {
                DrainEvents();
                EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kAborted});
                EXPECT_EQ(PositionMs(device), lengthMs);
                ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
                ASSERT_TRUE(window.WaitForNotices(2));
                EXPECT_EQ(window.Codes(),
                          (std::vector<int>{mcinotify::kAborted, mcinotify::kSuccessful}));
            } else {
                ASSERT_TRUE(window.WaitForNotices(1));
                EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
                EXPECT_EQ(PositionMs(device), lengthMs);
            }
            EXPECT_FALSE(DeviceTestAccess::IsPlaying(device, "mp_dev"));
        }
        const Recording recording = Recording::Read(Output(), reference.channels, reference.rate);
        const Matcher matcher(recording, reference, 0);
        std::int64_t at = 0;
        std::int64_t from = 0;
        const std::int64_t before = matcher.EqualRun(at, from);
        EXPECT_GE(from + before, (positionAtSeek - 1) * reference.rate / 1000) << paused;
        EXPECT_LT(from + before, reference.Frames() / 2) << paused;
        EXPECT_EQ(matcher.SkipRecordingSilence(at + before), recording.Frames()) << paused;
    }
}

// At the edge of the end, before the first play: a millisecond before it plays that millisecond
// of the file's end; at the end, or a millisecond past it, the file stands at its end and its
// play ends at once with nothing heard.
TEST_F(DiskTest, ASeekToTheEndOrOneMillisecondEitherSide) {
    const Reference reference = DecodeWhole(FixturePath("seek_cbr.mp3"));
    ASSERT_EQ(reference.rate, 44100);
    ASSERT_EQ(reference.Frames(), 176400); // four seconds
    struct Case {
        std::int64_t seekMs;
        std::int64_t positionMs; // read back
        std::int64_t heardFrames;
    };
    for (const Case c : {Case{3999, 3999, 45}, Case{4000, 4000, 0}, Case{4001, 4000, 0}}) {
        SCOPED_TRACE(c.seekMs);
        {
            ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
            ScopedEnvironment file("SDL_DISKAUDIOFILE", OutputName());
            Mpg123MediaDevice device;
            ASSERT_EQ(
                device.SendString(QuotedOpen(FixturePath("seek_cbr.mp3")), nullptr, 0, nullptr), 0);
            ASSERT_EQ(device.SendString("seek mp_dev to " + std::to_string(c.seekMs), nullptr, 0,
                                        nullptr),
                      0);
            EXPECT_EQ(PositionMs(device), c.positionMs);
            NoticeRecorder window;
            ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
            ASSERT_TRUE(window.WaitForNotices(1));
            EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
            EXPECT_EQ(PositionMs(device), 4000);
        }
        const Recording recording = Recording::Read(Output(), reference.channels, reference.rate);
        const Matcher matcher(recording, reference, 0);
        std::int64_t at = 0;
        std::int64_t from = reference.Frames() - c.heardFrames;
        const std::int64_t run = matcher.EqualRun(at, from);
        EXPECT_EQ(run, c.heardFrames);
        EXPECT_EQ(matcher.SkipRecordingSilence(at + run), recording.Frames());
    }
}

// After the end, while its last samples still sound: a seek puts the ended file at the new
// point, and the next play sounds from there.
TEST_F(DiskTest, ASeekAfterTheEndPlaysFromThereNext) {
    const Reference reference = DecodeWhole(FixturePath("seek_cbr.mp3"));
    ASSERT_GT(reference.Frames(), 0);
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", OutputName());
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("seek_cbr.mp3")), nullptr, 0, nullptr),
                  0);
        NoticeRecorder window;
        ASSERT_EQ(device.SendString("seek mp_dev to 3000", nullptr, 0, nullptr), 0);
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        ASSERT_TRUE(window.WaitForNotices(1));
        ASSERT_EQ(device.SendString("seek mp_dev to 2000", nullptr, 0, nullptr), 0);
        EXPECT_EQ(PositionMs(device), 2000);
        EXPECT_FALSE(DeviceTestAccess::IsPlaying(device, "mp_dev"));
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        ASSERT_TRUE(window.WaitForNotices(2));
        EXPECT_EQ(window.Codes(),
                  (std::vector<int>{mcinotify::kSuccessful, mcinotify::kSuccessful}));
    }
    const Recording recording = Recording::Read(Output(), reference.channels, reference.rate);
    const Matcher matcher(recording, reference, 0);
    std::int64_t at = 0;
    std::int64_t from = 3000 * reference.rate / 1000;
    const std::int64_t first = matcher.EqualRun(at, from);
    EXPECT_EQ(first, reference.Frames() - from);
    at += first;
    from = 2000 * reference.rate / 1000;
    const std::int64_t second = matcher.EqualRun(at, from);
    EXPECT_EQ(second, reference.Frames() - from);
    EXPECT_EQ(matcher.SkipRecordingSilence(at + second), recording.Frames());
}

// The position is what has been heard: it rises while the file plays, and at a pause the
// recording holds that much of the file, plus at most what the output had taken.
TEST_F(DiskTest, ThePositionIsWhatHasBeenHeard) {
    const Reference reference = DecodeWhole(FixturePath("seek_cbr.mp3"));
    ASSERT_GT(reference.Frames(), 0);
    // SDL's device buffer, a fortieth of a second, is all the disk driver holds.
    const std::int64_t outputLatency = reference.rate / 40;
    std::int64_t pausedMs = 0;
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", OutputName());
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("seek_cbr.mp3")), nullptr, 0, nullptr),
                  0);
        EXPECT_EQ(PositionMs(device), 0);
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, nullptr), 0);
        std::vector<std::int64_t> seen{0};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > seen.back() + 200; }));
            seen.push_back(PositionMs(device));
        }
        ASSERT_EQ(device.SendString("stop mp_dev", nullptr, 0, nullptr), 0);
        pausedMs = PositionMs(device);
        EXPECT_GE(pausedMs, seen.back());
        DrainEvents();
        EXPECT_EQ(PositionMs(device), pausedMs);
    }
    const Recording recording = Recording::Read(Output(), reference.channels, reference.rate);
    const Matcher matcher(recording, reference, 0);
    std::int64_t at = 0;
    std::int64_t from = 0;
    const std::int64_t run = matcher.EqualRun(at, from);
    const std::int64_t heard = from + run; // the reference's frames up to the pause
    const std::int64_t paused = pausedMs * reference.rate / 1000;
    EXPECT_GE(heard, paused - reference.rate / 1000);
    EXPECT_LE(heard, paused + outputLatency);
    EXPECT_EQ(matcher.SkipRecordingSilence(at + run), recording.Frames());
}

TEST(DeviceSeek, CommandsOnAnAliasThatIsNotOpenAreRefused) {
    Mpg123MediaDevice device;
    std::string reply = "stale";
    EXPECT_EQ(device.SendString("status mp_dev position", &reply, 64, nullptr),
              mcierror::kInvalidDeviceName);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(device.SendString("seek mp_dev to 10", nullptr, 0, nullptr),
              mcierror::kInvalidDeviceName);
    ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("seek_cbr.mp3")), nullptr, 0, nullptr), 0);
    EXPECT_EQ(device.SendString("status other length", &reply, 64, nullptr),
              mcierror::kInvalidDeviceName);
    EXPECT_EQ(device.SendString("seek mp_dev to x", nullptr, 0, nullptr), mcierror::kBadInteger);
    // The reply must fit with its terminating zero: "4000" needs five.
    EXPECT_EQ(device.SendString("status mp_dev length", &reply, 4, nullptr),
              mcierror::kParamOverflow);
    EXPECT_EQ(device.SendString("status mp_dev length", &reply, 5, nullptr), 0);
    EXPECT_EQ(reply, "4000");
}

} // namespace
