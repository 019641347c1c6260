// What a stream of the output on the audio server asks the server for: six seconds and a
// latency of the server's own to be held (the server asks for more once three seconds can be
// written), a start as soon as ten milliseconds are there, a latency of 5 ms on PulseAudio and of
// 20 ms on PipeWire, told apart by the server's name. This program's pa_stream_connect_playback
// stands before libpulse's and notes what it is asked; its pa_context_get_server_info, while
// told to, hands the output another name for the server.
#include "device_test_support.h"
#include "pulse_server_support.h"
#include "pulseoutput.h"

#include <gtest/gtest.h>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

namespace {

std::mutex g_lock;
std::optional<pa_buffer_attr> g_asked;        // guarded by g_lock
pa_stream_flags_t g_flags{};                  // guarded by g_lock
bool g_renaming = false;                      // the output is handed another name for the server
const char* g_serverName = nullptr;           // that name, or none at all
pa_server_info_cb_t g_infoCallback = nullptr; // the output's, for the one question asked
void* g_infoData = nullptr;

template <typename Function> Function Libpulse(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void RenamedInfo(pa_context* context, const pa_server_info* info, void* /*data*/) {
    pa_server_info renamed = *info;
    renamed.server_name = g_serverName;
    g_infoCallback(context, &renamed, g_infoData);
}

} // namespace

extern "C" int pa_stream_connect_playback(pa_stream* stream, const char* device,
                                          const pa_buffer_attr* attr, pa_stream_flags_t flags,
                                          const pa_cvolume* volume, pa_stream* syncStream) {
    using Connect = int (*)(pa_stream*, const char*, const pa_buffer_attr*, pa_stream_flags_t,
                            const pa_cvolume*, pa_stream*);
    static const auto libpulseConnect = Libpulse<Connect>("pa_stream_connect_playback");
    {
        const std::lock_guard guard(g_lock);
        g_asked = attr ? std::optional<pa_buffer_attr>(*attr) : std::nullopt;
        g_flags = flags;
    }
    return libpulseConnect(stream, device, attr, flags, volume, syncStream);
}

extern "C" pa_operation* pa_context_get_server_info(pa_context* context,
                                                    pa_server_info_cb_t callback, void* data) {
    using Info = pa_operation* (*)(pa_context*, pa_server_info_cb_t, void*);
    static const auto libpulseInfo = Libpulse<Info>("pa_context_get_server_info");
    if (!g_renaming)
        return libpulseInfo(context, callback, data);
    g_infoCallback = callback;
    g_infoData = data;
    return libpulseInfo(context, RenamedInfo, nullptr);
}

namespace {

struct RequestCase {
    const char* name;
    bool renamed;           // the output is handed another name for the server than its own
    const char* serverName; // that name, or none
    int rate;
    std::uint32_t targetBytes;  // tlength
    std::uint32_t requestBytes; // minreq
    std::uint32_t startBytes;   // prebuf
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

class PulseStreamRequest : public testing::TestWithParam<RequestCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
    }

    void TearDown() override { g_renaming = false; }

    PulseServer m_server;
};

// Stereo, 16 bits: 176400 bytes a second at 44.1 kHz, 192000 at 48 kHz. The target length is
// two requests and twice the latency.
TEST_P(PulseStreamRequest, TheStreamAsksForItsBufferAndLatency) {
    const RequestCase& c = GetParam();
    g_renaming = c.renamed;
    g_serverName = c.serverName;
    std::string error;
    PulseBackend backend(AudioEvents{}, &error);
    ASSERT_TRUE(backend.Connected()) << error;
    const std::unique_ptr<AudioOutput> output = backend.Open(c.rate, 2, &error);
    ASSERT_TRUE(output) << error;
    const std::lock_guard guard(g_lock);
    ASSERT_TRUE(g_asked);
    EXPECT_EQ(g_asked->tlength, c.targetBytes);
    EXPECT_EQ(g_asked->minreq, c.requestBytes);
    EXPECT_EQ(g_asked->prebuf, c.startBytes);
    EXPECT_EQ(g_asked->maxlength, 0xffffffffU); // the server's own
    EXPECT_EQ(g_asked->fragsize, 0xffffffffU);
    EXPECT_EQ(g_flags, PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PulseStreamRequest,
    testing::Values(
        // 6.010 s, 3 s and 10 ms.
        RequestCase{"PulseAudio", false, nullptr, 44100, 1060164, 529200, 1764},
        RequestCase{"PulseAudioAt48k", false, nullptr, 48000, 1153920, 576000, 1920},
        // 6.040 s, 3 s and 10 ms.
        RequestCase{"PipeWire", true, "PulseAudio (on PipeWire 1.0.5)", 44100, 1065456, 529200,
                    1764},
        RequestCase{"PipeWireAt48k", true, "PulseAudio (on PipeWire 1.0.5)", 48000, 1159680, 576000,
                    1920},
        // A server that gives no name is taken as PulseAudio.
        RequestCase{"NoName", true, nullptr, 44100, 1060164, 529200, 1764}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
