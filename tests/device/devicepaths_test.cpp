// File names that look like command words, or hold blanks, quotes or Japanese characters,
// open exactly the file they name.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct NamedFile {
    std::string name;
    bool quoted; // sent in quotes; otherwise bare, as a name without blanks may be
};

class DevicePath : public testing::TestWithParam<NamedFile> {};

// Puts an empty decoy wherever a wrong reading of the name could lead: the part before each
// blank. Opening a decoy fails, so a successful open proves the whole name was used.
void PlaceDecoys(const std::filesystem::path& dir, const std::string& name) {
    for (std::size_t blank = name.find(' '); blank != std::string::npos;
         blank = name.find(' ', blank + 1)) {
        const std::filesystem::path decoy = dir / name.substr(0, blank);
        if (!decoy.empty() && !std::filesystem::exists(decoy))
            std::ofstream(decoy).flush();
    }
}

TEST_P(DevicePath, OpensAndPlaysThatFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder(dir.path().toStdString());
    const std::filesystem::path target = folder / GetParam().name;
    std::filesystem::copy_file(FixturePath("tone_short.mp3"), target);
    PlaceDecoys(folder, GetParam().name);

    Mpg123MediaDevice device;
    const std::string open = GetParam().quoted
                                 ? QuotedOpen(target.string())
                                 : "open " + target.string() + " type MPEGVideo alias mp_dev";
    ASSERT_EQ(device.SendString(open, nullptr, 0, nullptr), 0) << open;
    NoticeRecorder window;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    EXPECT_GE(PositionMs(device), 270);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DevicePath,
    testing::Values(NamedFile{"with blank.mp3", true}, NamedFile{"two  blanks .mp3", true},
                    NamedFile{"say \"hi\".mp3", true}, NamedFile{"\"quoted\"", true},
                    NamedFile{"ends with quote\"", true}, NamedFile{"日本語の曲.mp3", true},
                    NamedFile{"日本語の曲.mp3", false}, NamedFile{"plain.mp3", false},
                    NamedFile{"x alias other.mp3", true}, NamedFile{"y notify.mp3", true},
                    NamedFile{"z type MPEGVideo alias mp_dev", true},
                    NamedFile{"a\" type MPEGVideo alias mp_dev notify", true},
                    NamedFile{"type", false}));

// A long path that the file system accepts opens; one it cannot name is refused, not cut.
TEST(DeviceLongPath, OpensWhatTheFileSystemCanNameAndRefusesTheRest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::filesystem::path deep(dir.path().toStdString());
    while (deep.string().size() < 3000)
        deep /= std::string(200, 'd');
    std::filesystem::create_directories(deep);
    const std::filesystem::path target = deep / "deep.mp3";
    std::filesystem::copy_file(FixturePath("tone_short.mp3"), target);

    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {
        {target.string(), true},
        {(deep / (std::string(300, 'n') + ".mp3")).string(), false}, // a name too long
        {(deep / std::string(2000, 'x') / "deep.mp3").string(), false},
        {std::string(70000, '/') + target.string(), false}, // longer than any path
    };
    for (const Case& c : cases) {
        Mpg123MediaDevice device;
        const int error = device.SendString(QuotedOpen(c.path), nullptr, 0, nullptr);
        EXPECT_EQ(error == 0, c.opens) << c.path.size() << " bytes, error " << error;
        EXPECT_EQ(PositionMs(device), c.opens ? 0 : -1);
    }
}

} // namespace
