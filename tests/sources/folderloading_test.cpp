// Startup folders: loaded by start-up from the profile, followed by the after-adding rule.
#include "bartestaccess.h"
#include "controlids.h"
#include "settingkeys.h"
#include "sources_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>

using namespace sourcestest;

namespace {

using Tracks = std::vector<std::pair<QString, QString>>;

// Every test prepares the disk and the profile through m_rig before calling Start, because the
// startup folders are read from the settings while the bar starts. A setting written after Start
// would have no part in what is loaded.
class StartupFolders : public testing::Test {
protected:
    QString Path(const char* name) const { return m_rig.m_dir.filePath(QString::fromUtf8(name)); }
    // A folder holding the given files; returns its path.
    QString Folder(const char* name, std::initializer_list<const char*> files) const {
        // The files are created in the order given, so a caller can list them out of name order to
        // show that loading sorts them.
        const QString folder = MakeDir(Path(name));
        for (const char* file : files)
            Touch(folder + QLatin1Char('/') + QString::fromUtf8(file));
        return folder;
    }
    // Looks for one exact command string, so a command that merely contains the word play does not
    // count. The list is kept in a local so that both iterators belong to the same object.
    bool SentPlay() const {
        const auto sent = m_rig.m_device.Commands();
        return std::find(sent.begin(), sent.end(), "play mp_dev notify") != sent.end();
    }

    BarRig m_rig;
};

TEST_F(StartupFolders, EmptySettingsLoadNothingAndShowNothing) {
    m_rig.Start();

    EXPECT_TRUE(m_rig.Tracks().empty());
    EXPECT_EQ(BarTestAccess::StartupTracksLoaded(*m_rig.m_bar), 0);
    EXPECT_EQ(m_rig.TransportState(), kAllOff);
    EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8("Lumbra β"));
    EXPECT_TRUE(m_rig.m_messages.isEmpty());
    EXPECT_FALSE(SentPlay());
}

TEST_F(StartupFolders, ThreeFoldersLoadInOrder) {
    // The files are created as b, a and e, d, with mixed-case extensions. The expected order a, b,
    // c, d, e therefore shows sorting by name and a match that ignores letter case, while skip.txt
    // is left out.
    const QString one = Folder("one", {"b.mp3", "a.MP3", "skip.txt"});
    const QString two = Folder("two", {"c.mp3"});
    const QString three = Folder("three", {"e.Mp3", "d.mp3"});
    m_rig.WriteSetting(SettingKeys::kInitPath1, one);
    m_rig.WriteSetting(SettingKeys::kInitPath2, two);
    m_rig.WriteSetting(SettingKeys::kInitPath3, three);

    m_rig.Start();

    // Each pair is the title and the path. The title is the file name without its extension, and
    // the path keeps the extension as it is spelled on disk, such as a.MP3.
    EXPECT_EQ(m_rig.Tracks(), (Tracks{{QStringLiteral("a"), one + QStringLiteral("/a.MP3")},
                                      {QStringLiteral("b"), one + QStringLiteral("/b.mp3")},
                                      {QStringLiteral("c"), two + QStringLiteral("/c.mp3")},
                                      {QStringLiteral("d"), three + QStringLiteral("/d.mp3")},
                                      {QStringLiteral("e"), three + QStringLiteral("/e.Mp3")}}));
    // The combo box ends up on the last track added, not the first.
    EXPECT_EQ(m_rig.ComboShown(), QStringLiteral("e"));
    // Five tracks give 1 here, so this value does not count tracks.
    EXPECT_EQ(BarTestAccess::StartupTracksLoaded(*m_rig.m_bar), 1);
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
    EXPECT_FALSE(SentPlay());
    // The last of the three folders is left as the current one. The expected path is made
    // canonical because the temporary directory may be reached through a symbolic link, which
    // currentPath reports resolved.
    EXPECT_EQ(QDir::currentPath(), QDir(three).canonicalPath());
}

TEST_F(StartupFolders, WithPlayAfterDropTheLastTrackPlays) {
    const QString folder = Folder("music", {"a.mp3", "z.mp3"});
    // Only the second setting is filled, so an empty first setting must not stop the ones after it
    // from loading.
    m_rig.WriteSetting(SettingKeys::kInitPath2, folder);
    m_rig.WriteSetting(SettingKeys::kDragAndDropPlayMode, 1);

    m_rig.Start();

    EXPECT_TRUE(m_rig.SentAll(m_rig.PlayCommandsFor(folder + QStringLiteral("/z.mp3"))));
    // Index 1 is z.mp3, the second of the two tracks in name order.
    EXPECT_EQ(m_rig.m_bar->CurrentIndex(), 1);
    EXPECT_EQ(m_rig.TransportState(), kPlaying);
}

TEST_F(StartupFolders, PlayAfterDropOtherThanOneDoesNotPlay) {
    m_rig.WriteSetting(SettingKeys::kInitPath1, Folder("music", {"a.mp3"}));
    // Playing is tied to the value 1. The value 2 leaves the bar ready but silent, the same state
    // as with no play setting written.
    m_rig.WriteSetting(SettingKeys::kDragAndDropPlayMode, 2);

    m_rig.Start();

    EXPECT_FALSE(SentPlay());
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
}

// A startup folder setting that loads nothing, and whether it still becomes the current folder.
struct NothingCase {
    // Used as the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* label;
    // A plain function pointer, so the lambdas below cannot capture and get the temporary root as
    // an argument. Each one creates what its case needs and returns the path to store in the
    // setting.
    QString (*make)(const QString& root);
    bool becomesCurrent;
    bool logged; // a line on standard error says the folder is not there
};

// StartupFolders already derives from testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class StartupFolderLoadsNothing : public StartupFolders,
                                  public testing::WithParamInterface<NothingCase> {};

TEST_P(StartupFolderLoadsNothing, AndStartUpSkipsTheAfterAddingRule) {
    const QString folder = GetParam().make(m_rig.m_dir.path());
    m_rig.WriteSetting(SettingKeys::kInitPath1, folder);
    // With this mode a loaded track would start playing, so the all-off state and the absence of a
    // play command below show that the rule did not run.
    m_rig.WriteSetting(SettingKeys::kDragAndDropPlayMode, 1);

    // Capturing has to begin before Start, since the message is written during start-up. Reading
    // the capture ends it and restores standard error.
    testing::internal::CaptureStderr();
    m_rig.Start();
    const std::string errors = testing::internal::GetCapturedStderr();

    const std::string line =
        "lumbra.sources: startup folder " + folder.toStdString() + " not loaded: no such folder\n";
    // Comparing the two booleans checks both directions: the line must be present when logged is
    // true and absent when it is false.
    EXPECT_EQ(errors.find(line) != std::string::npos, GetParam().logged) << errors;
    EXPECT_TRUE(m_rig.Tracks().empty());
    EXPECT_EQ(BarTestAccess::StartupTracksLoaded(*m_rig.m_bar), 0);
    EXPECT_EQ(m_rig.TransportState(), kAllOff);
    EXPECT_FALSE(SentPlay());
    EXPECT_TRUE(m_rig.m_messages.isEmpty());
    // For a path that does not exist canonicalPath is empty, so the comparison means something
    // only when the folder is there.
    if (GetParam().becomesCurrent) {
        EXPECT_EQ(QDir::currentPath(), QDir(folder).canonicalPath());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartupFolderLoadsNothing,
    testing::Values(
        NothingCase{"Missing",
                    [](const QString& root) { return root + QStringLiteral("/missing"); }, false,
                    true},
        NothingCase{"AFilePath",
                    [](const QString& root) { return Touch(root + QStringLiteral("/file.mp3")); },
                    false, true},
        NothingCase{"EmptyFolder",
                    [](const QString& root) { return MakeDir(root + QStringLiteral("/empty")); },
                    true, false},
        NothingCase{"OnlyOtherFiles",
                    [](const QString& root) {
                        // Neither entry counts as a track: a.ogg has another extension, and
                        // sub.mp3 has the right one but is a folder.
                        Touch(root + QStringLiteral("/other/a.ogg"));
                        MakeDir(root + QStringLiteral("/other/sub.mp3"));
                        return root + QStringLiteral("/other");
                    },
                    true, false},
        NothingCase{
            "OddName",
            // The profile cannot hold the line break: the setting stays empty.
            [](const QString& root) { return root + QStringLiteral("/\"quoted\" *?[x]\n"); }, false,
            false}),
    [](const testing::TestParamInfo<NothingCase>& param) { return param.param.label; });

TEST_F(StartupFolders, ARelativeFolderGivesTracksThatSurviveTheMove) {
    const QString folder = Folder("rel", {"a.mp3"});
    m_rig.Start();
    // Set after Start and before LoadFolder, so that the relative name "rel" is looked up under
    // the temporary directory.
    QDir::setCurrent(m_rig.m_dir.path());

    m_rig.m_bar->LoadFolder("rel");
    // Stops the test if the tracks do not arrive, so the checks below never read an unfinished
    // list.
    ASSERT_TRUE(m_rig.WaitForTracks());

    // The stored path must be absolute. A track kept as rel/a.mp3 would stop resolving as soon as
    // the current directory changed.
    EXPECT_EQ(m_rig.Tracks(),
              (Tracks{{QStringLiteral("a"), m_rig.m_dir.path() + QStringLiteral("/rel/a.mp3")}}));
    // The value also becomes 1 for a folder loaded by a call after start-up.
    EXPECT_EQ(BarTestAccess::StartupTracksLoaded(*m_rig.m_bar), 1);
}

TEST_F(StartupFolders, LoadFolderLeavesTheControlsToTheAfterAddingRule) {
    m_rig.Start();
    m_rig.m_bar->LoadFolder(Folder("music", {"a.mp3"}).toUtf8());
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_EQ(m_rig.Tracks().size(), 1u);
    // The track is in the list but the controls have not moved: filling the list and updating the
    // transport are separate steps.
    EXPECT_EQ(m_rig.TransportState(), kAllOff);

    // This second step brings the controls up to date. With no play setting written it ends at
    // ready, not playing.
    m_rig.m_bar->ApplyAfterAdding();
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
}

} // namespace
