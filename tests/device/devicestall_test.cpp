// Files on a file system that stops answering reads: the device answers every command within
// its bound, an open of such a file fails, a play whose reads stall plays what it has and then
// fails, and an open that answers after its command gave up leaves nothing open.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "disk_output_support.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "recording.h"
#include "stallingfs_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kRate = 44100;

// A device whose output SDL's disk driver writes to a file, and the file system it reads from.
class DeviceStall : public testing::Test {
protected:
    void SetUp() override {
        if (!m_fs.Mounted())
            GTEST_SKIP() << "no FUSE file system of the test's own: " << m_fs.Failure();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Whatever failed, the device's readers are let go before the device waits for its worker.
    void TearDown() override {
        m_fs.Release();
        m_device.reset();
    }

    void StartDevice(DeviceWaits waits = {}) {
        m_device =
            std::make_unique<Mpg123MediaDevice>(Mpg123MediaDevice::kDefaultOutputLinger, waits);
    }

    int Send(const std::string& command, QObject* window = nullptr) {
        return m_device->SendString(command, nullptr, 0, window);
    }

    // What the output played, once the device is gone (SDL has closed the file then).
    HeardTone HeardAfterTheDevice() {
        m_device.reset();
        const Recording recording = Recording::Read(m_output, 2, kRate);
        return Hear(recording.samples, 2, 0, kRate);
    }

    // The fs goes last: the device's readers let go of its files first.
    StallingFs m_fs;
    QTemporaryDir m_dir;
    QString m_output = m_dir.filePath(QStringLiteral("out.raw"));
    ScopedEnvironment m_driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnvironment m_file{"SDL_DISKAUDIOFILE", QFile::encodeName(m_output)};
    std::unique_ptr<Mpg123MediaDevice> m_device;
};

// The stalled read never returns while the open waits, so its answer shows the bound held.
TEST_F(DeviceStall, AnOpenOfAStalledFileFailsAndTheNextFilePlays) {
    const std::string asleep = m_fs.AddCopy("asleep.mp3", FixturePath("tone_long.mp3"));
    m_fs.StallFrom("asleep.mp3", 0);
    StartDevice();
    EXPECT_EQ(Send(QuotedOpen(asleep)), mcierror::kDeviceNotReady);
    EXPECT_EQ(PositionMs(*m_device), -1);
    EXPECT_EQ(Send("play mp_dev notify"), mcierror::kInvalidDeviceName);

    ASSERT_EQ(Send(QuotedOpen(FixturePath("tone_medium.mp3"))), 0);
    NoticeRecorder window;
    ASSERT_EQ(Send("play mp_dev notify", &window), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    EXPECT_GT(m_fs.HeldReads("asleep.mp3"), 0); // still stuck all along

    const HeardTone heard = HeardAfterTheDevice();
    EXPECT_NEAR(heard.frequency, 550, 10);
    EXPECT_NEAR(heard.seconds, 1.0, 0.1);
}

using Clock = std::chrono::steady_clock;

// How long a call took, in milliseconds.
template <typename Call> std::int64_t TimeOf(Call&& call) {
    const auto start = Clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The open gives up on its own after a second and a half, however long the command would wait;
// a file system that answers within that opens the file. The window above is generous for a
// busy machine, and far below ten times the bound.
TEST_F(DeviceStall, AnOpenGivesUpOnAStalledFileAfterASecondAndAHalf) {
    const std::string asleep = m_fs.AddCopy("asleep.mp3", FixturePath("tone_long.mp3"));
    const std::string slow = m_fs.AddCopy("slow.mp3", FixturePath("tone_short.mp3"));
    m_fs.StallFrom("asleep.mp3", 0);
    m_fs.StallFrom("slow.mp3", 0);
    DeviceWaits waits;
    waits.command = std::chrono::minutes(1); // the open's own bound is what ends it
    StartDevice(waits);
    int error = 0;
    const std::int64_t tookMs = TimeOf([&] { error = Send(QuotedOpen(asleep)); });
    EXPECT_EQ(error, mcierror::kDeviceNotReady);
    EXPECT_GE(tookMs, 1400);
    EXPECT_LE(tookMs, 5000);

    // Answered half a second after the open's read reached the file system: well within the
    // bound. The half second is the file system's lateness, not a wait for the device.
    std::thread answer([this] {
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (m_fs.HeldReads("slow.mp3") == 0 && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        m_fs.Release();
    });
    EXPECT_EQ(Send(QuotedOpen(slow)), 0);
    answer.join();
}

// The reads stall part-way through the file (its last bytes, where the open looks for a tag,
// still answer).
TEST_F(DeviceStall, AStallWhilePlayingFailsThePlayOnceItsSoundHasRunOut) {
    const std::string source = FixturePath("tone_long.mp3");
    const auto size = static_cast<off_t>(std::filesystem::file_size(source));
    const std::string fading = m_fs.AddCopy("fading.mp3", source);
    m_fs.StallFrom("fading.mp3", size * 6 / 10, size - 128);
    StartDevice();
    ASSERT_EQ(Send(QuotedOpen(fading)), 0);
    NoticeRecorder window;
    const auto playedAt = Clock::now();
    ASSERT_EQ(Send("play mp_dev notify", &window), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_fs.HeldReads("fading.mp3") > 0; }));

    // Commands answer while the play waits for the file system: an open that reads a whole
    // file (and is refused for what it holds, so that no second output writes to the recording)
    // and a query.
    EXPECT_EQ(Send(QuotedOpen(FixturePath("random.mp3")) + "_other"), mcierror::kInvalidFile);
    EXPECT_GE(PositionMs(*m_device), 0);

    ASSERT_TRUE(window.WaitForNotices(1));
    const double failedAfter =
        std::chrono::duration<double>(Clock::now() - playedAt).count(); // seconds
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kFailure});
    EXPECT_EQ(window.Notices().front().error, mcierror::kDeviceNotReady);
    EXPECT_GT(m_fs.HeldReads("fading.mp3"), 0); // it failed while the read was still stuck
    const double decoded = static_cast<double>(PositionMs(*m_device)) / 1000;
    // The reads have stalled since the open, far longer than the second a stall may last: the
    // play fails as soon as its sound has run out, within a window generous for a busy machine.
    EXPECT_LE(failedAfter, decoded + 3.0);
    EXPECT_EQ(Send("stop mp_dev"), 0);
    EXPECT_EQ(Send("close mp_dev"), 0);

    // All that was decoded before the stall was heard: the failure waited for it.
    const HeardTone heard = HeardAfterTheDevice();
    EXPECT_GT(decoded, 0.3);
    EXPECT_NEAR(heard.frequency, 660, 10);
    EXPECT_NEAR(heard.seconds, decoded, 0.1);
}

TEST_F(DeviceStall, StopCloseAndOpenAnswerWhileAPlayIsStalled) {
    const std::string source = FixturePath("tone_long.mp3");
    const auto size = static_cast<off_t>(std::filesystem::file_size(source));
    const std::string fading = m_fs.AddCopy("fading.mp3", source);
    m_fs.StallFrom("fading.mp3", size / 2, size - 128);
    StartDevice();
    ASSERT_EQ(Send(QuotedOpen(fading)), 0);
    NoticeRecorder window;
    ASSERT_EQ(Send("play mp_dev notify", &window), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_fs.HeldReads("fading.mp3") > 0; }));

    EXPECT_EQ(Send("stop mp_dev"), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kAborted});
    EXPECT_EQ(Send("close mp_dev"), 0);
    ASSERT_EQ(Send(QuotedOpen(FixturePath("tone_medium.mp3"))), 0);
    ASSERT_EQ(Send("play mp_dev notify", &window), 0);
    ASSERT_TRUE(window.WaitForNotices(2));
    EXPECT_EQ(window.Codes().back(), mcinotify::kSuccessful);
    EXPECT_GT(m_fs.HeldReads("fading.mp3"), 0);

    // The second file is heard whole after whatever of the first sounded before the stop.
    m_device.reset();
    const Recording recording = Recording::Read(m_output, 2, kRate);
    const HeardTone heard = Hear(AfterLastSilence(recording.samples, 2, kRate, 10), 2, 0, kRate);
    EXPECT_NEAR(heard.frequency, 550, 10);
    EXPECT_NEAR(heard.seconds, 1.0, 0.1);
}

// The command gives up on the worker before the file system answers; the open then succeeds
// on the worker, too late, and is closed again. A play sent meanwhile fails as well, and is
// not started later.
TEST_F(DeviceStall, AnOpenThatAnswersLateIsClosedAgainAndItsAliasStaysFree) {
    const std::string late = m_fs.AddCopy("late.mp3", FixturePath("tone_long.mp3"));
    m_fs.StallFrom("late.mp3", 0);
    DeviceWaits waits;
    waits.fileOpen = std::chrono::minutes(10); // longer than any command waits
    StartDevice(waits);
    ASSERT_EQ(Send("open \"" + FixturePath("tone_short.mp3") + "\" type MPEGVideo alias mp_other"),
              0);
    // Each command gives up on the held worker after two seconds, within a window generous
    // for a busy machine and far below ten times that.
    int error = 0;
    std::int64_t tookMs = TimeOf([&] { error = Send(QuotedOpen(late)); });
    EXPECT_EQ(error, mcierror::kDeviceNotReady);
    EXPECT_GE(tookMs, 1900);
    EXPECT_LE(tookMs, 6000);
    EXPECT_EQ(m_fs.OpenCount("late.mp3"), 1);
    tookMs = TimeOf([&] { error = Send("play mp_other"); });
    EXPECT_EQ(error, mcierror::kDeviceNotReady);
    EXPECT_GE(tookMs, 1900);
    EXPECT_LE(tookMs, 6000);

    m_fs.Release();
    ASSERT_TRUE(WaitUntil([&] { return m_fs.OpenCount("late.mp3") == 0; }));
    EXPECT_EQ(PositionMs(*m_device), -1);
    ASSERT_EQ(Send(QuotedOpen(late)), 0);
    NoticeRecorder window;
    ASSERT_EQ(Send("play mp_dev notify", &window), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    EXPECT_EQ(Send("close mp_dev"), 0);
    EXPECT_TRUE(WaitUntil([&] { return m_fs.OpenCount("late.mp3") == 0; }));

    EXPECT_FALSE(DeviceTestAccess::IsPlaying(*m_device, "mp_other"));

    // Only the late file's own play sounded, not the other's play that failed.
    const HeardTone heard = HeardAfterTheDevice();
    EXPECT_NEAR(heard.frequency, 660, 10);
    EXPECT_NEAR(heard.seconds, 3.0, 0.1);
}

} // namespace
