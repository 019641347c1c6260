// Whether the command line's first file may play before the bar is built: not when the start-up
// opens a track of its own first, as the settings file says.
#include "openahead.h"
#include "profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the table below: the settings on the disk and the answer expected for them. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct AheadCase {
    const char* name;
    const char* settings; // the settings file's bytes; nullptr: no file
    bool startupFirst;
};

class OpenAhead : public testing::TestWithParam<AheadCase> {};

TEST_P(OpenAhead, FollowsWhatTheStartUpOpensFirst) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lumbra.ini"));
    // A null pointer leaves the path without a file, which is not the same case as an empty file.
    if (const char* settings = GetParam().settings) {
        // The file lives only in this block, so its bytes are flushed and it is closed before the
        // profile reads the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This overload writes up to the first NUL, so a row's settings cannot contain one.
        file.write(settings);
    }
    Profile profile(path);
    EXPECT_EQ(openahead::StartupOpensATrackFirst(profile), GetParam().startupFirst);
}

// Two settings lead to true, each by itself: a resume mode of 1, or a play after drop of exactly 1
// together with a folder that is not empty. The folder need not be the first, as the row with only
// Init Path 3 shows. A drop mode of 2 does not count, nor do the same keys under another section.
INSTANTIATE_TEST_SUITE_P(
    Settings, OpenAhead,
    testing::Values(AheadCase{"NoFile", nullptr, false},
                    AheadCase{"FoldersWithoutPlayAfterDrop", "[Lumbra Section]\nInit Path 1=/m\n",
                              false},
                    AheadCase{"PlayAfterDropWithoutFolders",
                              "[Lumbra Section]\nDragAndDropPlay mode=1\nInit Path 1=\n", false},
                    AheadCase{"PlayAfterDropAndTheFirstFolder",
                              "[Lumbra Section]\nDragAndDropPlay mode=1\nInit Path 1=/m\n", true},
                    AheadCase{"PlayAfterDropAndTheThirdFolder",
                              "[Lumbra Section]\nDragAndDropPlay mode=1\nInit Path 3=/m\n", true},
                    AheadCase{"PlayAfterDropOfAnotherValue",
                              "[Lumbra Section]\nDragAndDropPlay mode=2\nInit Path 1=/m\n", false},
                    AheadCase{"TheListKept", "[Lumbra Section]\nResume mode=1\n", true},
                    AheadCase{"TheListNotKept", "[Lumbra Section]\nResume mode=0\n", false},
                    AheadCase{"AnotherSection",
                              "[Other]\nResume mode=1\nDragAndDropPlay mode=1\n"
                              "Init Path 1=/m\n",
                              false}),
    [](const testing::TestParamInfo<AheadCase>& param) { return std::string(param.param.name); });

} // namespace
