// The folder walk, one level and with subfolders, on real trees: name order, depth first,
// hidden folders left out, links that lead back read once, names that are not UTF-8.
#include "folderwalk.h"
#include "sources_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace sourcestest;

namespace {

// A temporary folder removed by its bytes: Qt cannot remove names it cannot decode.
class ByteTree : public testing::Test {
protected:
    ~ByteTree() override {
        std::error_code error;
        std::filesystem::remove_all(m_root.toStdString(), error);
    }

    QByteArray Path(const char* relative) const { return m_root + '/' + relative; }
    QByteArray Touch(const char* relative) const { return TouchBytes(Path(relative)); }
    void Link(const char* target, const char* relative) const {
        ASSERT_EQ(::symlink(target, Path(relative).constData()), 0) << relative;
    }

    // The paths the walk visits, relative to the root, in order.
    QList<QByteArray> Walked(const char* folder, folderwalk::Depth depth) const {
        QList<QByteArray> paths;
        const QByteArray start = *folder ? Path(folder) : m_root;
        folderwalk::Walk(start, depth, [&](QByteArrayView name, QByteArrayView path) {
            EXPECT_TRUE(path.endsWith(name));
            paths.push_back(path.toByteArray().mid(m_root.size() + 1));
        });
        return paths;
    }

    QTemporaryDir m_dir;
    const QByteArray m_root = QFile::encodeName(m_dir.path()) + "/music";
};

// A library as it is laid out: a folder's own files first, then its subfolders in name order,
// each one whole before the next.
TEST_F(ByteTree, WalksTheFolderFirstThenEachSubfolderInNameOrderDepthFirst) {
    for (const char* file :
         {"b.mp3", "A.mp3", "notes.txt", "Artist B/Album 2/02.mp3", "Artist B/Album 2/01.MP3",
          "Artist B/Album 1/x.mp3", "artist a/solo.mp3", "artist a/Live/1.mp3", "artist a/z.mp3",
          "artist a/Live/cover.jpg", "Empty/", "Artist B/loose.mp3", "dir.mp3/inner.mp3"})
        Touch(file);

    EXPECT_EQ(Walked("", folderwalk::Depth::Recursive),
              (QList<QByteArray>{"A.mp3", "b.mp3", "artist a/solo.mp3", "artist a/z.mp3",
                                 "artist a/Live/1.mp3", "Artist B/loose.mp3",
                                 "Artist B/Album 1/x.mp3", "Artist B/Album 2/01.MP3",
                                 "Artist B/Album 2/02.mp3", "dir.mp3/inner.mp3"}));
    EXPECT_EQ(Walked("", folderwalk::Depth::OneLevel), (QList<QByteArray>{"A.mp3", "b.mp3"}));
}

TEST_F(ByteTree, LeavesHiddenFoldersOut) {
    for (const char* file : {"a.mp3", ".hidden/h.mp3", ".git/objects/x.mp3", "sub/.cache/c.mp3",
                             "sub/s.mp3", "sub/.dot.mp3"})
        Touch(file);
    // Hidden files are files like any other, as a one-level scan takes them.
    EXPECT_EQ(Walked("", folderwalk::Depth::Recursive),
              (QList<QByteArray>{"a.mp3", "sub/.dot.mp3", "sub/s.mp3"}));
}

// A link back to the root, a link to a folder walked already, a link to a folder met later and a
// loop of two links: each folder is read once, at the first name that reaches it, and the walk
// ends.
TEST_F(ByteTree, ReadsAFolderReachedTwiceOnceAndEndsALinkLoop) {
    for (const char* file : {"a.mp3", "b/b.mp3", "c/c.mp3", "loop1/"})
        Touch(file);
    Link("..", "b/up");             // the root again
    Link("../c", "b/to c");         // c, reached through b before c itself
    Link("b", "bb");                // b again
    Link("../loop2", "loop1/next"); // loop1 -> loop2 -> loop1
    ASSERT_EQ(::mkdir(Path("loop2").constData(), 0755), 0);
    Link("../loop1", "loop2/back");
    Touch("loop2/l.mp3");

    EXPECT_EQ(Walked("", folderwalk::Depth::Recursive),
              (QList<QByteArray>{"a.mp3", "b/b.mp3", "b/to c/c.mp3", "loop1/next/l.mp3"}));
}

TEST_F(ByteTree, StartsAtALinkToItself) {
    Touch("real/a.mp3");
    Link(".", "real/self");
    EXPECT_EQ(Walked("real/self", folderwalk::Depth::Recursive),
              (QList<QByteArray>{"real/self/a.mp3"}));
}

// 日本 (a folder) and 音楽.mp3 in Shift-JIS, beside UTF-8 names: every path keeps its bytes.
TEST_F(ByteTree, KeepsTheBytesOfNamesThatAreNotUtf8) {
    Touch("\x93\xfa\x96\x7b/\x89\xb9\x8a\x79.mp3");
    Touch("\x93\xfa\x96\x7b/\xe6\x9b\xb2.mp3");
    Touch("\xff/x.mp3");
    Touch("u/\xe6\x9b\xb2.mp3");

    const QList<QByteArray> walked = Walked("", folderwalk::Depth::Recursive);
    // Names that do not decode sort after those that do, by the text shown for them.
    EXPECT_EQ(walked, (QList<QByteArray>{"u/\xe6\x9b\xb2.mp3", "\xff/x.mp3",
                                         "\x93\xfa\x96\x7b/\xe6\x9b\xb2.mp3",
                                         "\x93\xfa\x96\x7b/\x89\xb9\x8a\x79.mp3"}));
    for (const QByteArray& path : walked)
        EXPECT_EQ(::access(Path(path.constData()).constData(), F_OK), 0) << path.toStdString();
}

TEST_F(ByteTree, StopsWhenProgressSaysSo) {
    for (const char* file : {"a.mp3", "s1/b.mp3", "s2/c.mp3"})
        Touch(file);
    QList<QByteArray> paths;
    int calls = 0;
    const bool finished = folderwalk::Walk(
        m_root, folderwalk::Depth::Recursive,
        [&](QByteArrayView, QByteArrayView path) { paths.push_back(path.toByteArray()); },
        [&] {
            ++calls;
            return false;
        });
    EXPECT_FALSE(finished);
    EXPECT_EQ(paths, QList<QByteArray>{Path("a.mp3")});
    EXPECT_EQ(calls, 1);
}

TEST_F(ByteTree, GivesNothingForAMissingFolderOrAFile) {
    Touch("a.mp3");
    EXPECT_TRUE(Walked("none", folderwalk::Depth::Recursive).isEmpty());
    EXPECT_TRUE(Walked("a.mp3", folderwalk::Depth::Recursive).isEmpty());
}

} // namespace
