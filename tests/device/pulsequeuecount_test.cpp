// When the output on the audio server asks the server how much is queued, and when it counts
// that itself from the server's last answer, the frames written since and the time gone by. It
// asks again once half a second or less is left, and once the answer is thirty seconds old.
// This program's pa_stream_update_timing_info stands before libpulse's and counts each
// question; the output's clock is the test's own, which moves only when the test moves it.
#include "device_test_support.h"
#include "pulse_server_support.h"
#include "pulseoutput.h"

#include <gtest/gtest.h>

#include <pulse/stream.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::atomic<int> g_asks{0};
std::atomic<std::int64_t> g_clockMicroseconds{0};

PulseBackend::Clock::time_point TestClock() {
    return PulseBackend::Clock::time_point(std::chrono::microseconds(g_clockMicroseconds.load()));
}

void MoveTheClock(std::chrono::microseconds by) {
    g_clockMicroseconds += by.count();
}

} // namespace

extern "C" pa_operation*
pa_stream_update_timing_info(pa_stream* stream, pa_stream_success_cb_t callback, void* userdata) {
    using Update = pa_operation* (*)(pa_stream*, pa_stream_success_cb_t, void*);
    static const auto libpulseUpdate =
        reinterpret_cast<Update>(dlsym(RTLD_NEXT, "pa_stream_update_timing_info"));
    ++g_asks;
    return libpulseUpdate(stream, callback, userdata);
}

namespace {

class PulseQueueCount : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        g_clockMicroseconds = 1000000000; // any time: only what passes counts
        m_backend = std::make_unique<PulseBackend>(AudioEvents{}, &error, TestClock);
        ASSERT_TRUE(m_backend->Connected()) << error;
    }

    void TearDown() override { m_backend.reset(); }

    // A new output, held (its stream corked), that has asked once: the server said nothing is
    // queued, at the test's clock's time now.
    std::unique_ptr<AudioOutput> AnsweredOutput(int rate) {
        std::string error;
        std::unique_ptr<AudioOutput> output = m_backend->Open(rate, 2, &error);
        EXPECT_TRUE(output) << error;
        if (!output)
            return output;
        const int before = g_asks;
        EXPECT_EQ(output->QueuedFrames(), 0);
        EXPECT_EQ(g_asks - before, 1) << "a new output asks the server first";
        return output;
    }

    static void QueueSilence(AudioOutput& output, std::int64_t frames) {
        const std::vector<std::int16_t> silence(static_cast<std::size_t>(2 * frames), 0);
        ASSERT_TRUE(output.Queue(silence.data(), static_cast<std::size_t>(frames)));
    }

    PulseServer m_server;
    std::unique_ptr<PulseBackend> m_backend;
};

struct LeftCase {
    const char* name;
    int rate;
    bool playing;      // uncorked, and counted down by the clock, else held
    std::int64_t left; // frames the count leaves when it is asked for
    int asks;          // questions to the server that asking for it makes
};

void PrintTo(const LeftCase& c, std::ostream* out) {
    *out << c.name;
}

class PulseQueueCountLeft : public PulseQueueCount, public testing::WithParamInterface<LeftCase> {};

// Half a second or less left: the end of the play is near, and is timed from an answer.
TEST_P(PulseQueueCountLeft, TheServerIsAskedOnceHalfASecondOrLessIsLeft) {
    const LeftCase& c = GetParam();
    const std::unique_ptr<AudioOutput> output = AnsweredOutput(c.rate);
    ASSERT_TRUE(output);
    std::int64_t counted = 0; // what the count starts from, the answer after the play started
    if (c.playing) {
        QueueSilence(*output, 2 * c.rate);
        output->Resume(); // the server starts reading: the next count asks
        const int before = g_asks;
        counted = output->QueuedFrames();
        ASSERT_EQ(g_asks - before, 1);
        ASSERT_GT(counted, c.left) << "the server played more than a second and a half at once";
        // The clock moves on by the time the frames between take to play, to the microsecond.
        const std::int64_t played = counted - c.left;
        MoveTheClock(std::chrono::microseconds((played * 1000000 + c.rate - 1) / c.rate));
    } else {
        QueueSilence(*output, c.left);
        MoveTheClock(std::chrono::seconds(10)); // a held stream plays nothing meanwhile
    }
    const int before = g_asks;
    const std::int64_t queued = output->QueuedFrames();
    EXPECT_EQ(g_asks - before, c.asks);
    if (c.asks == 0) {
        EXPECT_EQ(queued, c.left);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, PulseQueueCountLeft,
                         testing::Values(LeftCase{"PlayingBelowHalfASecond", 44100, true, 22049, 1},
                                         LeftCase{"PlayingAtHalfASecond", 44100, true, 22050, 0},
                                         LeftCase{"PlayingAboveHalfASecond", 44100, true, 22051, 0},
                                         LeftCase{"HeldBelowHalfASecond", 44100, false, 22049, 1},
                                         LeftCase{"HeldAtHalfASecond", 44100, false, 22050, 0},
                                         LeftCase{"HeldAboveHalfASecond", 44100, false, 22051, 0},
                                         LeftCase{"At48kBelowHalfASecond", 48000, false, 23999, 1},
                                         LeftCase{"At48kAtHalfASecond", 48000, false, 24000, 0},
                                         LeftCase{"At48kAboveHalfASecond", 48000, false, 24001, 0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct AgeCase {
    const char* name;
    std::chrono::microseconds age; // of the server's last answer
    int asks;
};

void PrintTo(const AgeCase& c, std::ostream* out) {
    *out << c.name;
}

class PulseQueueCountAge : public PulseQueueCount, public testing::WithParamInterface<AgeCase> {};

// An answer thirty seconds old is not counted on: the server's clock and this one drift apart.
// Held, the stream plays nothing, so that only the answer's age tells.
TEST_P(PulseQueueCountAge, AnAnswerThirtySecondsOldIsAskedAgain) {
    const AgeCase& c = GetParam();
    const std::unique_ptr<AudioOutput> output = AnsweredOutput(44100);
    ASSERT_TRUE(output);
    QueueSilence(*output, 44100);
    MoveTheClock(c.age);
    const int before = g_asks;
    const std::int64_t queued = output->QueuedFrames();
    EXPECT_EQ(g_asks - before, c.asks);
    EXPECT_NEAR(static_cast<double>(queued), 44100.0, 1.0); // the server's answer is in µs
}

INSTANTIATE_TEST_SUITE_P(
    Edges, PulseQueueCountAge,
    testing::Values(AgeCase{"JustYounger", std::chrono::microseconds(29999999), 0},
                    AgeCase{"ThirtySeconds", std::chrono::microseconds(30000000), 1},
                    AgeCase{"JustOlder", std::chrono::microseconds(30000001), 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
