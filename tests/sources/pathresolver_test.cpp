// One path from outside, as a drop, an open, a restored list or the add-files dialog takes it.
#include "localpaths.h"
#include "pathresolver.h"
#include "sources_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace sourcestest;

namespace {

// Resolves paths on real files in a temporary folder and compares the tracks handed to the
// callback with an expected list. The fixture builds one small tree under m_root before each test;
// Added resolves a single path in it and returns the tracks relative to that root, in callback
// order. Each test starts from default options, which stand for a drop, and sets just those it is
// about. The FoldersOnly test also reads the result's taken flag.
class Resolve : public testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {"m/b.mp3", "m/a.MP3", "m/sub/c.mp3", "m/notes.txt", "m/x.wav",
                                 "m/folder.mp3/d.mp3", "m/list.m3u"})
            Touch(QFile::decodeName(m_root) + QLatin1Char('/') + QString::fromUtf8(file));
        // The entry is relative, so it has to be joined to the list's own folder, m, to be found.
        // The file is closed when list goes out of scope, before the test body reads it.
        QFile list(QFile::decodeName(Path("m/list.m3u")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("sub/c.mp3\n");
    }
    // The current directory belongs to the whole process and a test may move it into m_dir. This
    // body runs before the members are destroyed, so the process has left the folder when m_dir
    // removes it.
    ~Resolve() override { QDir::setCurrent(m_startDirectory); }

    QByteArray Path(const char* relative) const { return m_root + '/' + relative; }

    QList<QByteArray> Added(const char* relative, const pathresolver::Options& options) {
        QList<QByteArray> added;
        pathresolver::Resolve(
            Path(relative), options,
            [&](QByteArrayView, QByteArrayView path) {
                // Cuts the root and the slash after it by length: with root "/tmp/x",
                // "/tmp/x/m/b.mp3" gives "m/b.mp3".
                added.push_back(path.toByteArray().mid(m_root.size() + 1));
            },
            [] { return true; });
        return added;
    }

    QTemporaryDir m_dir;
    // Must stay declared after m_dir, whose path it is initialised from.
    const QByteArray m_root = QFile::encodeName(m_dir.path());
    const QString m_startDirectory = QDir::currentPath();
};

TEST_F(Resolve, TakesMp3FilesAndFoldersAsADropDoes) {
    const pathresolver::Options drop;
    EXPECT_EQ(Added("m/b.mp3", drop), QList<QByteArray>{"m/b.mp3"});
    EXPECT_TRUE(Added("m/notes.txt", drop).isEmpty());
    EXPECT_TRUE(Added("m/gone.mp3", drop).isEmpty());
    EXPECT_TRUE(Added("m/list.m3u", drop).isEmpty()); // playlists are not opened
    // The subfolders' files are left out, ".MP3" counts as ".mp3", and a.MP3 comes first although
    // SetUp made b.mp3 first.
    EXPECT_EQ(Added("m", drop), (QList<QByteArray>{"m/a.MP3", "m/b.mp3"}));
    // A folder whose own name ends in ".mp3" gives its files, not itself.
    EXPECT_EQ(Added("m/folder.mp3", drop), QList<QByteArray>{"m/folder.mp3/d.mp3"});
}

TEST_F(Resolve, WalksSubfoldersWhenAskedTo) {
    pathresolver::Options options;
    options.folders = folderwalk::Depth::Recursive;
    EXPECT_EQ(Added("m", options),
              (QList<QByteArray>{"m/a.MP3", "m/b.mp3", "m/folder.mp3/d.mp3", "m/sub/c.mp3"}));
}

TEST_F(Resolve, EntersTheFolderOnlyWhenAskedTo) {
    pathresolver::Options options;
    Added("m/sub", options);
    // Shows that the folder was not already current, so the later match comes from enterFolders.
    EXPECT_NE(localpaths::CurrentDirectory(), Path("m/sub"));
    options.enterFolders = true;
    Added("m/sub", options);
    EXPECT_EQ(localpaths::CurrentDirectory(), Path("m/sub"));
}

TEST_F(Resolve, OpensPlaylistsWhenAskedTo) {
    pathresolver::Options options;
    options.playlists = true;
    EXPECT_EQ(Added("m/list.m3u", options), QList<QByteArray>{"m/sub/c.mp3"});
}

TEST_F(Resolve, TakesAnyExistingFileForARestoredList) {
    pathresolver::Options options;
    options.files = pathresolver::Files::AnyExisting;
    EXPECT_EQ(Added("m/x.wav", options), QList<QByteArray>{"m/x.wav"});
    EXPECT_TRUE(Added("m/gone.mp3", options).isEmpty());
}

// A startup folder: only a folder gives tracks; anything else is not taken.
TEST_F(Resolve, TakesOnlyFoldersForStartupFolders) {
    pathresolver::Options options;
    options.files = pathresolver::Files::FoldersOnly;
    EXPECT_EQ(Added("m", options), (QList<QByteArray>{"m/a.MP3", "m/b.mp3"}));
    EXPECT_TRUE(Added("m/b.mp3", options).isEmpty());
    const auto noTrack = [](QByteArrayView, QByteArrayView) { ADD_FAILURE(); };
    const auto always = [] { return true; };
    EXPECT_FALSE(pathresolver::Resolve(Path("m/b.mp3"), options, noTrack, always).taken);
    EXPECT_FALSE(pathresolver::Resolve(Path("none"), options, noTrack, always).taken);
    EXPECT_TRUE(pathresolver::Resolve(Path("m/sub/x"), {}, noTrack, always).taken == false);
}

// The add-files dialog's choice is added without a look, also a name typed that names nothing;
// a playlist among it is opened.
TEST_F(Resolve, TakesTheDialogsChoiceAsGiven) {
    pathresolver::Options options;
    options.files = pathresolver::Files::Unchecked;
    options.playlists = true;
    // SetUp never makes this file, and its name is not an MP3's either.
    EXPECT_EQ(Added("m/typed.ogg", options), QList<QByteArray>{"m/typed.ogg"});
    EXPECT_EQ(Added("m/list.m3u", options), QList<QByteArray>{"m/sub/c.mp3"});
}

} // namespace
