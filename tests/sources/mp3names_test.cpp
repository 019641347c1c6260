// The name tests and the one-level folder scan, on real folders.
#include "mp3names.h"
#include "sources_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include <unistd.h>

using namespace sourcestest;

namespace {

// One entry of a listed folder: its name and folder + "/" + name.
struct FolderEntry {
    QByteArray name;
    QByteArray path;
};

// The folder's listing as the scan hands it out, kept.
QList<FolderEntry> ScanFolder(const QByteArray& folder) {
    QList<FolderEntry> entries;
    // The visitor is given views, so both are copied into owned arrays. The entries then stay
    // valid whatever happens to the scan's storage after the visit.
    mp3names::VisitFolder(folder, [&entries](QByteArrayView name, QByteArrayView path) {
        entries.push_back({name.toByteArray(), path.toByteArray()});
    });
    return entries;
}

struct ExtensionCase {
    const char* path;
    bool isMp3;
};

class Mp3Extension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(Mp3Extension, ReadsTheTextAfterTheLastDot) {
    EXPECT_EQ(mp3names::HasMp3Extension(QByteArray(GetParam().path)), GetParam().isMp3);
}

// Letter case is ignored and only the text after the last dot counts, so song.mp3.bak is judged by
// bak. A name without a dot, such as mp3, fails, while .mp3 passes with nothing before the dot. In
// /m.mp3dir/song the last dot lies in the folder part, which must not make the file match.
INSTANTIATE_TEST_SUITE_P(
    Names, Mp3Extension,
    testing::Values(ExtensionCase{"/m/song.mp3", true}, ExtensionCase{"/m/song.Mp3", true},
                    ExtensionCase{"/m/SONG.MP3", true}, ExtensionCase{"/m/a.b.mP3", true},
                    ExtensionCase{"/m/日本語の曲.mp3", true}, ExtensionCase{"/m/.mp3", true},
                    ExtensionCase{"/m/notes.txt", false}, ExtensionCase{"/m/song.mp3.bak", false},
                    ExtensionCase{"/m/song.mp4", false}, ExtensionCase{"/m/song.mp33", false},
                    ExtensionCase{"/m/mp3", false}, ExtensionCase{"mp3", false},
                    ExtensionCase{"/m.mp3dir/song", false}, ExtensionCase{"", false},
                    // Shift-JIS: ソ.mp3, whose second byte is a backslash, and 日本.MP3.
                    ExtensionCase{"/m/\x83\x5c.mp3", true},
                    ExtensionCase{"/m/\x93\xfa\x96\x7b.MP3", true}));

struct FileNameCase {
    const char* path;
    const char* name;
};

class FileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(FileName, IsTheTextAfterTheLastSlash) {
    EXPECT_EQ(mp3names::FileNameOf(QByteArray(GetParam().path)), QByteArray(GetParam().name));
}

// Only the forward slash separates. A path without one is returned whole, a path ending in one
// gives an empty name, and bytes that are not UTF-8 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, FileName,
                         testing::Values(FileNameCase{"/music/a.mp3", "a.mp3"},
                                         FileNameCase{"/music/曲/b c.MP3", "b c.MP3"},
                                         FileNameCase{"a.mp3", "a.mp3"},
                                         FileNameCase{"/music//a.mp3", "a.mp3"},
                                         FileNameCase{"/music/", ""},
                                         FileNameCase{"/\x93\xfa/\x96\x7b.mp3", "\x96\x7b.mp3"}));

// Decodes the names for comparison with QString lists and keeps the order of the scan, so a wrong
// order fails the test as well as a wrong name.
QStringList Names(const QList<FolderEntry>& entries) {
    QStringList names;
    for (const auto& entry : entries)
        names.push_back(QFile::decodeName(entry.name));
    return names;
}

TEST(FolderScan, ListsMatchingFilesOneLevelDeepInNameOrder) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("music"));
    for (const char* name :
         {"b.MP3", "A.mp3", "c.Mp3", "a.mp3", "readme.txt", "d.mp3.bak", "with space.mp3",
          "日本語.mp3", "quote\".mp3", ".hidden.mp3", "new\nline.mp3"})
        Touch(root + QLatin1Char('/') + QString::fromUtf8(name));
    // Lies one level down, so it must not appear in the listing.
    Touch(root + QStringLiteral("/sub/inner.mp3"));
    // A folder whose own name matches the extension, which must still be left out.
    MakeDir(root + QStringLiteral("/folder.mp3"));
    // Links are judged by what they lead to: link.mp3 reaches a file and is listed, while
    // broken.mp3 reaches nothing and dirlink.mp3 reaches a folder, so both are left out.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a.mp3"), root + QStringLiteral("/link.mp3")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/broken.mp3")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/dirlink.mp3")));

    const auto entries = ScanFolder(QFile::encodeName(root));

    // A.mp3 and a.mp3 differ only in case and both stay, the capital first. The quote and the line
    // break are ordinary characters of a name.
    const QStringList expected = {
        QStringLiteral(".hidden.mp3"),    QStringLiteral("A.mp3"),
        QStringLiteral("a.mp3"),          QStringLiteral("b.MP3"),
        QStringLiteral("c.Mp3"),          QStringLiteral("link.mp3"),
        QStringLiteral("new\nline.mp3"),  QStringLiteral("quote\".mp3"),
        QStringLiteral("with space.mp3"), QString::fromUtf8("日本語.mp3")};
    EXPECT_EQ(Names(entries), expected);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.path, QFile::encodeName(root) + '/' + entry.name);
}

// The names visited are views of the storage handed to keep, zero-terminated there, and it holds
// them after the visit.
TEST(FolderScan, HandsTheStorageOfTheNamesItVisits) {
    QTemporaryDir dir;
    for (const char* name : {"b.mp3", "a.mp3", "日本語.mp3", "notes.txt"})
        Touch(dir.filePath(QString::fromUtf8(name)));
    Touch(dir.filePath(QStringLiteral("sub/c.mp3")));
    QByteArray kept;
    int keeps = 0;
    QList<std::pair<qsizetype, QByteArray>> seen; // where each name was, and the name
    mp3names::VisitFolder(
        QFile::encodeName(dir.path()),
        [&](QByteArrayView name, QByteArrayView) {
            // The offset is measured from kept, so it makes sense only if the storage was handed
            // over before the first name is visited.
            seen.push_back({name.data() - kept.constData(), name.toByteArray()});
        },
        {},
        [&](const QByteArray& names) {
            // Assigning a QByteArray shares its data instead of copying it. The address in kept is
            // therefore the one the visited views point into, and a deep copy here would make the
            // offsets meaningless.
            kept = names;
            ++keeps;
        });
    // The storage is handed over once for the whole folder, not once for each name.
    EXPECT_EQ(keeps, 1);
    // Three of the five files remain, as notes.txt has another extension and sub/c.mp3 is a level
    // down. The assertion also guards the front call at the end.
    ASSERT_EQ(seen.size(), 3);
    for (const auto& [offset, name] : seen) {
        ASSERT_GE(offset, 0);
        // Strictly less, to leave room for the closing zero inside the storage: the five bytes of
        // a.mp3 at offset 0 need a size of at least 6. These assertions come before the read
        // below, which would otherwise run out of bounds.
        ASSERT_LT(offset + name.size(), kept.size());
        // Built from a bare pointer, the array reads up to the first zero. Equality therefore
        // proves that a zero follows the name directly.
        EXPECT_EQ(QByteArray(kept.constData() + offset), name);
    }
    EXPECT_EQ(seen.front().second, "a.mp3");
}

TEST(FolderScan, ListsTheSameWayEveryTime) {
    QTemporaryDir dir;
    // 37 and 200 share no factor, so (i * 37) % 200 takes each value from 0 to 199 once, in
    // scrambled order: i = 1 gives 37 and i = 6 gives 22. The result is 200 different files that
    // are not created in name order.
    for (int i = 0; i < 200; ++i)
        Touch(dir.filePath(QStringLiteral("t%1.mp3").arg((i * 37) % 200)));
    const QByteArray folder = QFile::encodeName(dir.path());
    EXPECT_EQ(Names(ScanFolder(folder)), Names(ScanFolder(folder)));
}

TEST(FolderScan, PutsTheSeparatorAfterAFolderThatEndsInOne) {
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("a.mp3")));
    const auto entries = ScanFolder(QFile::encodeName(dir.path()) + '/');
    ASSERT_EQ(entries.size(), 1);
    // The separator is added even though the folder already ends in one. The double slash is
    // expected, because a path is exactly folder + "/" + name.
    EXPECT_EQ(entries.front().path, QFile::encodeName(dir.path()) + "//a.mp3");
}

// 日本.mp3 and 音楽.mp3 in Shift-JIS, beside a UTF-8 name: each entry keeps its own bytes.
TEST(FolderScan, KeepsTheBytesOfNamesThatAreNotUtf8) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // Held as bytes and created with TouchBytes, since a trip through QString would not preserve
    // the two Shift-JIS names.
    const QByteArray names[] = {"\x93\xfa\x96\x7b.mp3", "\x89\xb9\x8a\x79.mp3", "\xe6\x9b\xb2.mp3"};
    for (const QByteArray& name : names)
        TouchBytes(folder + '/' + name);

    const auto entries = ScanFolder(folder);

    QList<QByteArray> paths;
    for (const auto& entry : entries) {
        paths.push_back(entry.path);
        EXPECT_EQ(entry.path, folder + '/' + entry.name);
    }
    // Sorted by bytes, so the check does not depend on the order in which undecodable names are
    // visited. The first bytes 89, 93 and e6 give the expected order.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
              (QList<QByteArray>{folder + "/\x89\xb9\x8a\x79.mp3", folder + "/\x93\xfa\x96\x7b.mp3",
                                 folder + "/\xe6\x9b\xb2.mp3"}));
    // Qt cannot remove names it cannot decode: without this the folder stays behind.
    for (const QByteArray& name : names)
        EXPECT_EQ(::unlink((folder + '/' + name).constData()), 0);
}

struct EmptyScanCase {
    // Besides naming the test, the label is compared in the test body: the case must stay spelled
    // Unreadable for the super-user skip to apply.
    const char* label;
    // Sets up the case inside the temporary directory and returns the folder to scan. The
    // directory lives until the end of the test, so it still exists during the scan.
    QString (*make)(const QTemporaryDir&);
};

class ScanGivesNothing : public testing::TestWithParam<EmptyScanCase> {};

TEST_P(ScanGivesNothing, ForFolder) {
    if (std::string_view(GetParam().label) == "Unreadable" && geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    QTemporaryDir dir;
    EXPECT_TRUE(ScanFolder(QFile::encodeName(GetParam().make(dir))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ScanGivesNothing,
    testing::Values(EmptyScanCase{"Empty", [](const QTemporaryDir&) { return QString(); }},
                    EmptyScanCase{
                        "Missing",
                        [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("none")); }},
                    EmptyScanCase{"AFile",
                                  [](const QTemporaryDir& d) {
                                      // Touch returns the path of the file, so the scan is started
                                      // on a file instead of a folder.
                                      return Touch(d.filePath(QStringLiteral("file.mp3")));
                                  }},
                    EmptyScanCase{"NoMatches",
                                  [](const QTemporaryDir& d) {
                                      Touch(d.filePath(QStringLiteral("x/a.txt")));
                                      return d.filePath(QStringLiteral("x"));
                                  }},
                    EmptyScanCase{"Unreadable",
                                  [](const QTemporaryDir& d) {
                                      const QString folder =
                                          MakeDir(d.filePath(QStringLiteral("locked")));
                                      Touch(folder + QStringLiteral("/a.mp3"));
                                      // An empty set clears every permission bit. It has to follow
                                      // Touch, because a file could no longer be created in the
                                      // locked folder.
                                      QFile::setPermissions(folder, QFileDevice::Permissions());
                                      return folder;
                                  }}),
    [](const testing::TestParamInfo<EmptyScanCase>& param) { return param.param.label; });

TEST(FolderScan, TakesALongPathWhole) {
    QTemporaryDir dir;
    QString folder = dir.path();
    // Each pass adds a slash and 200 letters, so the path ends between 1500 and 1700 characters
    // long. The length comes from many components because a single name is commonly limited to 255
    // bytes.
    while (folder.size() < 1500)
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    Touch(folder + QStringLiteral("/long.mp3"));
    const auto entries = ScanFolder(QFile::encodeName(folder));
    ASSERT_EQ(entries.size(), 1);
    // Comparing the full path shows that nothing was cut off at some fixed buffer length.
    EXPECT_EQ(entries.front().path, QFile::encodeName(folder) + "/long.mp3");
}

} // namespace
