// Playlists as players and tools write them, opened on real files: the paths added, in order,
// and the entries skipped, by reason.
#include "pathresolver.h"
#include "playlistreader.h"
#include "sources_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sourcestest;

namespace {

// Writes playlists byte for byte into a temporary tree, opens them through pathresolver::Resolve
// and compares the tracks, their order and the skip report. The Playlist fixture makes the files
// that entries can name, and one parameterised test body runs for each PlaylistCase. The
// PlaylistParse tests call playlistreader directly with invented paths, so they show what is
// decided from the text alone, before any file is looked for.
struct PlaylistCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* label;
    const char* file;        // the playlist, under the root
    QByteArray contents;     // "ROOT" stands for the root's path
    QList<QByteArray> added; // relative to the root
    const char* skipped;     // SkipCounts::Describe
};

// The files the playlists name: a library, a folder with a Shift-JIS name of its own (日本), a
// text file.
class Playlist : public testing::TestWithParam<PlaylistCase> {
protected:
    void SetUp() override {
        // The Shift-JIS name is not valid UTF-8, so the names stay byte strings; a trip through
        // QString could replace those bytes.
        for (const char* file :
             {"Music/Artist/Album/01 Intro.mp3", "Music/Artist/Album/02 Song.mp3",
              "Music/日本語/曲.mp3", "Music/sjis/\x93\xfa\x96\x7b.mp3", "Music/notes.txt"})
            TouchBytes(m_root + '/' + file);
    }
    // Clears the tree by its byte path before m_dir is destroyed. The error_code overload reports
    // a failure instead of throwing, which must not happen in a destructor.
    ~Playlist() override {
        std::error_code error;
        std::filesystem::remove_all(m_root.toStdString(), error);
    }

    QTemporaryDir m_dir;
    const QByteArray m_root = QFile::encodeName(m_dir.path()) + "/root";
};

TEST_P(Playlist, AddsItsEntriesInOrder) {
    const PlaylistCase& c = GetParam();
    const QByteArray path = m_root + '/' + c.file;
    // An ofstream creates no folders, and SetUp makes only those under Music; touching the file
    // first gives it its folder, such as lists/sub.
    TouchBytes(path);
    QByteArray contents = c.contents;
    // The root differs from run to run, so absolute entries are completed here, in a copy, as the
    // case itself is const.
    contents.replace("ROOT", m_root);
    // Binary mode and an explicit size bring CR, LF and NUL bytes to the disk unchanged. The
    // temporary stream closes at the end of the statement, so the file is complete before Resolve
    // opens it.
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(contents.constData(), contents.size());

    QList<QByteArray> added;
    pathresolver::Options options;
    options.playlists = true;
    const auto resolved = pathresolver::Resolve(
        path, options,
        [&](QByteArrayView name, QByteArrayView track) {
            EXPECT_TRUE(track.endsWith(name));
            // The cut below goes by length and relies on this prefix.
            EXPECT_TRUE(track.startsWith(m_root + '/'));
            added.push_back(track.toByteArray().mid(m_root.size() + 1));
        },
        [] { return true; });

    EXPECT_EQ(added, c.added);
    const auto& report = resolved.playlist;
    // ASSERT, since the checks below dereference the report.
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->path, path);
    // Counts tracks, not entries: in FolderAndNotMp3Entries three entries give three tracks, two
    // from the Artist folder, one from sjis and none from notes.txt.
    EXPECT_EQ(report->added, c.added.size());
    EXPECT_FALSE(report->unreadable);
    EXPECT_EQ(report->skipped.Describe(), QByteArray(c.skipped));
}

// NUL bytes, bytes that are no text, a PNG's header, line ends inside them.
const char kGarbage[] = "\x00\xff\xfe\x01\n\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x80.mp3\n";

// Relative to the root. Cases in lists/ put "lists/../" in front, because an entry is joined to
// its playlist's folder and the ".." is kept in the result.
const QByteArray kIntro = "Music/Artist/Album/01 Intro.mp3";
const QByteArray kSong = "Music/Artist/Album/02 Song.mp3";
const QByteArray kJapanese = "Music/日本語/曲.mp3";

// Some expectations are easy to miss. The PLS tracks come in the order of their numbers, so File1
// precedes File2 although it is written later, and "file3" counts despite its lower case. A file
// URI is local with no host or with localhost, and remote with another host. In BinaryGarbage,
// sizeof minus one keeps the NUL bytes and drops only the terminator; its four line feeds make
// four entries, and a name that does not exist counts as missing even without an MP3 extension.
INSTANTIATE_TEST_SUITE_P(
    RealWorld, Playlist,
    testing::Values(
        PlaylistCase{"ExtInf",
                     "lists/player.m3u",
                     "#EXTM3U\n#EXTINF:215,Artist - Intro\nROOT/Music/Artist/Album/01 Intro.mp3\n"
                     "#EXTINF:180,Artist - Song\nROOT/Music/Artist/Album/02 Song.mp3\n",
                     {kIntro, kSong},
                     "0"},
        PlaylistCase{"RelativeFromASubfolder",
                     "lists/sub/relative.m3u8",
                     "../../Music/Artist/Album/02 Song.mp3\n../../Music/日本語/曲.mp3\n",
                     {"lists/sub/../../" + kSong, "lists/sub/../../" + kJapanese},
                     "0"},
        PlaylistCase{"RelativeInItsOwnFolder",
                     "Music/here.m3u",
                     "./Artist/Album/01 Intro.mp3\nArtist/Album/02 Song.mp3",
                     {kIntro, kSong},
                     "0"},
        PlaylistCase{"FileUrisWithPercentEncodedJapanese",
                     "lists/uris.m3u8",
                     "file://ROOT/Music/%E6%97%A5%E6%9C%AC%E8%AA%9E/%E6%9B%B2.mp3\n"
                     "file://localhostROOT/Music/Artist/Album/01%20Intro.mp3\n"
                     "FILE:ROOT/Music/Artist/Album/02%20Song.mp3\n"
                     "file://otherhostROOT/Music/Artist/Album/01%20Intro.mp3\n",
                     {kJapanese, kIntro, kSong},
                     "1 (1 remote)"},
        // 日本語/曲.mp3 in Shift-JIS names the UTF-8 file; 日本.mp3 names the file whose name kept
        // its Shift-JIS bytes.
        PlaylistCase{
            "ShiftJis",
            "lists/japanese.m3u",
            "#EXTM3U\r\n#EXTINF:100,\x8b\xc8\r\n../Music/\x93\xfa\x96\x7b\x8c\xea/\x8b\xc8.mp3\r\n"
            "../Music/sjis/\x93\xfa\x96\x7b.mp3\r\n",
            {"lists/../" + kJapanese, "lists/../Music/sjis/\x93\xfa\x96\x7b.mp3"},
            "0"},
        PlaylistCase{"PlsWithNumberOfEntries",
                     "lists/radio.pls",
                     "[playlist]\nNumberOfEntries=3\nFile2=../Music/Artist/Album/02 Song.mp3\n"
                     "Title2=Song\nLength2=180\nFile1=ROOT/Music/Artist/Album/01 Intro.mp3\n"
                     "Title1=Intro\nfile3=http://radio.example/stream\nVersion=2\n",
                     {kIntro, "lists/../" + kSong},
                     "1 (1 remote)"},
        PlaylistCase{"CrlfWithByteOrderMark",
                     "lists/bom.m3u",
                     "\xEF\xBB\xBF#EXTM3U\r\n\r\n../Music/Artist/Album/01 Intro.mp3\r\n  \r\n"
                     "ROOT/Music/日本語/曲.mp3\r\n",
                     {"lists/../" + kIntro, kJapanese},
                     "0"},
        PlaylistCase{"WindowsPaths",
                     "lists/windows.m3u",
                     "C:\\Music\\a.mp3\r\nd:/Music/b.mp3\r\n\\\\server\\share\\c.mp3\r\n"
                     "../Music/Artist/Album/01 Intro.mp3\r\n",
                     {"lists/../" + kIntro},
                     "3 (3 another system's path)"},
        PlaylistCase{"MissingFile",
                     "lists/missing.m3u",
                     "../Music/gone.mp3\n../Music/Artist/Album/02 Song.mp3\n",
                     {"lists/../" + kSong},
                     "1 (1 missing)"},
        PlaylistCase{"HttpEntries",
                     "lists/web.m3u8",
                     "http://example.com/a.mp3\nhttps://example.com/b.mp3\n"
                     "../Music/Artist/Album/01 Intro.mp3\n",
                     {"lists/../" + kIntro},
                     "2 (2 remote)"},
        PlaylistCase{"NestedPlaylists",
                     "lists/outer.m3u",
                     "inner.m3u\n../Music/Artist/Album/01 Intro.mp3\nmore.PLS\nother.m3u8\n",
                     {"lists/../" + kIntro},
                     "3 (3 playlist)"},
        PlaylistCase{"FolderAndNotMp3Entries",
                     "lists/folders.m3u",
                     "../Music/Artist\n../Music/notes.txt\n../Music/sjis\n",
                     {"lists/../Music/Artist/Album/01 Intro.mp3",
                      "lists/../Music/Artist/Album/02 Song.mp3",
                      "lists/../Music/sjis/\x93\xfa\x96\x7b.mp3"},
                     "1 (1 not MP3)"},
        PlaylistCase{"Empty", "lists/empty.m3u", "", {}, "0"},
        PlaylistCase{"BinaryGarbage",
                     "lists/garbage.m3u",
                     QByteArray(kGarbage, sizeof kGarbage - 1),
                     {},
                     "4 (4 missing)"}),
    [](const testing::TestParamInfo<PlaylistCase>& param) { return param.param.label; });

// The parse alone: what each kind of line becomes, with no file looked at.
TEST(PlaylistParse, GivesAbsolutePathsAndCountsWhatCannotBeLocal) {
    // The second argument gives the folder for relative entries and the extension that sets the
    // format; the playlist need not exist.
    const playlistreader::Parsed parsed = playlistreader::Parse(
        "/abs/a.mp3\nrel/b.mp3\n#comment\nfile:///c%20d.mp3\nsmb://host/e.mp3\nE:\\f.mp3\n"
        "file:relative.mp3\n",
        "/lists/p.m3u");
    // "rel/b.mp3" is joined to /lists, "%20" becomes a space, and the comment line is neither an
    // entry nor a skip.
    EXPECT_EQ(parsed.entries, (std::vector<playlistreader::Entry>{
                                  {"/abs/a.mp3", {}}, {"/lists/rel/b.mp3", {}}, {"/c d.mp3", {}}}));
    // The two remote ones are the smb address and "file:relative.mp3", a file URI without an
    // absolute path; "E:\" is the other system's path.
    EXPECT_EQ(parsed.skipped.Describe(), "3 (2 remote, 1 another system's path)");
}

TEST(PlaylistParse, ReadsAPlaylistAtTheRootAndKeepsTheUndecodedBytes) {
    const playlistreader::Parsed parsed = playlistreader::Parse("\xe9t\xe9.mp3\n", "/p.m3u");
    // The bytes are not valid UTF-8, so they are decoded, and \xe9 becomes \xc3\xa9. The second
    // field keeps the path in its original bytes, for a file whose name was never converted, as in
    // the ShiftJis case; it is empty when the text was taken as it stood. At the root, the join
    // must give one slash, not two.
    EXPECT_EQ(parsed.entries, (std::vector<playlistreader::Entry>{
                                  {"/\xc3\xa9t\xc3\xa9.mp3", "/\xe9t\xe9.mp3"}})); // Latin-1
    // A .m3u8 is UTF-8 whatever its bytes: they are taken as they are.
    EXPECT_EQ(playlistreader::Parse("\xe9t\xe9.mp3\n", "/p.m3u8").entries,
              (std::vector<playlistreader::Entry>{{"/\xe9t\xe9.mp3", {}}}));
}

TEST(PlaylistParse, KnowsPlaylistsByTheirExtension) {
    EXPECT_EQ(playlistreader::FormatOf("/a/b.M3U"), playlistreader::Format::M3u);
    EXPECT_EQ(playlistreader::FormatOf("/a/b.m3u8"), playlistreader::Format::M3u8);
    EXPECT_EQ(playlistreader::FormatOf("/a/b.Pls"), playlistreader::Format::Pls);
    EXPECT_FALSE(playlistreader::FormatOf("/a/b.mp3").has_value());
    // Without a dot, "m3u" is the whole name and not an extension.
    EXPECT_FALSE(playlistreader::FormatOf("/a/m3u").has_value());
}

} // namespace
