// A file opened ahead, before the player sends its first command: the first open of that file
// takes its play over, and the first open of another stops and closes it. What the server's sink
// rendered is compared with the fixtures' decode.
#include "device_test_support.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

class DeviceOpenAhead : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
    }

    // Waits until at least frames that are not silent have been heard.
    bool WaitForHeard(std::size_t frames) {
        return WaitUntil([&] { return m_server.Heard().size() >= frames * 2; });
    }

    // Lets the sink render a fifth of a second more, so that whatever would follow is heard.
    void HearWhatFollows() { ASSERT_TRUE(m_server.WaitForRendered(kRate / 5)); }

    // The player's open of a track and its play with notices to window.
    static void OpenAndPlay(Mpg123MediaDevice& device, const std::string& path, QObject* window) {
        ASSERT_EQ(device.SendString(QuotedOpen(path), nullptr, 0, nullptr), 0) << path;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, window), 0);
    }

    PulseServer m_server;
};

// The play goes on where it got to: the file is heard once, from its first sample to its last,
// and the end is told to the window of the play that took it over.
TEST_F(DeviceOpenAhead, TheFirstOpenOfTheSameFileTakesThePlayOver) {
    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("tone_long.mp3"), 2);
    ASSERT_FALSE(reference.empty());
    Mpg123MediaDevice device;
    device.OpenAhead(FixturePath("tone_long.mp3"));
    ASSERT_TRUE(WaitForHeard(kRate / 2)) << "nothing heard before the first open";
    NoticeRecorder window;
    OpenAndPlay(device, FixturePath("tone_long.mp3"), &window);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    HearWhatFollows();
    const std::vector<std::int16_t> heard = m_server.Heard();
    EXPECT_TRUE(heard == reference) << heard.size() << " samples heard of " << reference.size();
}

// A file that has played to its end before the open comes: the play that takes it over ends at
// once, and nothing more is heard.
TEST_F(DeviceOpenAhead, AFileThatEndedBeforeTheOpenEndsTheTakenOverPlayAtOnce) {
    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("tone_blip.mp3"), 2);
    Mpg123MediaDevice device;
    device.OpenAhead(FixturePath("tone_blip.mp3"));
    ASSERT_TRUE(WaitForHeard(reference.size() / 2));
    HearWhatFollows();
    NoticeRecorder window;
    OpenAndPlay(device, FixturePath("tone_blip.mp3"), &window);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    HearWhatFollows();
    EXPECT_TRUE(m_server.Heard() == reference)
        << m_server.Heard().size() << " samples heard of " << reference.size();
}

// Another file opened first: what was opened ahead stops at once and is closed, and the other
// file plays whole after it.
TEST_F(DeviceOpenAhead, AnotherFileOpenedFirstStopsAndClosesTheFileOpenedAhead) {
    const std::vector<std::int16_t> ahead = WithoutSilence(DecodeFixture("tone_long.mp3"), 2);
    const std::vector<std::int16_t> other = WithoutSilence(DecodeFixture("tone_short.mp3"), 2);
    Mpg123MediaDevice device;
    device.OpenAhead(FixturePath("tone_long.mp3"));
    ASSERT_TRUE(WaitForHeard(kRate / 4));
    NoticeRecorder window;
    OpenAndPlay(device, FixturePath("tone_short.mp3"), &window);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    HearWhatFollows();
    const std::vector<std::int16_t> heard = m_server.Heard();
    ASSERT_GE(heard.size(), other.size());
    // The file opened ahead was heard from its start until the other's open, not to its end...
    const std::size_t aheadHeard = heard.size() - other.size();
    EXPECT_LT(aheadHeard, ahead.size() / 2);
    EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(aheadHeard),
                           ahead.begin()));
    // ...and nothing of it sounds with or after the other file.
    EXPECT_TRUE(std::equal(other.begin(), other.end(),
                           heard.begin() + static_cast<std::ptrdiff_t>(aheadHeard)));
    // Closed: the next open of it is an open of its own, from its start.
    ASSERT_EQ(device.SendString("close mp_dev", nullptr, 0, nullptr), 0);
    const std::size_t before = m_server.Heard().size();
    NoticeRecorder again;
    OpenAndPlay(device, FixturePath("tone_blip.mp3"), &again);
    ASSERT_TRUE(again.WaitForNotices(1));
    HearWhatFollows();
    const std::vector<std::int16_t> blip = WithoutSilence(DecodeFixture("tone_blip.mp3"), 2);
    EXPECT_EQ(m_server.Heard().size(), before + blip.size());
}

// A file that cannot be played answers the first open of it with the code an open of its own
// gives, once; the next open of it is an open of its own again.
TEST_F(DeviceOpenAhead, AFileThatCannotBeReadAnswersTheFirstOpenAsItsOwnOpen) {
    const std::vector<std::string> files = {
        FixturePath("empty.mp3"),
        FixturePath("random.mp3"),
        FixturePath("truncated.mp3"),
        FixturePath("no_such_file.mp3"),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        int own = 0;
        {
            Mpg123MediaDevice device;
            own = device.SendString(QuotedOpen(path), nullptr, 0, nullptr);
            if (own == 0)
                continue; // plays: nothing to compare for this file
        }
        Mpg123MediaDevice device;
        device.OpenAhead(path);
        EXPECT_EQ(device.SendString(QuotedOpen(path), nullptr, 0, nullptr), own);
        EXPECT_EQ(device.SendString(QuotedOpen(path), nullptr, 0, nullptr), own);
    }
    EXPECT_TRUE(m_server.Heard().empty());
}

// Nothing opened it: the device ends with the play going on, as with any play.
TEST_F(DeviceOpenAhead, TheDeviceEndsWithAFileOpenedAheadStillPlaying) {
    {
        Mpg123MediaDevice device;
        device.OpenAhead(FixturePath("tone_long.mp3"));
        ASSERT_TRUE(WaitForHeard(kRate / 10));
    }
    const std::size_t heard = m_server.Heard().size();
    HearWhatFollows();
    EXPECT_LT(m_server.Heard().size(), heard + kRate / 2);
}

} // namespace
