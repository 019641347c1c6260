// A seek while paused on the audio server: the pause corks the stream and keeps it, and the seek
// must move the pause without a sound. Heard through the server's pipe sink; the fixture's pitch
// steps up every second, so that what is heard tells where it is from.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"
#include "recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

class DevicePulseSeek : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
    }

    // Waits until the sink renders silence: a twentieth of a second of nothing but zeros.
    bool WaitForSilence() {
        return WaitUntil([&] {
            const std::vector<std::int16_t> recorded = m_server.Recorded();
            const std::size_t last = 2 * kRate / 20;
            return recorded.size() > last &&
                   std::all_of(recorded.end() - static_cast<std::ptrdiff_t>(last), recorded.end(),
                               [](std::int16_t sample) { return sample == 0; });
        });
    }

    static void Send(Mpg123MediaDevice& device, const std::string& command,
                     QObject* window = nullptr) {
        std::string reply;
        ASSERT_EQ(device.SendString(command, &reply, 64, window), 0) << command;
    }

    PulseServer m_server;
};

// The remote control's seek: it asks the length and the position, then seeks. The paused file
// stays silent and paused at the new point; the next play sounds from there, sample for sample.
TEST_F(DevicePulseSeek, ASeekWhilePausedIsSilentAndThePlaySoundsFromTheNewPoint) {
    constexpr std::int64_t kSeekMs = 4250; // in the fifth step, 700 Hz
    const std::vector<std::int16_t> reference = DecodeFixture("steps.mp3");
    ASSERT_GT(reference.size(), static_cast<std::size_t>(2 * 5 * kRate));
    Mpg123MediaDevice device;
    Send(device, QuotedOpen(FixturePath("steps.mp3")));
    NoticeRecorder window;
    Send(device, "play mp_dev notify", &window);
    ASSERT_TRUE(WaitUntil([&] { return m_server.HeardFrames() > kRate / 2; }));
    Send(device, "stop mp_dev"); // the bar's pause
    ASSERT_TRUE(WaitForSilence());
    ASSERT_TRUE(window.WaitForNotices(1));
    const std::int64_t heardAtThePause = m_server.HeardFrames();
    const Recording paused{m_server.Heard(), 2, kRate};
    EXPECT_NEAR(paused.FrequencyAt(heardAtThePause - kRate / 10, kRate / 10), 300, 15);

    Send(device, "status mp_dev length");
    Send(device, "status mp_dev position");
    Send(device, "seek mp_dev to " + std::to_string(kSeekMs));
    // A quiet window: far longer than the 0.15 s a seek that uncorked would sound.
    ASSERT_TRUE(m_server.WaitForRendered(kRate / 2));
    EXPECT_EQ(m_server.HeardFrames(), heardAtThePause)
        << "frames heard after the seek while paused";
    EXPECT_FALSE(DeviceTestAccess::IsPlaying(device, "mp_dev"));
    EXPECT_EQ(PositionMs(device), kSeekMs);
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kAborted});

    Send(device, "play mp_dev notify", &window);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Codes().back(), mcinotify::kSuccessful);
    const std::vector<std::int16_t> rest =
        WithoutSilence({reference.begin() + static_cast<std::ptrdiff_t>(2 * kSeekMs * kRate / 1000),
                        reference.end()},
                       2);
    ASSERT_TRUE(WaitUntil([&] {
        return m_server.Heard().size() >=
               static_cast<std::size_t>(2 * heardAtThePause) + rest.size();
    }));
    m_server.WaitForRendered(kRate / 5); // and nothing after it
    const std::vector<std::int16_t> heard = m_server.Heard();
    const Recording resumed{
        {heard.begin() + static_cast<std::ptrdiff_t>(2 * heardAtThePause), heard.end()}, 2, kRate};
    EXPECT_NEAR(resumed.FrequencyAt(0, kRate / 10), 700, 15);
    EXPECT_TRUE(resumed.samples == rest)
        << resumed.samples.size() << " samples heard after the pause, of " << rest.size();
}

} // namespace
