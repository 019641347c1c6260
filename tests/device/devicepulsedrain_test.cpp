// When the output asks the audio server to play a stream out. PipeWire's PulseAudio server
// renders a silent block when it is asked while samples are still being written behind the
// tail; PulseAudio shows nothing, so this test counts the requests themselves: this program's
// pa_stream_drain stands before libpulse's, counts each call and passes it on.
#include "device_test_support.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <gtest/gtest.h>

#include <pulse/stream.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_drains{0};

} // namespace

extern "C" pa_operation* pa_stream_drain(pa_stream* stream, pa_stream_success_cb_t callback,
                                         void* userdata) {
    using Drain = pa_operation* (*)(pa_stream*, pa_stream_success_cb_t, void*);
    static const auto libpulseDrain = reinterpret_cast<Drain>(dlsym(RTLD_NEXT, "pa_stream_drain"));
    ++g_drains;
    return libpulseDrain(stream, callback, userdata);
}

namespace {

class DevicePulseDrain : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        g_drains = 0;
    }

    PulseServer m_server;
};

// Two tracks of one format, the second queued behind the first's tail as the player does: no
// play-out is asked for at the join nor before the end of the last track is reported; once its
// tail has been heard, one.
TEST_F(DevicePulseDrain, OnlyTheEndOfTheLastTrackIsPlayedOut) {
    Mpg123MediaDevice device;
    Send(device, QuotedOpen(FixturePath("tone_short.mp3")));
    NoticeRecorder firstPlay;
    Send(device, "play mp_dev notify", &firstPlay);
    ASSERT_TRUE(firstPlay.WaitForNotices(1));
    NoticeRecorder nextPlay;
    SendTheNextTrack(device, FixturePath("tone_medium.mp3"), &nextPlay);
    ASSERT_TRUE(nextPlay.WaitForNotices(1));
    // The end is reported a little before it is heard.
    EXPECT_EQ(g_drains, 0) << "a play-out was asked for before the last track's end was heard";
    ASSERT_TRUE(WaitUntil([] { return g_drains > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(g_drains, 1);
}

} // namespace
