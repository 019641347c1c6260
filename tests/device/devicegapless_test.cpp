// Tracks played in order: the next file's first sample follows the ended file's last one,
// as SDL's disk driver records what was played.
#include "device_test_support.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "recording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TrackPair {
    const char* name;
    const char* first;
    const char* second;
    int rate;
    double firstHz;
    double secondHz;
    std::int64_t firstFrames; // as encoded: length times rate
    std::int64_t secondFrames;
};

const TrackPair kPairs[] = {
    {"At44100", "tone_short.mp3", "tone_medium.mp3", 44100, 440, 550, 13230, 44100},
    {"At48000", "tone_48k_a.mp3", "tone_48k_b.mp3", 48000, 440, 660, 24000, 24000},
};

// One device on SDL's disk driver, recording to a file of its own.
class DeviceInOrder : public testing::TestWithParam<TrackPair> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_driver.emplace("SDL_AUDIODRIVER", "disk");
        m_file.emplace("SDL_DISKAUDIOFILE", QFile::encodeName(Output()));
        m_device = std::make_unique<Mpg123MediaDevice>();
    }

    // Plays the first track of the pair to its end, then sends the second as the player does.
    void PlayTheFirstThenTheSecond() {
        const TrackPair& pair = GetParam();
        ASSERT_EQ(Send(QuotedOpen(FixturePath(pair.first))), 0);
        ASSERT_EQ(Send("play mp_dev notify", &m_first), 0);
        ASSERT_TRUE(m_first.WaitForNotices(1));
        SendTheNextTrack(*m_device, FixturePath(pair.second), &m_second);
    }

    int Send(const std::string& command, QObject* window = nullptr) {
        return m_device->SendString(command, nullptr, 0, window);
    }

    // Destroys the device, which lets the last tail sound out, and reads what was played.
    Recording Played() {
        m_device.reset();
        m_file.reset();
        m_driver.reset();
        return Recording::Read(Output(), 2, GetParam().rate);
    }

    NoticeRecorder m_first;  // the first track's notices
    NoticeRecorder m_second; // the second's

private:
    QString Output() const { return m_dir.filePath(QStringLiteral("out.raw")); }

    QTemporaryDir m_dir;
    std::optional<ScopedEnvironment> m_driver;
    std::optional<ScopedEnvironment> m_file;
    std::unique_ptr<Mpg123MediaDevice> m_device;
};

TEST_P(DeviceInOrder, TheSecondTrackFollowsTheFirstWithoutSilence) {
    const TrackPair& pair = GetParam();
    PlayTheFirstThenTheSecond();
    ASSERT_TRUE(m_second.WaitForNotices(1));
    DrainEvents();
    // The stop and close after the end answer nothing: that play was already over.
    EXPECT_EQ(m_first.Codes(), std::vector<int>{mcinotify::kSuccessful});
    EXPECT_EQ(m_second.Codes(), std::vector<int>{mcinotify::kSuccessful});

    const Recording recording = Played();
    const auto [from, to] = recording.AudibleSpan();
    const std::int64_t millisecond = pair.rate / 1000;
    EXPECT_LE(recording.LongestSilence(from, to), millisecond);
    // Nothing of either track is missing, and they played in order.
    EXPECT_NEAR(static_cast<double>(to - from),
                static_cast<double>(pair.firstFrames + pair.secondFrames), millisecond);
    const std::int64_t window = pair.rate / 10;
    EXPECT_NEAR(recording.FrequencyAt(from, window), pair.firstHz, 15);
    EXPECT_NEAR(recording.FrequencyAt(to - window, window), pair.secondHz, 15);
}

TEST_P(DeviceInOrder, AStopRightAfterTheTrackChangeSilencesAtOnce) {
    const TrackPair& pair = GetParam();
    PlayTheFirstThenTheSecond();
    ASSERT_EQ(Send("stop mp_dev"), 0);
    ASSERT_TRUE(m_second.WaitForNotices(1));
    EXPECT_EQ(m_second.Codes(), std::vector<int>{mcinotify::kAborted});
    // The second track is not heard beyond what SDL had taken before the stop: far less than
    // the tenth of a second a tone needs to be recognised here.
    const Recording recording = Played();
    const auto [from, to] = recording.AudibleSpan();
    EXPECT_LT(to - from, pair.firstFrames + pair.rate / 20);
}

// The end is told while the last samples still sound; what follows it answers that play no
// more, and a play of the ended file ends at once.
TEST(DeviceEndNotice, CommandsAfterTheEndAnswerOnlyTheirOwnPlay) {
    struct Case {
        const char* command;
        std::vector<int> codes; // for a notify window given with the command
    };
    for (const Case& c :
         {Case{"stop mp_dev", {}}, Case{"close mp_dev", {}}, Case{"play mp_dev", {}},
          Case{"play mp_dev notify", {mcinotify::kSuccessful}}}) {
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
                  0);
        NoticeRecorder first;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &first), 0);
        ASSERT_TRUE(first.WaitForNotices(1));
        NoticeRecorder second;
        ASSERT_EQ(device.SendString(c.command, nullptr, 0, &second), 0) << c.command;
        if (!c.codes.empty()) {
            ASSERT_TRUE(second.WaitForNotices(c.codes.size())) << c.command;
        }
        DrainEvents();
        EXPECT_EQ(first.Codes(), std::vector<int>{mcinotify::kSuccessful}) << c.command;
        EXPECT_EQ(second.Codes(), c.codes) << c.command;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DeviceInOrder, testing::ValuesIn(kPairs),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
