// How much a play keeps queued on the audio server, and when it comes back to top it up: three
// seconds, topped up by at most two at once, and again when one second is left. The test is the
// worker: it plays a file and pumps it once. This program's pa_stream_get_latency stands before
// libpulse's and, while told to, answers for the server how much it holds; its
// pa_stream_write_ext_free notes the size of each write and passes it on.
#include "device_test_support.h"
#include "outputpool.h"
#include "playbacksession.h"
#include "pulse_server_support.h"
#include "pulseoutput.h"

#include <gtest/gtest.h>

#include <pulse/stream.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::atomic<bool> g_answering{false};
std::atomic<pa_usec_t> g_answer{0}; // what the server holds, as the answer says
std::atomic<bool> g_behind{false};  // it is that far past what was written, and holds nothing

std::mutex g_writesLock;
std::vector<std::int64_t> g_writes; // frames of each write, guarded by g_writesLock

std::vector<std::int64_t> TakeWrites() {
    const std::lock_guard guard(g_writesLock);
    return std::exchange(g_writes, {});
}

template <typename Function> Function Libpulse(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int pa_stream_get_latency(pa_stream* stream, pa_usec_t* latency, int* negative) {
    using Latency = int (*)(pa_stream*, pa_usec_t*, int*);
    static const auto libpulseLatency = Libpulse<Latency>("pa_stream_get_latency");
    const int result = libpulseLatency(stream, latency, negative);
    if (!g_answering)
        return result;
    *latency = g_answer;
    *negative = g_behind ? 1 : 0;
    return 0;
}

extern "C" int pa_stream_write_ext_free(pa_stream* stream, const void* data, size_t bytes,
                                        pa_free_cb_t freeSamples, void* freeData, int64_t offset,
                                        pa_seek_mode_t seek) {
    using Write =
        int (*)(pa_stream*, const void*, size_t, pa_free_cb_t, void*, int64_t, pa_seek_mode_t);
    static const auto libpulseWrite = Libpulse<Write>("pa_stream_write_ext_free");
    {
        const std::lock_guard guard(g_writesLock);
        g_writes.push_back(static_cast<std::int64_t>(bytes / 4)); // 16-bit stereo
    }
    return libpulseWrite(stream, data, bytes, freeSamples, freeData, offset, seek);
}

namespace {

constexpr std::int64_t kBlock = 4608; // the frames of one read of the decoder, at most

// What the file's reader thread has read so far, in bytes: a pump decodes only what is at hand,
// so the test waits until the whole file is.
std::int64_t ReadByTheFileReader() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != "lumbra-read")
            continue;
        std::ifstream io(task.path() / "io");
        for (std::string line; std::getline(io, line);) {
            if (line.starts_with("rchar:"))
                return std::stoll(line.substr(6));
        }
    }
    return 0;
}

struct TopUpCase {
    const char* name;
    pa_usec_t held;            // what the server says it holds as the play starts
    bool behind;               // or that it has read that far past what was written
    std::int64_t heldFrames;   // what it holds in frames at 44.1 kHz
    std::int64_t fewest, most; // frames the first pump writes
};

void PrintTo(const TopUpCase& c, std::ostream* out) {
    *out << c.name;
}

class PulseTopUp : public testing::TestWithParam<TopUpCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        TakeWrites();
    }

    void TearDown() override { g_answering = false; }

    PulseServer m_server;
};

TEST_P(PulseTopUp, ThePumpFillsTheServerToThreeSecondsAndComesBackWhenOneIsLeft) {
    const TopUpCase& c = GetParam();
    std::string error;
    PulseBackend backend(AudioEvents{}, &error);
    ASSERT_TRUE(backend.Connected()) << error;
    OutputPool pool(backend, std::chrono::seconds(5));
    PlaybackSession session(pool);
    const std::string path = FixturePath("rising.mp3"); // six seconds at 44.1 kHz, stereo
    ASSERT_EQ(session.Open(path), 0);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    ASSERT_TRUE(WaitUntil([&] { return ReadByTheFileReader() >= size; }));
    g_answer = c.held;
    g_behind = c.behind;
    g_answering = true;
    ASSERT_EQ(session.Play(1), 0);
    // The play's first block, when the server holds nothing: it starts the sound.
    const std::vector<std::int64_t> played = TakeWrites();
    EXPECT_EQ(played.size(), c.heldFrames == 0 ? 1U : 0U);

    const PlaybackSession::PumpResult pumped = session.Pump();
    g_answering = false;
    ASSERT_EQ(pumped.status, PlaybackSession::PumpStatus::Playing);
    const std::vector<std::int64_t> writes = TakeWrites();
    ASSERT_LE(writes.size(), 1U) << "a pump writes once";
    const std::int64_t written = writes.empty() ? 0 : writes.front();
    EXPECT_GE(written, c.fewest);
    EXPECT_LE(written, c.most);
    // It comes back when one second is left of what it counts queued then, to the millisecond
    // before: with three seconds held, in two.
    EXPECT_EQ(pumped.nextPump,
              std::chrono::milliseconds((c.heldFrames + written - 44100) * 1000 / 44100))
        << written << " frames written";
}

INSTANTIATE_TEST_SUITE_P(
    Held, PulseTopUp,
    testing::Values(
        // Nothing held: two seconds at once, and less than a block more.
        TopUpCase{"Nothing", 0, false, 0, 88200, 88200 + kBlock - 1},
        // Behind what was written, by half a second: as nothing.
        TopUpCase{"Behind", 500000, true, 0, 88200, 88200 + kBlock - 1},
        // Less than three seconds by a millisecond: a block, as what is missing is written.
        TopUpCase{"BelowThreeSeconds", 2999000, false, 132255, 1, kBlock},
        // Three seconds, or more: nothing, and back once two seconds (or more) have played.
        TopUpCase{"ThreeSeconds", 3000000, false, 132300, 0, 0},
        TopUpCase{"AboveThreeSeconds", 3001000, false, 132344, 0, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
