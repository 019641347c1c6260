// A paused file whose audio server went away while it was paused: the server comes back (killed
// and started again, or quitting and started again on the same socket, as the desktop restarts
// it), and the next play goes on where the pause was, on the new server, to the end of the file.
// A play while no server answers fails at once and keeps that place. What the sink rendered is
// read from a pipe sink and compared with the reference decode.
#include "device_test_support.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct GoneCase {
    const char* name;
    std::function<void(PulseServer&)> ends;
    bool playedWhileGone; // a play is asked for before the server is back
};

void PrintTo(const GoneCase& c, std::ostream* out) {
    *out << c.name;
}

class DevicePulsePaused : public testing::TestWithParam<GoneCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
    }

    // Waits until the sink has rendered a fifth of a second more, so that nothing it was still
    // given is missed.
    void WaitForTheSinkToCatchUp() { ASSERT_TRUE(m_server.WaitForRendered(kRate / 5)); }

    PulseServer m_server;
};

// Where heard starts in reference: the frame from which its first tenth of a second matches,
// or -1. A decoded tone is not exactly periodic, so the match is the only one.
std::int64_t FindStart(const std::vector<std::int16_t>& reference,
                       const std::vector<std::int16_t>& heard) {
    const std::size_t window = std::min<std::size_t>(heard.size(), 2 * kRate / 10);
    if (window == 0)
        return -1;
    const auto found = std::search(reference.begin(), reference.end(), heard.begin(),
                                   heard.begin() + static_cast<std::ptrdiff_t>(window));
    if (found == reference.end() || (found - reference.begin()) % 2 != 0)
        return -1;
    return (found - reference.begin()) / 2;
}

TEST_P(DevicePulsePaused, TheFirstPlayAfterTheServerCameBackGoesOnWhereThePauseWas) {
    Mpg123MediaDevice device;
    ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_long.mp3")), nullptr, 0, nullptr), 0);
    NoticeRecorder first;
    Send(device, "play mp_dev notify", &first);
    ASSERT_TRUE(WaitUntil([&] { return m_server.HeardFrames() > kRate / 2; }));
    Send(device, "stop mp_dev"); // the bar's pause
    WaitForTheSinkToCatchUp();
    const std::int64_t pausedAt = m_server.HeardFrames();
    GetParam().ends(m_server);
    const std::size_t before = WithoutSilence(m_server.Recorded(), 2).size();
    if (GetParam().playedWhileGone) {
        NoticeRecorder refused;
        EXPECT_NE(device.SendString("play mp_dev notify", nullptr, 0, &refused), 0);
    }
    std::string error;
    ASSERT_TRUE(m_server.Start(&error)) << error;

    NoticeRecorder resumed;
    Send(device, "play mp_dev notify", &resumed);
    ASSERT_TRUE(resumed.WaitForNotices(1));
    EXPECT_EQ(resumed.Codes(), std::vector<int>{mcinotify::kSuccessful});
    WaitForTheSinkToCatchUp();

    // The new server played the rest of the file, from where the pause was, sample for sample.
    const std::vector<std::int16_t> all = WithoutSilence(m_server.Recorded(), 2);
    ASSERT_GE(all.size(), before);
    const std::vector<std::int16_t> heard(all.begin() + static_cast<std::ptrdiff_t>(before),
                                          all.end());
    ASSERT_FALSE(heard.empty()) << "the play after the server came back was silent";
    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("tone_long.mp3"), 2);
    const std::int64_t start = FindStart(reference, heard);
    ASSERT_GE(start, 0) << "what was heard is not the file";
    // What the server held when it went away is not heard; the play goes on from the last frame
    // heard before the pause, give or take the sink's latency.
    EXPECT_LE(std::abs(start - pausedAt), kRate / 5) << start << " paused at " << pausedAt;
    EXPECT_TRUE(
        std::vector<std::int16_t>(reference.begin() + static_cast<std::ptrdiff_t>(2 * start),
                                  reference.end()) == heard)
        << heard.size() / 2 << " frames heard from frame " << start << " of "
        << reference.size() / 2;
}

INSTANTIATE_TEST_SUITE_P(
    Server, DevicePulsePaused,
    testing::Values(GoneCase{"Killed", [](PulseServer& s) { s.Kill(); }, false},
                    GoneCase{"Restarted", [](PulseServer& s) { s.Quit(); }, false},
                    GoneCase{"PlayedBeforeItIsBack", [](PulseServer& s) { s.Kill(); }, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
