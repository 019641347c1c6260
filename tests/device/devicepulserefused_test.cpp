// What the audio server's stream refuses is not passed over in silence: a write of the first
// samples behind the tail of another format, a cork at a pause and the uncork at the play after
// it each leave one line on standard error. This program's pa_stream_write and pa_stream_cork
// stand before libpulse's and, once told to, refuse as libpulse does a stream in a bad state.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <gtest/gtest.h>

#include <pulse/stream.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_refuseWrites{false};
std::atomic<bool> g_refuseCorks{false};

std::mutex g_linesLock;
std::vector<std::string> g_lines; // the device's log lines, guarded by g_linesLock

void Collect(QtMsgType /*type*/, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::string(context.category) == "player.core.device") {
        const std::lock_guard guard(g_linesLock);
        g_lines.push_back(message.toStdString());
    }
}

int LinesWith(const std::string& text) {
    const std::lock_guard guard(g_linesLock);
    return static_cast<int>(std::count_if(g_lines.begin(), g_lines.end(), [&](const auto& line) {
        return line.find(text) != std::string::npos;
    }));
}

template <typename Function> Function Libpulse(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int pa_stream_write(pa_stream* stream, const void* data, size_t bytes,
                               pa_free_cb_t freeCallback, int64_t offset, pa_seek_mode_t seek) {
    using Write = int (*)(pa_stream*, const void*, size_t, pa_free_cb_t, int64_t, pa_seek_mode_t);
    static const auto libpulseWrite = Libpulse<Write>("pa_stream_write");
    if (g_refuseWrites)
        return -PA_ERR_BADSTATE;
    return libpulseWrite(stream, data, bytes, freeCallback, offset, seek);
}

extern "C" pa_operation* pa_stream_cork(pa_stream* stream, int cork,
                                        pa_stream_success_cb_t callback, void* userdata) {
    using Cork = pa_operation* (*)(pa_stream*, int, pa_stream_success_cb_t, void*);
    static const auto libpulseCork = Libpulse<Cork>("pa_stream_cork");
    if (g_refuseCorks)
        return nullptr;
    return libpulseCork(stream, cork, callback, userdata);
}

namespace {

struct RefusedCase {
    const char* name;
    const char* fixture; // played first
    std::atomic<bool>* refuse;
    std::function<void(Mpg123MediaDevice&, NoticeRecorder&)> steps; // with the refusal on
    std::vector<const char*> lines;                                 // each logged once
};

class DevicePulseRefused : public testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        const std::lock_guard guard(g_linesLock);
        g_lines.clear();
    }

    void TearDown() override {
        g_refuseWrites = false;
        g_refuseCorks = false;
    }

    PulseServer m_server;
};

TEST_P(DevicePulseRefused, EachRefusalLeavesALine) {
    const RefusedCase& c = GetParam();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    {
        Mpg123MediaDevice device;
        Send(device, QuotedOpen(FixturePath(c.fixture)));
        NoticeRecorder first;
        Send(device, "play mp_dev notify", &first);
        ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > 0; }));
        *c.refuse = true;
        c.steps(device, first);
        *c.refuse = false;
    }
    qInstallMessageHandler(previous);
    for (const char* line : c.lines)
        EXPECT_EQ(LinesWith(line), 1) << line;
}

INSTANTIATE_TEST_SUITE_P(Requests, DevicePulseRefused,
                         testing::Values(
                             // The next track at another rate: its first samples wait for the tail
                             // before, and are written as the play starts.
                             RefusedCase{"HeldBackSamples",
                                         "tone_short.mp3",
                                         &g_refuseWrites,
                                         [](Mpg123MediaDevice& device, NoticeRecorder& first) {
                                             ASSERT_TRUE(first.WaitForNotices(1));
                                             NoticeRecorder next;
                                             SendTheNextTrack(device, FixturePath("tone_48k_a.mp3"),
                                                              &next);
                                             ASSERT_TRUE(next.WaitForNotices(1));
                                         },
                                         {"the audio server's stream refused the samples"}},
                             RefusedCase{"CorkAndUncork",
                                         "tone_long.mp3",
                                         &g_refuseCorks,
                                         [](Mpg123MediaDevice& device, NoticeRecorder& /*first*/) {
                                             Send(device, "stop mp_dev");
                                             Send(device, "play mp_dev");
                                         },
                                         {"the audio server's stream refused the cork",
                                          "the audio server's stream refused the uncork"}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
