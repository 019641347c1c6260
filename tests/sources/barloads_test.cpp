// What the bar takes of a music library through its loads: folders with their subfolders (always
// for opens from outside, with Subfolder mode 1 for drops and startup folders) and playlists at
// their place in a drop or an open, with what plays after them.
#include "bartestaccess.h"
#include "settingkeys.h"
#include "sources_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace sourcestest;

namespace {

using Paths = QList<QByteArray>;

// A library: two artists with an album each, a hidden folder, a loose track, a playlist.
class BarLoads : public testing::Test {
protected:
    void SetUp() override {
        for (const char* file :
             {"Music/loose.mp3", "Music/B Artist/Album/2.mp3", "Music/B Artist/Album/1.mp3",
              "Music/a artist/x.mp3", "Music/.cache/hidden.mp3", "Other/o.mp3"})
            Touch(Path(file));
        WritePlaylist("Lists/mix.m3u8", "#EXTM3U\n../Other/o.mp3\n../Music/a artist\n"
                                        "http://example.invalid/stream.mp3\n../gone.mp3\n");
    }
    void Start(int subfolderMode, int playAfterDrop = 0) {
        m_rig.WriteSetting(SettingKeys::kSubfolderMode, subfolderMode);
        m_rig.WriteSetting(SettingKeys::kDragAndDropPlayMode, playAfterDrop);
        m_rig.Start();
        m_rig.m_device.Clear();
    }
    QString Path(const char* relative) const {
        return m_rig.m_dir.filePath(QString::fromUtf8(relative));
    }
    QByteArray Bytes(const char* relative) const { return QFile::encodeName(Path(relative)); }
    void WritePlaylist(const char* relative, const QByteArray& contents) const {
        QFile file(Touch(Path(relative)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // The list's paths, relative to the test's folder.
    Paths Added() const {
        Paths paths;
        const qsizetype root = QFile::encodeName(m_rig.m_dir.path()).size() + 1;
        for (const QByteArray& path : m_rig.TrackPaths())
            paths.push_back(path.mid(root));
        return paths;
    }

    BarRig m_rig;
};

const Paths kMusicOneLevel{"Music/loose.mp3"};
const Paths kMusicWalked{"Music/loose.mp3", "Music/a artist/x.mp3", "Music/B Artist/Album/1.mp3",
                         "Music/B Artist/Album/2.mp3"};

TEST_F(BarLoads, ADropTakesAFolderOneLevelDeepByDefault) {
    Start(0);
    m_rig.m_bar->OnDropFiles({Bytes("Music")});
    ASSERT_TRUE(m_rig.WaitForTracks());
    EXPECT_EQ(Added(), kMusicOneLevel);
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
}

TEST_F(BarLoads, ADropTakesTheSubfoldersInSubfolderMode) {
    Start(1);
    m_rig.m_bar->OnDropFiles({Bytes("Music")});
    ASSERT_TRUE(m_rig.WaitForTracks());
    EXPECT_EQ(Added(), kMusicWalked);
}

// The playlist's entries come at its place among the dropped items; its folder entry is walked
// whatever the mode; the last track added plays with play after drop on.
TEST_F(BarLoads, ADroppedPlaylistAddsItsEntriesAtItsPlace) {
    Start(0, 1);
    testing::internal::CaptureStderr();
    m_rig.m_bar->OnDropFiles(
        {Bytes("Music/loose.mp3"), Bytes("Lists/mix.m3u8"), Bytes("Music/B Artist/Album/2.mp3")});
    ASSERT_TRUE(m_rig.WaitForTracks());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Added(), (Paths{"Music/loose.mp3", "Lists/../Other/o.mp3",
                              "Lists/../Music/a artist/x.mp3", "Music/B Artist/Album/2.mp3"}));
    EXPECT_TRUE(m_rig.SentAll(m_rig.PlayCommandsFor(Bytes("Music/B Artist/Album/2.mp3"))));
    // One line for the playlist, with what was skipped and why.
    EXPECT_NE(errors.find(": 2 added, skipped 2 (1 missing, 1 remote)"), std::string::npos)
        << errors;
    EXPECT_TRUE(m_rig.m_messages.isEmpty());
}

TEST_F(BarLoads, APlaylistThatAddsNothingShowsTheFileMessageOnce) {
    Start(0);
    WritePlaylist("Lists/dead.m3u", "C:\\Music\\a.mp3\r\n../gone.mp3\r\n");
    m_rig.m_bar->OnDropFiles({Bytes("Lists/dead.m3u"), Bytes("Lists/dead.m3u")});
    ASSERT_TRUE(m_rig.WaitForTracks());
    EXPECT_TRUE(Added().isEmpty());
    EXPECT_EQ(m_rig.m_messages,
              QStringList{Path("Lists/dead.m3u") + QString::fromUtf8("が読み込めません")});
    EXPECT_EQ(m_rig.TransportState(), kAllOff);
}

// An open from outside walks the subfolders whatever the mode, opens playlists, and plays the
// first track it added.
TEST_F(BarLoads, AnOpenTakesSubfoldersAndPlaylistsAndPlaysTheFirstTrackAdded) {
    Start(0);
    m_rig.m_bar->OnDropFiles({Bytes("Other/o.mp3")});
    ASSERT_TRUE(m_rig.WaitForTracks());
    m_rig.m_device.Clear();
    m_rig.m_bar->OnOpenFiles({Bytes("Music"), Bytes("Lists/mix.m3u8")});
    ASSERT_TRUE(m_rig.WaitForTracks());
    EXPECT_EQ(Added(), (Paths{"Other/o.mp3"} + kMusicWalked +
                        Paths{"Lists/../Other/o.mp3", "Lists/../Music/a artist/x.mp3"}));
    EXPECT_TRUE(m_rig.SentAll(m_rig.PlayCommandsFor(Bytes("Music/loose.mp3"))));
    EXPECT_EQ(m_rig.TransportState(), kPlaying);
}

TEST_F(BarLoads, StartupFoldersTakeTheSubfoldersInSubfolderMode) {
    m_rig.WriteSetting(SettingKeys::kInitPath1, Path("Music"));
    m_rig.WriteSetting(SettingKeys::kInitPath2, Path("Other"));
    Start(1);
    EXPECT_EQ(Added(), (kMusicWalked + Paths{"Other/o.mp3"}));
    EXPECT_EQ(BarTestAccess::StartupTracksLoaded(*m_rig.m_bar), 1);
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
}

TEST_F(BarLoads, StartupFoldersStayOneLevelDeepByDefault) {
    m_rig.WriteSetting(SettingKeys::kInitPath1, Path("Music"));
    Start(0);
    EXPECT_EQ(Added(), kMusicOneLevel);
}

} // namespace
