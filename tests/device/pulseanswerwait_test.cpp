// How long the output on the audio server waits for an answer of the server: a second. A
// server that stops answering (stopped with SIGSTOP) fails the open of a stream or a question
// about what is queued once that second is up, and not much later, so that a command of the
// device fails by itself within its own bound; a server that is only slow is waited for. The
// windows are wide for a busy machine: the wait can only end late, never early.
#include "device_test_support.h"
#include "pulse_server_support.h"
#include "pulseoutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::atomic<std::int64_t> g_clockMicroseconds{0};

// The outputs' clock, which moves only when the test moves it.
PulseBackend::Clock::time_point TestClock() {
    return PulseBackend::Clock::time_point(std::chrono::microseconds(g_clockMicroseconds.load()));
}

class PulseAnswerWait : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        g_clockMicroseconds = 1000000000;
        m_backend = std::make_unique<PulseBackend>(AudioEvents{}, &error, TestClock);
        ASSERT_TRUE(m_backend->Connected()) << error;
    }

    void TearDown() override {
        m_server.Thaw();
        m_backend.reset();
    }

    // An output that has had its answer and holds a second of silence, its stream corked.
    std::unique_ptr<AudioOutput> HeldOutput() {
        std::string error;
        std::unique_ptr<AudioOutput> output = m_backend->Open(44100, 2, &error);
        EXPECT_TRUE(output) << error;
        if (!output)
            return output;
        EXPECT_EQ(output->QueuedFrames(), 0);
        const std::vector<std::int16_t> silence(2 * 44100, 0);
        EXPECT_TRUE(output->Queue(silence.data(), 44100));
        return output;
    }

    // The answer held is thirty seconds old: the next count asks the server.
    static void AgeTheAnswer() { g_clockMicroseconds += 30000000; }

    // The server stops now and goes on after a fifth of a second, on a thread of its own.
    std::thread StallBriefly() {
        m_server.Freeze();
        return std::thread([this] {
            std::this_thread::sleep_for(200ms);
            m_server.Thaw();
        });
    }

    PulseServer m_server;
    std::unique_ptr<PulseBackend> m_backend;
};

TEST_F(PulseAnswerWait, AStoppedServerFailsTheOpenOfAStreamAfterASecond) {
    m_server.Freeze();
    std::string error;
    const auto from = Clock::now();
    const std::unique_ptr<AudioOutput> output = m_backend->Open(44100, 2, &error);
    const auto took = Clock::now() - from;
    EXPECT_FALSE(output);
    EXPECT_EQ(error, "the audio server did not answer");
    EXPECT_GE(took, 1000ms);
    EXPECT_LT(took, 4000ms);
}

// The question goes unanswered: the output is lost, and what it counted is what it says is left
// (the play goes on from there on another). The context is dropped: the next open connects
// anew, and waits as long for a server that still does not answer.
TEST_F(PulseAnswerWait, AStoppedServerLosesTheOutputThatAsksAfterASecond) {
    const std::unique_ptr<AudioOutput> output = HeldOutput();
    ASSERT_TRUE(output);
    m_server.Freeze();
    AgeTheAnswer();
    auto from = Clock::now();
    EXPECT_EQ(output->QueuedFrames(), 44100);
    auto took = Clock::now() - from;
    EXPECT_TRUE(output->Lost());
    EXPECT_GE(took, 1000ms);
    EXPECT_LT(took, 4000ms);

    std::string error;
    from = Clock::now();
    EXPECT_FALSE(m_backend->Open(44100, 2, &error));
    took = Clock::now() - from;
    EXPECT_EQ(error, "the audio server did not answer");
    EXPECT_GE(took, 1000ms);
    EXPECT_LT(took, 4000ms);
}

TEST_F(PulseAnswerWait, AServerThatStallsAFifthOfASecondIsWaitedFor) {
    std::thread thaw = StallBriefly();
    std::string error;
    const std::unique_ptr<AudioOutput> output = m_backend->Open(44100, 2, &error);
    thaw.join();
    ASSERT_TRUE(output) << error;

    const std::unique_ptr<AudioOutput> held = HeldOutput();
    ASSERT_TRUE(held);
    AgeTheAnswer();
    thaw = StallBriefly();
    const std::int64_t queued = held->QueuedFrames();
    thaw.join();
    EXPECT_FALSE(held->Lost());
    EXPECT_NEAR(static_cast<double>(queued), 44100.0, 1.0); // the server's answer is in µs
}

} // namespace
