// The profile on real files in a temporary folder.
#include "profile.h"

#include <climits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An independent reader of the format, the one profiles were read with before: what the player
// reads from a stored file must be what it read then. Bytes as they are, header-only.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Lumbra Section");

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

std::string ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

class ProfileTest : public testing::Test {
protected:
    QString PathOf(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
};

TEST_F(ProfileTest, MissingFileGivesDefaultsAndCreatesNothing) {
    const QString path = PathOf("lumbra.ini");
    Profile profile(path);
    EXPECT_EQ(profile.ReadString(kSection, S("Init Path 1"), S("fallback")), S("fallback"));
    EXPECT_EQ(profile.ReadString(kSection, S("Path"), QString()), QString());
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 0);
    EXPECT_EQ(profile.ReadInt(S("Brovisca Section"), S("winposX"), 321), 321);
    EXPECT_TRUE(profile.Save()); // nothing written: nothing to do
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ProfileTest, SectionsAndKeysMatchWithoutRegardToCase) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[LUMBRA SECTION]\nPLAY MODE=3\ninit path 1=/music\n");
    Profile profile(path);
    const std::vector<std::pair<QString, QString>> spellings = {
        {S("Lumbra Section"), S("Play mode")},
        {S("lumbra section"), S("play mode")},
        {S("LUMBRA SECTION"), S("PLAY MODE")},
        {S("lUmBrA sEcTiOn"), S("pLaY mOdE")},
    };
    for (const auto& [section, key] : spellings)
        EXPECT_EQ(profile.ReadInt(section, key, -1), 3) << key.toStdString();
    EXPECT_EQ(profile.ReadString(kSection, S("Init Path 1"), QString()), S("/music"));

    // A write finds the existing line: its value changes, its spelling stays, nothing is added.
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 2));
    EXPECT_TRUE(profile.WriteString(kSection, S("Init Path 1"), S("/songs")));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[LUMBRA SECTION]\nPLAY MODE=2\ninit path 1=/songs\n");
}

TEST_F(ProfileTest, SaveKeepsOtherSectionsCommentsBomAndCrlf) {
    const QString path = PathOf("lumbra.ini");
    const std::string original = "\xEF\xBB\xBF"
                                 "; written by hand\r\n"
                                 "[Other]\r\n"
                                 "Colour = blue\r\n"
                                 "# about the player\r\n"
                                 "\r\n"
                                 "[Lumbra Section]\r\n"
                                 "Init Path 1=/music\r\n"
                                 "Play mode = 1\r\n"
                                 "  ; keep me\r\n"
                                 "Unknown=kept\r\n"
                                 "\r\n"
                                 "[Tail]\r\n"
                                 "x=1";
    WriteBytes(path, original);
    Profile profile(path);
    EXPECT_EQ(profile.ReadString(S("other"), S("colour"), QString()), S("blue"));
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 3));               // existing key
    EXPECT_TRUE(profile.WriteString(kSection, S("Path"), S("/home/u/音楽"))); // new key
    EXPECT_TRUE(profile.WriteInt(S("Brovisca Section"), S("winposX"), -40));  // new section
    ASSERT_TRUE(profile.Save());

    const std::string expected = "\xEF\xBB\xBF"
                                 "; written by hand\r\n"
                                 "[Other]\r\n"
                                 "Colour = blue\r\n"
                                 "# about the player\r\n"
                                 "\r\n"
                                 "[Lumbra Section]\r\n"
                                 "Init Path 1=/music\r\n"
                                 "Play mode = 3\r\n"
                                 "  ; keep me\r\n"
                                 "Unknown=kept\r\n"
                                 "Path=/home/u/\xE9\x9F\xB3\xE6\xA5\xBD\r\n"
                                 "\r\n"
                                 "[Tail]\r\n"
                                 "x=1\r\n"
                                 "\r\n"
                                 "[Brovisca Section]\r\n"
                                 "winposX=-40\r\n";
    EXPECT_EQ(ReadBytes(path), expected);

    Profile reread(path);
    EXPECT_EQ(reread.ReadInt(kSection, S("Play mode"), 0), 3);
    EXPECT_EQ(reread.ReadString(kSection, S("Path"), QString()), S("/home/u/音楽"));
    EXPECT_EQ(reread.ReadInt(S("Brovisca Section"), S("winposX"), 0), -40);
    EXPECT_EQ(reread.ReadInt(S("Tail"), S("x"), 0), 1);
}

// The value SimpleIni reads for the key, the first of a key given twice, as the profile reads it.
std::optional<std::string> ReadByIndependentReader(const std::string& bytes, const char* section,
                                                   const char* key) {
    CSimpleIniA ini(true, true, false); // UTF-8, keys given twice kept, one line per value
    if (ini.LoadData(bytes) < 0)
        return std::nullopt;
    CSimpleIniA::TNamesDepend values;
    if (!ini.GetAllValues(section, key, values) || values.empty())
        return std::nullopt;
    values.sort(CSimpleIniA::Entry::LoadOrder());
    return std::string(values.front().pItem);
}

std::optional<std::string> ReadByProfile(const QString& path, const char* section,
                                         const char* key) {
    Profile profile(path);
    const QString missing = S("(missing)");
    const QByteArray value = profile.ReadBytes(S(section), S(key), missing.toUtf8());
    if (value == missing.toUtf8())
        return std::nullopt;
    return value.toStdString();
}

// Each line a hand-written or older file may hold: what is read from it (by the profile and by
// the independent reader alike), the file after one write, and what is read back from that.
TEST_F(ProfileTest, TrickyLinesReadAlikeAndKeepTheirFormThroughAWrite) {
    struct Case {
        const char* name;
        std::string file;
        const char* section;
        const char* key;
        std::optional<std::string> read; // before the write
        const char* written;
        std::string after; // the file's bytes after the write
        const char* readBack;
    };
    const Case cases[] = {
        {"blanks around the equals sign", "[S]\nk \t=\t v \t\n", "S", "k", "v", "w",
         "[S]\nk \t=\t w\n", "w"},
        {"blanks around names", "  [ S ]  \n  k  =v\n", "S", "k", "v", "w", "  [ S ]  \n  k  =w\n",
         "w"},
        {"names in other cases", "[lumbra SECTION]\nPLAY mode=1\n", "Lumbra Section", "Play Mode",
         "1", "2", "[lumbra SECTION]\nPLAY mode=2\n", "2"},
        {"a byte order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v", "w",
         "\xEF\xBB\xBF[S]\nk=w\n", "w"},
        {"CRLF line ends, a key added", "[S]\r\nk=v\r\n", "S", "n", std::nullopt, "x",
         "[S]\r\nk=v\r\nn=x\r\n", "x"},
        {"lone CR line ends", "[S]\rk=v\r", "S", "k", "v", "w", "[S]\rk=w\r", "w"},
        {"comments that look like entries", "[S]\n;k=old\n  # k=older\nk=v\n; [T]\n", "S", "k", "v",
         "w", "[S]\n;k=old\n  # k=older\nk=w\n; [T]\n", "w"},
        {"a key given twice", "[S]\nk=1\nK=2\n", "S", "k", "1", "3", "[S]\nk=3\nK=2\n", "3"},
        {"a section given twice", "[S]\na=1\n[T]\nk=t\n[s]\nk=2\n", "S", "k", "2", "3",
         "[S]\na=1\n[T]\nk=t\n[s]\nk=3\n", "3"},
        {"a key added to a section given twice", "[S]\na=1\n[T]\n[S]\nb=2\n", "S", "n",
         std::nullopt, "x", "[S]\na=1\nn=x\n[T]\n[S]\nb=2\n", "x"},
        {"a value holding '='", "[S]\nk=a=b\n", "S", "k", "a=b", "c = d", "[S]\nk=c = d\n",
         "c = d"},
        {"a value holding ';' and '#'", "[S]\nk=a ; b # c\n", "S", "k", "a ; b # c", "x;y",
         "[S]\nk=x;y\n", "x;y"},
        {"an empty value", "[S]\nk=\n", "S", "k", "", "v", "[S]\nk=v\n", "v"},
        {"no final line end, a key added", "[S]\nk=v", "S", "n", std::nullopt, "x",
         "[S]\nk=v\nn=x\n", "x"},
        {"no final line end, the last key written", "[S]\nk=v", "S", "k", "v", "w", "[S]\nk=w",
         "w"},
        {"lines that are no entry", "[S]\njunk\n=lost\nk=v\n", "S", "k", "v", "w",
         "[S]\njunk\n=lost\nk=w\n", "w"},
        {"a missing section", "[T]\nk=t", "S", "k", std::nullopt, "v", "[T]\nk=t\n\n[S]\nk=v\n",
         "v"},
        {"Japanese text", "[S]\nk=/音楽\n", "S", "k", "/音楽", "/日本", "[S]\nk=/日本\n", "/日本"},
    };
    const QString path = PathOf("lumbra.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.file);
        EXPECT_EQ(ReadByProfile(path, c.section, c.key), c.read);
        EXPECT_EQ(ReadByIndependentReader(c.file, c.section, c.key), c.read);

        Profile profile(path);
        ASSERT_TRUE(profile.WriteString(S(c.section), S(c.key), S(c.written)));
        ASSERT_TRUE(profile.Save());
        EXPECT_EQ(ReadBytes(path), c.after);
        EXPECT_EQ(ReadByProfile(path, c.section, c.key), c.readBack);
        EXPECT_EQ(ReadByIndependentReader(c.after, c.section, c.key), c.readBack);
    }
}

// A "[" without its "]" on the same line names no section and the lines below it stay where they
// were, for reads and writes alike. (The former reader let such a name run on over the line ends
// and lost the entries below it, while the writer edited them.)
TEST_F(ProfileTest, AnUnclosedSectionLineIsNoEntry) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\n[unclosed\nPlay mode=2\n[Other]]\nk=v\n");
    Profile profile(path);
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 2);
    EXPECT_EQ(profile.ReadString(S("unclosed"), S("Play mode"), S("none")), S("none"));
    EXPECT_EQ(profile.ReadString(S("Other"), S("k"), S("none")), S("v"));
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 3));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\n[unclosed\nPlay mode=3\n[Other]]\nk=v\n");
    EXPECT_EQ(Profile(path).ReadInt(kSection, S("Play mode"), 0), 3);
}

TEST_F(ProfileTest, ValuesOutsideTheListedOnesAreWrittenBackUnchanged) {
    const QString path = PathOf("lumbra.ini");
    const std::string original = "[Lumbra Section]\nPlay mode=7\nwindowpos mode=2\n";
    WriteBytes(path, original);
    Profile profile(path);
    const int playMode = profile.ReadInt(kSection, S("Play mode"), 0);
    const int windowposMode = profile.ReadInt(kSection, S("windowpos mode"), 0);
    EXPECT_EQ(playMode, 7);
    EXPECT_EQ(windowposMode, 2);
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), playMode));
    EXPECT_TRUE(profile.WriteInt(kSection, S("windowpos mode"), windowposMode));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(ProfileTest, IntegerTextIsReadLikeThePlatform) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"", 99}, // an empty value is the caller's default
        {"-5", -5},
        {"+7", 7},
        {"  42  ", 42},
        {"007", 7},
        {"1 2", 1},
        {"-", 0},
        {"0x10", 0},
        {"- 3", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        const QString path = PathOf("int.ini");
        WriteBytes(path, std::string("[Lumbra Section]\nPlay mode=") + c.text + "\n");
        Profile profile(path);
        EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 99), c.expected)
            << '"' << c.text << '"';
    }
}

TEST_F(ProfileTest, IntegersAreWrittenAsSignedDecimalText) {
    const QString path = PathOf("lumbra.ini");
    const int values[] = {0, 1, -1, -120, 65535, INT_MAX, INT_MIN};
    for (const int value : values) {
        Profile profile(path);
        EXPECT_TRUE(profile.WriteInt(S("Brovisca Section"), S("winposX"), value));
        ASSERT_TRUE(profile.Save());
        EXPECT_EQ(ReadBytes(path), "[Brovisca Section]\nwinposX=" + std::to_string(value) + "\n");
        Profile reread(path);
        EXPECT_EQ(reread.ReadInt(S("Brovisca Section"), S("winposX"), 12345), value);
    }
}

TEST_F(ProfileTest, EmptyStringKeepsTheKey) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\nPath=/old\n");
    Profile profile(path);
    EXPECT_TRUE(profile.WriteString(kSection, S("Path"), QString()));
    EXPECT_TRUE(profile.WriteString(kSection, S("Init Path 2"), QString()));
    EXPECT_EQ(profile.ReadString(kSection, S("Path"), S("default")), QString());
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPath=\nInit Path 2=\n");
    Profile reread(path);
    EXPECT_EQ(reread.ReadString(kSection, S("Path"), S("default")), QString());
    EXPECT_EQ(reread.ReadString(kSection, S("Init Path 2"), S("default")), QString());
}

TEST_F(ProfileTest, ReadsSeeWritesBeforeAndAfterSave) {
    const QString path = PathOf("lumbra.ini");
    Profile profile(path);
    EXPECT_TRUE(profile.WriteString(kSection, S("Init Path 3"), S("  /padded  ")));
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 2));
    // The reader takes a value without the blanks at its ends, before and after the file.
    EXPECT_EQ(profile.ReadString(kSection, S("init path 3"), QString()), S("/padded"));
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 2);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(profile.ReadString(kSection, S("Init Path 3"), QString()), S("/padded"));
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 2);
}

TEST_F(ProfileTest, AByteOrderMarkInAValueIsPartOfIt) {
    const QString feff = QString(QChar(0xFEFF));
    struct Case {
        const char* name;
        QString value;
        std::string line; // as the file holds it
    };
    const Case cases[] = {
        {"only the mark", feff, "Path=\xEF\xBB\xBF"},
        {"leading", feff + S("/music"), "Path=\xEF\xBB\xBF/music"},
        {"trailing", S("/music") + feff, "Path=/music\xEF\xBB\xBF"},
        {"two", feff + feff, "Path=\xEF\xBB\xBF\xEF\xBB\xBF"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString path = PathOf("lumbra.ini");
        QFile::remove(path);
        {
            Profile profile(path);
            EXPECT_TRUE(profile.WriteString(kSection, S("Path"), test.value));
            EXPECT_EQ(profile.ReadString(kSection, S("Path"), S("default")), test.value);
            ASSERT_TRUE(profile.Save());
        }
        EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\n" + test.line + "\n");
        Profile reread(path);
        EXPECT_EQ(reread.ReadString(kSection, S("Path"), S("default")), test.value);
    }
}

TEST_F(ProfileTest, OnlyTheFirstLineLosesAByteOrderMark) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "\xEF\xBB\xBF[Lumbra Section]\n"
                     "Path=\xEF\xBB\xBF\n"
                     "\xEF\xBB\xBFPlay mode=2\n");
    Profile profile(path);
    EXPECT_EQ(profile.ReadString(kSection, S("Path"), S("default")), QString(QChar(0xFEFF)));
    // A mark before a later line's key is part of the key's name.
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 7), 7);
    EXPECT_EQ(profile.ReadInt(kSection, QString(QChar(0xFEFF)) + S("Play mode"), 7), 2);
}

TEST_F(ProfileTest, ALineBreakOrNulInAValueIsRefused) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\nPath=/old\n");
    Profile profile(path);
    const QString values[] = {S("/a\n[Evil]\nx=1"), S("/a\rb"), S("/a\r\n"),
                              QString::fromUtf8("/a\0b", 4)};
    for (const QString& value : values)
        EXPECT_FALSE(profile.WriteString(kSection, S("Path"), value));
    EXPECT_EQ(profile.ReadString(kSection, S("Path"), QString()), S("/old"));
    EXPECT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPath=/old\n");
}

TEST_F(ProfileTest, FirstOfTwoEqualKeysIsReadAndRewritten) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\nPlay mode=1\n[Other]\n[lumbra section]\nplay mode=2\n");
    Profile profile(path);
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 1);
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 3));
    EXPECT_TRUE(profile.WriteInt(kSection, S("windowpos mode"), 1));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPlay mode=3\nwindowpos mode=1\n[Other]\n"
                               "[lumbra section]\nplay mode=2\n");
    Profile reread(path);
    EXPECT_EQ(reread.ReadInt(kSection, S("Play mode"), 0), 3);
}

TEST_F(ProfileTest, SaveKeepsWhatAnotherRunWroteMeanwhile) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\nPlay mode=1\n");
    Profile profile(path);
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 1);
    WriteBytes(path, "[Lumbra Section]\nPlay mode=1\nPath=/other run\n[Extra]\nk=v\n");
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 2));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPlay mode=2\nPath=/other run\n[Extra]\nk=v\n");
}

TEST_F(ProfileTest, SaveCreatesTheFolderAndKeepsPermissions) {
    const QString path = PathOf("config/deeper/lumbra.ini");
    {
        Profile profile(path);
        EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 1));
        ASSERT_TRUE(profile.Save());
    }
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPlay mode=1\n");

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    Profile profile(path);
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 2));
    ASSERT_TRUE(profile.Save());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// What keeps the new file from being written. The permission bits hold for root as well.
enum class Block { ReadOnlyFile, ReadOnlyFolder, ParentIsAFile, AnotherUsersFile };

class ProfileWriteFailureTest : public testing::TestWithParam<Block> {};

TEST_P(ProfileWriteFailureTest, LeavesTheOldFileAndReturnsFalse) {
    const std::string original = "; mine\n[Lumbra Section]\nPlay mode=1\n";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("cfg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString oldFile = folder + QStringLiteral("/lumbra.ini");
    WriteBytes(oldFile, original);
    QString path = oldFile;
    switch (GetParam()) {
    case Block::ReadOnlyFile:
        ASSERT_EQ(::chmod(QFile::encodeName(oldFile).constData(), 0444), 0);
        break;
    case Block::ReadOnlyFolder:
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        break;
    case Block::ParentIsAFile:
        path = oldFile + QStringLiteral("/nested.ini"); // its "folder" is the old file
        break;
    case Block::AnotherUsersFile:
        // Writable by its owner only (nobody's), not by this process, root or not.
        if (::chown(QFile::encodeName(oldFile).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "only root can give the file to another user";
        break;
    }
    const auto unlock = qScopeGuard([&] {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(oldFile).constData(), 0644);
    });
    Profile profile(path);
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 3));
    EXPECT_FALSE(profile.Save());
    EXPECT_EQ(ReadBytes(oldFile), original);
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 3); // still in memory
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(left, QStringList{QStringLiteral("lumbra.ini")}); // no temporary file left behind
}

INSTANTIATE_TEST_SUITE_P(Blocks, ProfileWriteFailureTest,
                         testing::Values(Block::ReadOnlyFile, Block::ReadOnlyFolder,
                                         Block::ParentIsAFile, Block::AnotherUsersFile));

TEST_F(ProfileTest, WritesStayPendingUntilASaveSucceeds) {
    const QString blocker = PathOf("cfg");
    WriteBytes(blocker, "not a folder");
    const QString path = blocker + QStringLiteral("/lumbra.ini");
    Profile profile(path);
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 2));
    EXPECT_FALSE(profile.Save());
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPlay mode=2\n");
}

TEST_F(ProfileTest, GarbageFilesDoNotBreakTheReaderOrTheWriter) {
    std::mt19937 random(20240611u);
    std::string noise(64 * 1024, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"random bytes", noise},
        {"NUL bytes", std::string("\0\0[Lumbra Section]\nPlay mode=3\n\0", 32)},
        {"unclosed section", "[Lumbra Section\nPlay mode=3\n"},
        {"brackets and equals", "[[[[\n]]]]\n=====\n=x\n[]\n[=]\n"},
        {"invalid UTF-8", "[Lumbra Section]\nPath=\xFF\xFE\xC0\n"},
        {"one long line", std::string(1024 * 1024, 'a')},
        {"lone CRs", "[Lumbra Section]\rPlay mode=1\r[Other]\rk=v\r"},
        {"BOM only", "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf("garbage.ini");
        WriteBytes(path, c.bytes);
        Profile profile(path);
        static_cast<void>(profile.ReadString(kSection, S("Path"), QString()));
        static_cast<void>(profile.ReadInt(kSection, S("Play mode"), 0));
        EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 2));
        EXPECT_TRUE(profile.WriteString(kSection, S("Path"), S("/music")));
        ASSERT_TRUE(profile.Save());
        Profile reread(path);
        EXPECT_EQ(reread.ReadInt(kSection, S("Play mode"), 0), 2);
        EXPECT_EQ(reread.ReadString(kSection, S("Path"), QString()), S("/music"));
    }
}

TEST_F(ProfileTest, WhatIsNoProfileFileIsReadAsDefaultsAndNotReplaced) {
    struct Case {
        const char* name;
        bool folder;
    };
    const Case cases[] = {{"a folder", true}, {"a file over the size limit", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lumbra.ini"));
        std::string big;
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            big = "[Lumbra Section]\nPlay mode=3\n" + std::string(5 * 1024 * 1024, ';');
            WriteBytes(path, big);
        }
        Profile profile(path);
        EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 0);
        EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 1));
        EXPECT_FALSE(profile.Save());
        if (c.folder)
            EXPECT_TRUE(QFileInfo(path).isDir());
        else
            EXPECT_EQ(ReadBytes(path), big);
    }
}

TEST(ProfileDefaultPathTest, IsTheExecutableNameInTheConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const QString executable =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString home = QDir::homePath() + QStringLiteral("/.config/");
    struct Case {
        const char* configHome; // null: unset
        QString expectedFolder;
    };
    const Case cases[] = {
        {"/tmp/lumbra-config", QStringLiteral("/tmp/lumbra-config/")},
        {"/tmp/lumbra-config/", QStringLiteral("/tmp/lumbra-config/")},
        {"relative/config", home}, // not absolute: ignored
        {"", home},
        {nullptr, home},
    };
    for (const Case& c : cases) {
        if (c.configHome != nullptr)
            qputenv("XDG_CONFIG_HOME", c.configHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(Profile::DefaultPath(), c.expectedFolder + executable + QStringLiteral(".ini"))
            << (c.configHome ? c.configHome : "(unset)");
    }
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(executable, QStringLiteral("profile_test"));
}

// The largest file read is 4 MiB (4194304 bytes), to the byte: one byte more and the file is
// taken as no profile, read as the defaults and never replaced.
TEST_F(ProfileTest, TheLargestFileReadIsFourMebibytes) {
    const std::string head = "[Lumbra Section]\nPlay mode=3\n;";
    struct Case {
        std::size_t size;
        bool read;
    };
    for (const Case c : {Case{4194303, true}, Case{4194304, true}, Case{4194305, false}}) {
        SCOPED_TRACE(c.size);
        const QString path = PathOf("sized.ini");
        const std::string bytes = head + std::string(c.size - head.size() - 1, 'x') + "\n";
        ASSERT_EQ(bytes.size(), c.size);
        WriteBytes(path, bytes);
        Profile profile(path);
        EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), c.read ? 3 : 0);
        EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 1));
        EXPECT_EQ(profile.Save(), c.read);
        if (c.read)
            EXPECT_EQ(Profile(path).ReadInt(kSection, S("Play mode"), 0), 1);
        else
            EXPECT_EQ(ReadBytes(path), bytes);
    }
}

// A FIFO at the profile's path, with a writer that has written a profile into it: it is no
// regular file, so nothing is read from it (with no writer the read would block), and it is not
// replaced.
TEST_F(ProfileTest, AFifoAtThePathIsNoProfileFile) {
    const QString fifo = PathOf("fifo.ini");
    const QByteArray name = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
    const int writer = ::open(name.constData(), O_RDWR | O_NONBLOCK); // opens without a reader
    ASSERT_GE(writer, 0);
    const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
    const std::string written = "[Lumbra Section]\nPlay mode=3\n";
    ASSERT_EQ(::write(writer, written.data(), written.size()),
              static_cast<ssize_t>(written.size()));
    Profile profile(fifo);
    EXPECT_EQ(profile.ReadInt(kSection, S("Play mode"), 0), 0);
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 1));
    EXPECT_FALSE(profile.Save());
    struct stat status {};
    ASSERT_EQ(::stat(name.constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Whose write bit counts: the owner's for the process's own file, the group's for a file of its
// group, the others' for any other. Each case has the bit that counts the other way round from
// the bits that do not, so that reading the wrong one gives the wrong answer. They hold for root
// too, which passes every access() check.
struct WriteBitCase {
    const char* name;
    bool mine;    // owned by the process's user, else by nobody (65534)
    bool myGroup; // of the process's group, else of nogroup (65534)
    mode_t mode;
    bool replaced;
};

void PrintTo(const WriteBitCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileWriteBitTest : public testing::TestWithParam<WriteBitCase> {};

TEST_P(ProfileWriteBitTest, OnlyTheBitThatAppliesDecides) {
    const WriteBitCase& c = GetParam();
    QTemporaryDir dir;
    // A folder everyone may write in, whichever bit is read: only the file's bits decide.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("lumbra.ini"));
    const std::string original = "[Lumbra Section]\nPlay mode=1\n";
    WriteBytes(path, original);
    const QByteArray name = QFile::encodeName(path);
    const uid_t owner = c.mine ? ::geteuid() : 65534;
    const gid_t group = c.myGroup ? ::getegid() : 65534;
    if (::chown(name.constData(), owner, group) != 0)
        GTEST_SKIP() << "only root can give the file to another user";
    ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
    Profile profile(path);
    EXPECT_TRUE(profile.WriteInt(kSection, S("Play mode"), 2));
    EXPECT_EQ(profile.Save(), c.replaced);
    EXPECT_EQ(ReadBytes(path), c.replaced ? "[Lumbra Section]\nPlay mode=2\n" : original);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, ProfileWriteBitTest,
    testing::Values(WriteBitCase{"MineWithoutTheOwnersBit", true, true, 0466, false},
                    WriteBitCase{"MineWithTheOwnersBitOnly", true, true, 0644, true},
                    WriteBitCase{"MyGroupsWithoutTheGroupsBit", false, true, 0646, false},
                    WriteBitCase{"MyGroupsWithTheGroupsBitOnly", false, true, 0464, true},
                    WriteBitCase{"OthersWithoutTheOthersBit", false, false, 0664, false},
                    WriteBitCase{"OthersWithTheOthersBitOnly", false, false, 0446, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
