// The output on a real PulseAudio server: what its sink rendered, read from a pipe sink, is
// compared with the reference decode of the fixtures sample by sample.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"
#include "recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

class DevicePulse : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
    }

    // Waits until count frames that are not silent have been heard.
    std::vector<std::int16_t> WaitForHeard(std::size_t frames) {
        std::vector<std::int16_t> heard;
        WaitUntil([&] {
            heard = WithoutSilence(m_server.Recorded(), 2);
            return heard.size() >= frames * 2;
        });
        // Then a little more, to see that nothing else follows.
        m_server.WaitForRendered(kRate / 5);
        return m_server.Heard();
    }

    static void Open(Mpg123MediaDevice& device, const char* fixture) {
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath(fixture)), nullptr, 0, nullptr), 0);
    }

    // Plays first to its end and then next as the player does, to the end of both.
    static void PlayToItsEndThenTheNext(Mpg123MediaDevice& device, const char* first,
                                        const char* next) {
        Open(device, first);
        NoticeRecorder firstPlay;
        Send(device, "play mp_dev notify", &firstPlay);
        ASSERT_TRUE(firstPlay.WaitForNotices(1));
        NoticeRecorder nextPlay;
        SendTheNextTrack(device, FixturePath(next), &nextPlay);
        ASSERT_TRUE(nextPlay.WaitForNotices(1));
    }

    // Stops the play once the frames have been heard; the position the device gives then, in
    // frames (-1 when something failed).
    std::int64_t StopOnceHeard(Mpg123MediaDevice& device, std::int64_t frames = kRate / 2) {
        const auto heard = [&] {
            return static_cast<std::int64_t>(WithoutSilence(m_server.Recorded(), 2).size()) >
                   2 * frames;
        };
        if (!WaitUntil(heard))
            return -1;
        if (device.SendString("stop mp_dev", nullptr, 0, nullptr) != 0)
            return -1;
        return PositionMs(device) * kRate / 1000;
    }

    PulseServer m_server;
};

std::vector<std::int16_t> Concatenated(std::vector<std::int16_t> first,
                                       const std::vector<std::int16_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Without the exactly silent frames at either end.
std::vector<std::int16_t> Trimmed(const std::vector<std::int16_t>& samples) {
    std::size_t from = 0;
    while (from + 1 < samples.size() && samples[from] == 0 && samples[from + 1] == 0)
        from += 2;
    std::size_t to = samples.size();
    while (to >= from + 2 && samples[to - 1] == 0 && samples[to - 2] == 0)
        to -= 2;
    return {samples.begin() + static_cast<std::ptrdiff_t>(from),
            samples.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST_F(DevicePulse, TheWholeFileIsHeardFromItsFirstSample) {
    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("tone_short.mp3"), 2);
    ASSERT_FALSE(reference.empty());
    Mpg123MediaDevice device;
    Open(device, "tone_short.mp3");
    NoticeRecorder window;
    Send(device, "play mp_dev notify", &window);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    const std::vector<std::int16_t> heard = WaitForHeard(reference.size() / 2);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), reference.front());
    EXPECT_TRUE(heard == reference) << heard.size() << " samples heard of " << reference.size();
}

// While playing, the position the device gives follows what the sink renders: it is counted
// between the server's answers, which come seldom, and must neither stand still nor run ahead,
// also after a pause.
TEST_F(DevicePulse, ThePositionWhilePlayingFollowsWhatIsHeard) {
    Mpg123MediaDevice device;
    Open(device, "rising.mp3");
    std::int64_t worstBehind = 0;
    std::int64_t worstAhead = 0;
    // Reads the position until frames have been heard, keeping how far it was off.
    const auto followUntil = [&](std::int64_t frames) {
        return WaitUntil([&] {
            const std::int64_t before = m_server.HeardFrames();
            const std::int64_t position = PositionMs(device) * kRate / 1000;
            const std::int64_t after = m_server.HeardFrames();
            worstBehind = std::max(worstBehind, before - position);
            worstAhead = std::max(worstAhead, position - after);
            return before >= frames;
        });
    };
    NoticeRecorder window;
    Send(device, "play mp_dev notify", &window);
    ASSERT_TRUE(followUntil(kRate));
    Send(device, "stop mp_dev");
    const std::int64_t paused = PositionMs(device); // as a media widget asks, while paused
    ASSERT_TRUE(m_server.WaitForRendered(kRate * 3 / 2));
    EXPECT_EQ(PositionMs(device), paused);
    Send(device, "play mp_dev notify", &window);
    // Past the first top-up of the server's buffer after the resume.
    ASSERT_TRUE(followUntil(4 * kRate));
    // The sink renders in blocks of a few milliseconds and the recording is read a little after
    // them: behind by a tenth of a second, or ahead by half a second, is a count gone wrong.
    EXPECT_LE(worstBehind, kRate / 10);
    EXPECT_LE(worstAhead, kRate / 2);
}

// Where the pause comes: half a second into the two seconds of the sweep, or in its last second,
// when the file has been decoded to its end.
struct PauseCase {
    const char* name;
    std::int64_t heardFrames;
};

class DevicePulsePause : public DevicePulse, public testing::WithParamInterface<PauseCase> {};

// A pause corks the stream and a resume uncorks it: the server keeps what was written, and the
// sweep goes on at the very next sample.
TEST_P(DevicePulsePause, APauseAndAResumeSkipAndRepeatNothing) {
    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("sweep.mp3"), 2);
    Mpg123MediaDevice device;
    Open(device, "sweep.mp3");
    NoticeRecorder first;
    Send(device, "play mp_dev notify", &first);
    const std::int64_t stoppedAt = StopOnceHeard(device, GetParam().heardFrames);
    ASSERT_GE(stoppedAt, 0);
    // The sink renders silence: a twentieth of a second of nothing but zeros.
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::int16_t> recorded = m_server.Recorded();
        const std::size_t last = 2 * kRate / 20;
        return recorded.size() > last &&
               std::all_of(recorded.end() - static_cast<std::ptrdiff_t>(last), recorded.end(),
                           [](std::int16_t sample) { return sample == 0; });
    }));
    // What was heard up to the pause is what the device said was played when it stopped,
    // within 20 ms, far less than the server's buffer of almost half a second.
    EXPECT_NEAR(static_cast<double>(WithoutSilence(m_server.Recorded(), 2).size() / 2),
                static_cast<double>(stoppedAt), kRate / 50.0);
    NoticeRecorder resumed;
    Send(device, "play mp_dev notify", &resumed);
    ASSERT_TRUE(resumed.WaitForNotices(1));
    EXPECT_EQ(resumed.Codes(), std::vector<int>{mcinotify::kSuccessful});
    const std::vector<std::int16_t> heard = WaitForHeard(reference.size() / 2);
    EXPECT_TRUE(heard == reference) << heard.size() << " samples heard of " << reference.size();
}

INSTANTIATE_TEST_SUITE_P(Pauses, DevicePulsePause,
                         testing::Values(PauseCase{"HalfASecondIn", kRate / 2},
                                         PauseCase{"InTheLastSecond", kRate * 3 / 2}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Stop, close and the next track: what the server still held of the first track is dropped, and
// the next one follows from its first sample.
TEST_F(DevicePulse, AStopAndAnotherTrackDropWhatTheServerHeld) {
    const std::vector<std::int16_t> longTone = WithoutSilence(DecodeFixture("tone_long.mp3"), 2);
    const std::vector<std::int16_t> shortTone = WithoutSilence(DecodeFixture("tone_short.mp3"), 2);
    Mpg123MediaDevice device;
    Open(device, "tone_long.mp3");
    NoticeRecorder first;
    Send(device, "play mp_dev notify", &first);
    const std::int64_t stoppedAt = StopOnceHeard(device);
    ASSERT_GE(stoppedAt, 0);
    Send(device, "close mp_dev");
    ASSERT_TRUE(m_server.WaitForRendered(kRate / 2));
    const std::size_t heardOfLong = WithoutSilence(m_server.Recorded(), 2).size();
    // What was heard is what the device said was played when it stopped, within 20 ms, far less
    // than the server's buffer of almost half a second.
    EXPECT_NEAR(static_cast<double>(heardOfLong / 2), static_cast<double>(stoppedAt), kRate / 50.0);
    Open(device, "tone_short.mp3");
    NoticeRecorder second;
    Send(device, "play mp_dev notify", &second);
    ASSERT_TRUE(second.WaitForNotices(1));
    const std::vector<std::int16_t> heard = WaitForHeard(heardOfLong / 2 + shortTone.size() / 2);
    ASSERT_GE(heard.size(), heardOfLong);
    const std::vector<std::int16_t> expected = Concatenated(
        {longTone.begin(), longTone.begin() + static_cast<std::ptrdiff_t>(heardOfLong)}, shortTone);
    EXPECT_TRUE(heard == expected) << heard.size() << " samples heard of " << expected.size();
}

// The next file of the same format is written behind the tail of the one before: the two
// follow each other without a single silent frame.
TEST_F(DevicePulse, TheNextTrackOfTheSameFormatFollowsWithoutSilence) {
    const std::vector<std::int16_t> expected =
        Trimmed(Concatenated(DecodeFixture("tone_short.mp3"), DecodeFixture("tone_medium.mp3")));
    Mpg123MediaDevice device;
    PlayToItsEndThenTheNext(device, "tone_short.mp3", "tone_medium.mp3");
    WaitForHeard(WithoutSilence(expected, 2).size() / 2);
    const std::vector<std::int16_t> heard = Trimmed(m_server.Recorded());
    std::size_t differ = 0;
    while (differ < heard.size() && differ < expected.size() && heard[differ] == expected[differ])
        ++differ;
    EXPECT_TRUE(heard == expected) << heard.size() << " samples heard of " << expected.size()
                                   << ", the first difference at sample " << differ;
}

// At a new rate a new stream starts as the tail of the old one has played out.
TEST_F(DevicePulse, TheNextTrackAtAnotherRateFollowsWithinTenMilliseconds) {
    Mpg123MediaDevice device;
    PlayToItsEndThenTheNext(device, "tone_medium.mp3", "tone_48k_a.mp3");
    // One second at 44.1 kHz, then half a second at 48 kHz that the server resamples.
    ASSERT_TRUE(WaitUntil([&] {
        return WithoutSilence(m_server.Recorded(), 2).size() > 2 * (kRate + kRate / 2 - kRate / 20);
    }));
    m_server.WaitForRendered(kRate / 5);
    Recording recording;
    recording.samples = m_server.Recorded();
    const auto [from, to] = recording.AudibleSpan();
    EXPECT_LE(recording.LongestSilence(from, to), kRate / 100) << "frames of silence at the join";
    EXPECT_NEAR(static_cast<double>(to - from), 1.5 * kRate, kRate / 50.0);
    EXPECT_NEAR(recording.FrequencyAt(from, kRate / 10), 550, 15);
    EXPECT_NEAR(recording.FrequencyAt(to - kRate / 10, kRate / 10), 440, 15);
}

// The mixer shows the player's name and icon, the role music and the playing track's name.
TEST_F(DevicePulse, TheStreamCarriesThePlayerAndTheTrack) {
    const QStringList list = {QStringLiteral("list"), QStringLiteral("sink-inputs")};
    Mpg123MediaDevice device;
    for (const char* fixture : {"tone_long.mp3", "tone_medium.mp3"}) {
        Open(device, fixture);
        Send(device, "play mp_dev");
        QString listing;
        EXPECT_TRUE(WaitUntil([&] {
            listing = m_server.Pactl(list);
            return SinkInputProperty(listing, QStringLiteral("media.name")) ==
                   QString::fromUtf8(fixture);
        })) << listing.toStdString();
        EXPECT_EQ(SinkInputProperty(listing, QStringLiteral("media.role")),
                  QStringLiteral("music"));
        EXPECT_EQ(SinkInputProperty(listing, QStringLiteral("application.name")),
                  QStringLiteral("Lumbra"));
        EXPECT_EQ(SinkInputProperty(listing, QStringLiteral("application.id")),
                  QStringLiteral("io.github.lumbra.Lumbra"));
        EXPECT_EQ(SinkInputProperty(listing, QStringLiteral("application.icon_name")),
                  QStringLiteral("io.github.lumbra.Lumbra"));
        Send(device, "stop mp_dev");
        Send(device, "close mp_dev");
    }
}

// The device's volume is the stream's: set here, the server shows it; set in the mixer, the
// device is told on its own thread and reads it back; a new stream gets it too. The device's
// volume is the samples' factor, the mixer's percentage its cube root (0.125 shows as 50 %).
TEST_F(DevicePulse, TheVolumeFollowsTheMixerBothWays) {
    const QStringList list = {QStringLiteral("list"), QStringLiteral("sink-inputs")};
    Mpg123MediaDevice device;
    std::vector<double> told;
    device.SetVolumeListener([&told](double volume) { told.push_back(volume); });
    Open(device, "tone_long.mp3");
    Send(device, "play mp_dev");
    device.SetVolume(0.125);
    EXPECT_NEAR(device.Volume(), 0.125, 0.001);
    QString listing;
    EXPECT_TRUE(WaitUntil([&] {
        listing = m_server.Pactl(list);
        return SinkInputVolumePercent(listing) == 50;
    })) << listing.toStdString();
    DrainEvents();
    EXPECT_TRUE(told.empty()); // its own change is not told back

    const int index = SinkInputIndex(listing);
    ASSERT_GE(index, 0);
    m_server.Pactl(
        {QStringLiteral("set-sink-input-volume"), QString::number(index), QStringLiteral("80%")});
    ASSERT_TRUE(WaitUntil([&] { return !told.empty(); }));
    EXPECT_NEAR(told.back(), 0.512, 0.005);
    EXPECT_NEAR(device.Volume(), 0.512, 0.005);

    Send(device, "stop mp_dev");
    Send(device, "close mp_dev");
    Open(device, "tone_48k_a.mp3"); // another format: a new stream
    Send(device, "play mp_dev");
    EXPECT_TRUE(WaitUntil([&] {
        listing = m_server.Pactl(list);
        return SinkInputProperty(listing, QStringLiteral("media.name")) ==
                   QStringLiteral("tone_48k_a.mp3") &&
               SinkInputVolumePercent(listing) == 80;
    })) << listing.toStdString();
}

struct LostCase {
    const char* name;
    bool playing; // killed while playing, else while paused
    bool closed;  // the file was closed before the server went away
};

class DevicePulseLost : public DevicePulse, public testing::WithParamInterface<LostCase> {};

// The server killed and started again: the play that was going on fails as the output's
// failure; the play after it sounds on the new server. (A paused file: devicepulsepaused_test.)
TEST_P(DevicePulseLost, FailsThePlayAndTheNextPlaySoundsOnTheNewServer) {
    const LostCase& c = GetParam();
    Mpg123MediaDevice device;
    Open(device, "tone_long.mp3");
    NoticeRecorder first;
    Send(device, "play mp_dev notify", &first);
    ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > 0; }));
    if (!c.playing)
        Send(device, "stop mp_dev");
    if (c.closed)
        Send(device, "close mp_dev");
    m_server.Kill();
    std::string error;
    if (c.playing) {
        ASSERT_TRUE(first.WaitForNotices(1));
        EXPECT_EQ(first.Codes(), std::vector<int>{mcinotify::kFailure});
        EXPECT_EQ(first.Notices().front().error, mcierror::kHardware);
        ASSERT_TRUE(m_server.Start(&error)) << error;
    } else {
        ASSERT_TRUE(m_server.Start(&error)) << error;
    }
    const std::size_t before = WithoutSilence(m_server.Recorded(), 2).size();
    NoticeRecorder again;
    if (c.closed) {
        Open(device, "tone_short.mp3");
        Send(device, "play mp_dev notify", &again);
    } else {
        SendTheNextTrack(device, FixturePath("tone_short.mp3"), &again);
    }
    ASSERT_TRUE(again.WaitForNotices(1));
    EXPECT_EQ(again.Codes(), std::vector<int>{mcinotify::kSuccessful});
    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("tone_short.mp3"), 2);
    const std::vector<std::int16_t> heard = WaitForHeard(before / 2 + reference.size() / 2);
    ASSERT_GE(heard.size(), before);
    EXPECT_TRUE(std::vector<std::int16_t>(heard.begin() + static_cast<std::ptrdiff_t>(before),
                                          heard.end()) == reference);
}

INSTANTIATE_TEST_SUITE_P(States, DevicePulseLost,
                         testing::Values(LostCase{"Playing", true, false},
                                         LostCase{"Stopped", false, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The server breaks under a play: a sink removed while it plays the stream (no other sink is
// there to take it), or a server that stops answering. The play fails as the output's failure
// within the bounded waits, every command returns, no output can be had for the next file, and
// once the server is whole again the next track sounds.
TEST_F(DevicePulse, AServerThatBreaksUnderAPlayFailsItAndNothingHangs) {
    const QStringList list = {QStringLiteral("list"), QStringLiteral("sink-inputs")};
    struct Case {
        const char* label;
        std::function<bool(Mpg123MediaDevice&)> playing; // the stream is there to break
        std::function<void()> breaks;
        std::function<bool()> mends;
    };
    const Case cases[] = {
        {"sink removed",
         [&](Mpg123MediaDevice&) { return SinkInputIndex(m_server.Pactl(list)) >= 0; },
         [&] {
             m_server.Pactl({QStringLiteral("unload-module"), QStringLiteral("module-pipe-sink")});
         },
         [&] { return m_server.LoadPipeSink(); }},
        {"server frozen", [](Mpg123MediaDevice& device) { return PositionMs(device) > 0; },
         [&] { m_server.Freeze(); },
         [&] {
             m_server.Thaw();
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Mpg123MediaDevice device;
        Open(device, "tone_long.mp3");
        NoticeRecorder first;
        Send(device, "play mp_dev notify", &first);
        ASSERT_TRUE(WaitUntil([&] { return c.playing(device); }));
        c.breaks();
        ASSERT_TRUE(first.WaitForNotices(1));
        EXPECT_EQ(first.Codes(), std::vector<int>{mcinotify::kFailure});
        EXPECT_EQ(first.Notices().front().error, mcierror::kHardware);
        Send(device, "stop mp_dev");
        Send(device, "close mp_dev");
        EXPECT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
                  mcierror::kCannotLoadDriver);
        ASSERT_TRUE(c.mends());
        Open(device, "tone_medium.mp3");
        NoticeRecorder again;
        SendTheNextTrack(device, FixturePath("tone_short.mp3"), &again);
        ASSERT_TRUE(again.WaitForNotices(1));
        EXPECT_EQ(again.Codes(), std::vector<int>{mcinotify::kSuccessful});
    }
}

} // namespace
