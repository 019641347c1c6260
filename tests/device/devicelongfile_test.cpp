// A long file without the encoder's header: its length is answered at once as an estimate while
// a scan of its own reads every frame header, no command waits for that scan, the exact length
// replaces the estimate and is told to the listener, and seeks after it scan nothing again.
// The file is served by a file system of the test's own whose reads past a point are held back,
// so that the scan is under way, and cannot end, for as long as the test wants.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "lengthscan.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "stallingfs_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mpg123.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kName = "long.mp3";
constexpr off_t kScanHeldAt = 1024 * 1024; // the scan reads on past what a play needs here
constexpr off_t kTail = 64 * 1024;         // where libmpg123 looks for a tag at the open

// The file's length in milliseconds as libmpg123 decodes it whole from its start, gapless.
std::int64_t DecodedLengthMs(const std::string& path) {
    static const int initialised = mpg123_init();
    if (initialised != MPG123_OK)
        return -1;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    std::int64_t bytes = 0;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
        std::vector<unsigned char> block(65536);
        while (true) {
            std::size_t done = 0;
            const int status = mpg123_read(handle, block.data(), block.size(), &done);
            bytes += static_cast<std::int64_t>(done);
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
                break;
        }
    }
    mpg123_delete(handle);
    const std::int64_t frameBytes = channels * mpg123_encsize(encoding);
    if (rate <= 0 || frameBytes <= 0)
        return -1;
    return (bytes / frameBytes * 1000 + rate / 2) / rate;
}

class DeviceLongFile : public testing::Test {
protected:
    void SetUp() override {
        if (!m_fs.Mounted())
            GTEST_SKIP() << "no FUSE file system of the test's own: " << m_fs.Failure();
        ASSERT_TRUE(m_dir.isValid());
        m_exactMs = DecodedLengthMs(FixturePath("long_noheader.mp3"));
        ASSERT_GT(m_exactMs, 100000);
        ASSERT_GT(std::filesystem::file_size(FixturePath("long_noheader.mp3")),
                  static_cast<std::uintmax_t>(Mp3Decoder::kScanAtOnceBytes));
        m_path = m_fs.AddCopy(kName, FixturePath("long_noheader.mp3"));
        m_device = std::make_unique<Mpg123MediaDevice>();
        m_device->SetLengthListener([this] { ++m_lengthsTold; });
    }

    // The device's readers are let go before the device waits for its worker.
    void TearDown() override {
        m_fs.Release();
        m_device.reset();
    }

    int Send(const std::string& command, QObject* window = nullptr) {
        return m_device->SendString(command, nullptr, 0, window);
    }

    std::int64_t LengthMs() { return ::LengthMs(*m_device); }
    // Close to the decoded length, as an estimate from the file's size is.
    bool Estimates(std::int64_t lengthMs) const {
        return lengthMs > m_exactMs * 98 / 100 && lengthMs < m_exactMs * 102 / 100;
    }

    off_t Size() const {
        return static_cast<off_t>(std::filesystem::file_size(FixturePath("long_noheader.mp3")));
    }

    // The scan is under way and held back: it has read up to kScanHeldAt and waits there.
    void OpenWithTheScanHeld() {
        m_fs.StallFrom(kName, kScanHeldAt, Size() - kTail);
        ASSERT_EQ(Send(QuotedOpen(m_path)), 0);
        ASSERT_TRUE(WaitUntil([this] { return m_fs.HeldReads(kName) > 0; }));
    }

    StallingFs m_fs; // last to go: the device's readers let go of its files first
    QTemporaryDir m_dir;
    ScopedEnvironment m_driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnvironment m_file{"SDL_DISKAUDIOFILE",
                             QFile::encodeName(m_dir.filePath(QStringLiteral("out.raw")))};
    std::unique_ptr<Mpg123MediaDevice> m_device;
    std::string m_path;
    std::int64_t m_exactMs = -1;
    int m_lengthsTold = 0;
};

// While the scan cannot end, the length is answered at once, close to the decoded one, and
// every command is answered: one that waited for the scan would wait for the read's deadline
// (1.5 s) or fail at the device's bound (2 s).
TEST_F(DeviceLongFile, EveryCommandIsAnsweredWhileTheScanIsUnderWay) {
    OpenWithTheScanHeld();
    const auto asked = std::chrono::steady_clock::now();
    const std::int64_t estimate = LengthMs();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_TRUE(Estimates(estimate)) << estimate;
    NoticeRecorder window;
    EXPECT_EQ(Send("play mp_dev notify", &window), 0);
    EXPECT_TRUE(WaitUntil([this] { return PositionMs(*m_device) >= 200; }));
    EXPECT_EQ(Send("seek mp_dev to 30000"), 0);
    EXPECT_GE(PositionMs(*m_device), 30000);
    EXPECT_EQ(Send("stop mp_dev"), 0);
    EXPECT_EQ(Send("seek mp_dev to 5000"), 0);
    EXPECT_EQ(PositionMs(*m_device), 5000);
    EXPECT_TRUE(Estimates(LengthMs())) << LengthMs(); // libmpg123 refines it as it reads
    EXPECT_EQ(m_lengthsTold, 0);
    EXPECT_GT(m_fs.HeldReads(kName), 0); // the scan was held all along
}

// Once the scan may read on, the decoded length replaces the estimate, and the listener is told.
TEST_F(DeviceLongFile, TheExactLengthFollowsAndIsTold) {
    OpenWithTheScanHeld();
    EXPECT_NE(LengthMs(), m_exactMs); // libmpg123's estimate, not yet the decoded length
    m_fs.Release();
    ASSERT_TRUE(WaitUntil([this] { return m_lengthsTold > 0; }));
    EXPECT_EQ(LengthMs(), m_exactMs);
    DrainEvents();
    EXPECT_EQ(m_lengthsTold, 1);
}

// After the scan, seeks anywhere and the length read nothing near the file's end again: those
// reads are held back now, and a second scan would be counted.
TEST_F(DeviceLongFile, SeeksAfterTheScanScanNothingAgain) {
    ASSERT_EQ(Send(QuotedOpen(m_path)), 0);
    ASSERT_TRUE(WaitUntil([this] { return m_lengthsTold > 0; }));
    const int scans = LengthScan::Started();
    m_fs.StallFrom(kName, Size() - kTail);
    for (const std::int64_t seekMs : {70000, 40000, 90000, 10000}) {
        EXPECT_EQ(Send("seek mp_dev to " + std::to_string(seekMs)), 0) << seekMs;
        EXPECT_EQ(PositionMs(*m_device), seekMs);
        EXPECT_EQ(LengthMs(), m_exactMs);
    }
    NoticeRecorder window;
    EXPECT_EQ(Send("play mp_dev notify", &window), 0);
    EXPECT_TRUE(WaitUntil([this] { return PositionMs(*m_device) >= 10200; }));
    EXPECT_EQ(Send("stop mp_dev"), 0);
    DrainEvents();
    EXPECT_EQ(LengthScan::Started(), scans);
    EXPECT_EQ(m_fs.HeldReads(kName), 0);
}

} // namespace
