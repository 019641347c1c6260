// Files that are missing, empty, not MP3, cut short or not files at all: the device answers
// with a code at open or ends the play with a notice, and never crashes or hangs.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

struct BadFile {
    const char* label;
    std::string path; // relative names are fixtures
    bool mayOpen;     // false: the open itself must be refused
};

class DeviceBadFile : public testing::TestWithParam<BadFile> {};

std::string Resolve(const std::string& path) {
    return path.empty() || path.front() == '/' ? path : FixturePath(path);
}

TEST_P(DeviceBadFile, IsRefusedOrEndsWithANotice) {
    Mpg123MediaDevice device;
    const int opened = device.SendString(QuotedOpen(Resolve(GetParam().path)), nullptr, 0, nullptr);
    if (!GetParam().mayOpen || opened != 0) {
        EXPECT_NE(opened, 0);
        EXPECT_EQ(PositionMs(device), -1);
        EXPECT_NE(device.SendString("play mp_dev notify", nullptr, 0, nullptr), 0);
        return;
    }
    NoticeRecorder window;
    if (device.SendString("play mp_dev notify", nullptr, 0, &window) != 0)
        return;
    ASSERT_TRUE(window.WaitForNotices(1));
    const int code = window.Codes().front();
    EXPECT_TRUE(code == mcinotify::kSuccessful || code == mcinotify::kFailure) << code;
    EXPECT_EQ(device.SendString("close mp_dev", nullptr, 0, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, DeviceBadFile,
                         testing::Values(BadFile{"missing", "no_such_file.mp3", false},
                                         BadFile{"empty", "empty.mp3", false},
                                         BadFile{"folder", LUMBRA_FIXTURE_DIR, false},
                                         BadFile{"device", "/dev/null", false},
                                         BadFile{"random", "random.mp3", true},
                                         BadFile{"truncated", "truncated.mp3", true},
                                         BadFile{"junk after the music", "tail_junk.mp3", true}),
                         [](const testing::TestParamInfo<BadFile>& param) {
                             std::string name;
                             for (const char* c = param.param.label; *c; ++c)
                                 name += *c == ' ' ? '_' : *c;
                             return name;
                         });

TEST(DeviceBadFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = dir.path().toStdString() + "/pipe.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Mpg123MediaDevice device;
    EXPECT_EQ(device.SendString(QuotedOpen(fifo), nullptr, 0, nullptr), mcierror::kFileNotFound);
}

TEST(DeviceBadFile, TruncatedFilePlaysWhatItHolds) {
    Mpg123MediaDevice device;
    ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("truncated.mp3")), nullptr, 0, nullptr), 0);
    NoticeRecorder window;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    EXPECT_GT(PositionMs(device), 0);
}

// The device keeps the file it opened: removing its name changes nothing for the play.
TEST(DeviceBadFile, AFileRemovedAfterItsOpenStillPlays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string copy = dir.path().toStdString() + "/gone.mp3";
    std::filesystem::copy_file(FixturePath("tone_short.mp3"), copy);
    Mpg123MediaDevice device;
    ASSERT_EQ(device.SendString(QuotedOpen(copy), nullptr, 0, nullptr), 0);
    ASSERT_TRUE(std::filesystem::remove(copy));
    NoticeRecorder window;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    EXPECT_GE(PositionMs(device), 270);
}

// A file emptied under a play fails it, and the device still takes commands.
TEST(DeviceBadFile, AFileEmptiedWhilePlayingFailsThePlay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string copy = dir.path().toStdString() + "/shrinks.mp3";
    std::filesystem::copy_file(FixturePath("tone_long.mp3"), copy);
    Mpg123MediaDevice device;
    ASSERT_EQ(device.SendString(QuotedOpen(copy), nullptr, 0, nullptr), 0);
    NoticeRecorder window;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
    ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > 0; }));
    std::filesystem::resize_file(copy, 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kFailure});
    EXPECT_EQ(device.SendString("stop mp_dev", nullptr, 0, nullptr), 0);
    EXPECT_EQ(device.SendString("close mp_dev", nullptr, 0, nullptr), 0);
    EXPECT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr), 0);
}

// A file cut short under a play was not played to its end: the play fails part-way, and the
// notice names the file as the cause, not the audio output.
TEST(DeviceBadFile, AFileCutShortWhilePlayingFailsPartWay) {
    for (const double kept : {0.5, 0.9}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string copy = dir.path().toStdString() + "/cut.mp3";
        std::filesystem::copy_file(FixturePath("tone_long.mp3"), copy);
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(copy), nullptr, 0, nullptr), 0);
        NoticeRecorder window;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > 0; }));
        const auto size = std::filesystem::file_size(copy);
        std::filesystem::resize_file(copy, static_cast<std::uintmax_t>(size * kept));
        ASSERT_TRUE(window.WaitForNotices(1)) << kept;
        EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kFailure}) << kept;
        EXPECT_EQ(window.Notices().front().error, mcierror::kInvalidFile) << kept;
    }
}

} // namespace
