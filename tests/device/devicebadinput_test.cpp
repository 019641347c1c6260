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
#include <functional>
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
    PlayFixtureToTheEnd(device, "truncated.mp3");
    EXPECT_GT(PositionMs(device), 0);
}

// A file changed after its open: the device keeps the file it opened, so removing its name
// changes nothing for the play; a file emptied or cut short under a play was not played to its
// end, and the play fails part-way with the file named as the cause, not the audio output.
// Either way the device still takes commands.
TEST(DeviceBadFile, AFileChangedAfterItsOpen) {
    enum class When { BeforePlay, WhilePlaying };
    struct Case {
        const char* label;
        const char* fixture;
        When when;
        std::function<void(const std::string&)> change;
        int code;
        int error; // the failure's cause
    };
    const auto cut = [](double kept) {
        return [kept](const std::string& path) {
            const auto size = std::filesystem::file_size(path);
            std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size * kept));
        };
    };
    const Case cases[] = {
        {"removed", "tone_short.mp3", When::BeforePlay,
         [](const std::string& path) { ASSERT_TRUE(std::filesystem::remove(path)); },
         mcinotify::kSuccessful, 0},
        {"emptied", "tone_long.mp3", When::WhilePlaying,
         [](const std::string& path) { std::filesystem::resize_file(path, 0); },
         mcinotify::kFailure, mcierror::kInvalidFile},
        {"cut to half", "tone_long.mp3", When::WhilePlaying, cut(0.5), mcinotify::kFailure,
         mcierror::kInvalidFile},
        {"cut to nine tenths", "tone_long.mp3", When::WhilePlaying, cut(0.9), mcinotify::kFailure,
         mcierror::kInvalidFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string copy = dir.path().toStdString() + "/changed.mp3";
        std::filesystem::copy_file(FixturePath(c.fixture), copy);
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(copy), nullptr, 0, nullptr), 0);
        if (c.when == When::BeforePlay)
            c.change(copy);
        NoticeRecorder window;
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        if (c.when == When::WhilePlaying) {
            ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > 0; }));
            c.change(copy);
        }
        ASSERT_TRUE(window.WaitForNotices(1));
        EXPECT_EQ(window.Codes(), std::vector<int>{c.code});
        EXPECT_EQ(window.Notices().front().error, c.error);
        if (c.code == mcinotify::kSuccessful) {
            EXPECT_GE(PositionMs(device), 270); // played to the end of its 300 ms
        }
        EXPECT_EQ(device.SendString("stop mp_dev", nullptr, 0, nullptr), 0);
        EXPECT_EQ(device.SendString("close mp_dev", nullptr, 0, nullptr), 0);
        EXPECT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
                  0);
    }
}

} // namespace
