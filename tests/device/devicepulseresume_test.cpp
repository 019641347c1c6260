// What a resume asks of the audio server first. The server starts the sound again only when it
// takes the uncork, and takes requests in order: anything asked before the uncork, a question
// about timing or the track's name sent again, delays the sound by as long as the server takes
// to answer it. This program's pa_stream_cork, pa_stream_update_timing_info and
// pa_stream_proplist_update stand before libpulse's, note each call and pass it on, and so does
// pa_stream_write_ext_free, by which the pump tops the queue up.
#include "device_test_support.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <gtest/gtest.h>

#include <pulse/stream.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_callsLock;
std::vector<std::string> g_calls; // guarded by g_callsLock

void Note(const char* call) {
    const std::lock_guard<std::mutex> lock(g_callsLock);
    g_calls.emplace_back(call);
}

std::vector<std::string> Calls() {
    const std::lock_guard<std::mutex> lock(g_callsLock);
    return g_calls;
}

template <typename Function> Function Libpulse(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" pa_operation* pa_stream_cork(pa_stream* stream, int cork,
                                        pa_stream_success_cb_t callback, void* userdata) {
    using Cork = pa_operation* (*)(pa_stream*, int, pa_stream_success_cb_t, void*);
    static const auto libpulseCork = Libpulse<Cork>("pa_stream_cork");
    Note(cork ? "cork" : "uncork");
    return libpulseCork(stream, cork, callback, userdata);
}

extern "C" pa_operation*
pa_stream_update_timing_info(pa_stream* stream, pa_stream_success_cb_t callback, void* userdata) {
    using Update = pa_operation* (*)(pa_stream*, pa_stream_success_cb_t, void*);
    static const auto libpulseUpdate = Libpulse<Update>("pa_stream_update_timing_info");
    Note("timing");
    return libpulseUpdate(stream, callback, userdata);
}

extern "C" pa_operation* pa_stream_proplist_update(pa_stream* stream, pa_update_mode_t mode,
                                                   pa_proplist* proplist,
                                                   pa_stream_success_cb_t callback,
                                                   void* userdata) {
    using Update = pa_operation* (*)(pa_stream*, pa_update_mode_t, pa_proplist*,
                                     pa_stream_success_cb_t, void*);
    static const auto libpulseUpdate = Libpulse<Update>("pa_stream_proplist_update");
    Note("name");
    return libpulseUpdate(stream, mode, proplist, callback, userdata);
}

extern "C" int pa_stream_write_ext_free(pa_stream* stream, const void* data, size_t bytes,
                                        pa_free_cb_t freeSamples, void* freeData, int64_t offset,
                                        pa_seek_mode_t seek) {
    using Write =
        int (*)(pa_stream*, const void*, size_t, pa_free_cb_t, void*, int64_t, pa_seek_mode_t);
    static const auto libpulseWrite = Libpulse<Write>("pa_stream_write_ext_free");
    Note("write");
    return libpulseWrite(stream, data, bytes, freeSamples, freeData, offset, seek);
}

namespace {

class DevicePulseResume : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
    }

    PulseServer m_server;
};

std::string Joined(const std::vector<std::string>& calls) {
    std::string joined;
    for (const std::string& call : calls)
        joined += call + " ";
    return joined;
}

TEST_F(DevicePulseResume, AResumeAsksTheUncorkBeforeAnythingElse) {
    Mpg123MediaDevice device;
    Send(device, QuotedOpen(FixturePath("rising.mp3")));
    Send(device, "play mp_dev");
    ASSERT_TRUE(WaitUntil([&] { return m_server.RecordedFrames() > 44100 / 5; }));
    Send(device, "stop mp_dev");
    {
        const std::lock_guard<std::mutex> lock(g_callsLock);
        g_calls.clear();
    }
    Send(device, "play mp_dev");
    // Up to the pump that follows, which tops up what the pause kept queued (the six seconds of
    // the file are more than is queued at once).
    ASSERT_TRUE(WaitUntil([] {
        const std::vector<std::string> calls = Calls();
        return std::find(calls.begin(), calls.end(), "write") != calls.end();
    })) << Joined(Calls());
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls.front(), "uncork") << Joined(calls);
    // The same track: its name is not sent again.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "name"), 0) << Joined(calls);
}

} // namespace
