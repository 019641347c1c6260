// The settings file's text on real files in a temporary folder: what is read from each line a
// file may hold (alike with an independent reader of the format), what one write changes in the
// file, and where the file is.
#include "profile.h"
#include "profile_support.h"
#include "utf8text.h"

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// An independent reader of the format, the one profiles were read with before: what the player
// reads from a stored file must be what it read then. Bytes as they are, header-only.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

// A missing file is no error: each read hands back the default its caller passed, and neither the
// reads nor a Save without pending writes makes the file. A player that is merely started
// therefore leaves nothing on disk.
TEST_F(ProfileTest, MissingFileGivesDefaultsAndCreatesNothing) {
    const QString path = PathOf("lumbra.ini");
    Profile profile(path);
    EXPECT_EQ(profile.ReadString(kSection, Utf8("Init Path 1"), Utf8("fallback")),
              Utf8("fallback"));
    EXPECT_EQ(profile.ReadString(kSection, Utf8("Path"), QString()), QString());
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 0);
    EXPECT_EQ(profile.ReadInt(Utf8("Brovisca Section"), Utf8("winposX"), 321), 321);
    EXPECT_TRUE(profile.Save()); // nothing written: nothing to do
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ProfileTest, SectionsAndKeysMatchWithoutRegardToCase) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[LUMBRA SECTION]\nPLAY MODE=3\ninit path 1=/music\n");
    Profile profile(path);
    const std::vector<std::pair<QString, QString>> spellings = {
        {Utf8("Lumbra Section"), Utf8("Play mode")},
        {Utf8("lumbra section"), Utf8("play mode")},
        {Utf8("LUMBRA SECTION"), Utf8("PLAY MODE")},
        {Utf8("lUmBrA sEcTiOn"), Utf8("pLaY mOdE")},
    };
    for (const auto& [section, key] : spellings)
        EXPECT_EQ(profile.ReadInt(section, key, -1), 3) << key.toStdString();
    EXPECT_EQ(profile.ReadString(kSection, Utf8("Init Path 1"), QString()), Utf8("/music"));

    // A write finds the existing line: its value changes, its spelling stays, nothing is added.
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 2));
    EXPECT_TRUE(profile.WriteString(kSection, Utf8("Init Path 1"), Utf8("/songs")));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[LUMBRA SECTION]\nPLAY MODE=2\ninit path 1=/songs\n");
}

TEST_F(ProfileTest, SaveKeepsOtherSectionsCommentsBomAndCrlf) {
    const QString path = PathOf("lumbra.ini");
    // x=1 ends the file without a line end, so appending anything must first close that line, or
    // the new text would become part of the value of x.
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
    EXPECT_EQ(profile.ReadString(Utf8("other"), Utf8("colour"), QString()), Utf8("blue"));
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 3));                  // existing key
    EXPECT_TRUE(profile.WriteString(kSection, Utf8("Path"), Utf8("/home/u/音楽"))); // new key
    EXPECT_TRUE(profile.WriteInt(Utf8("Brovisca Section"), Utf8("winposX"), -40));  // new section
    ASSERT_TRUE(profile.Save());

    // The blanks in "Play mode = 1" stay around the new value, while added keys are written
    // without blanks. Path goes below Unknown=kept, the section's last entry, and above the blank
    // line before [Tail]. The new section follows a blank line of its own, and the added line ends
    // are CRLF like those of the file.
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
    EXPECT_EQ(reread.ReadInt(kSection, Utf8("Play mode"), 0), 3);
    EXPECT_EQ(reread.ReadString(kSection, Utf8("Path"), QString()), Utf8("/home/u/音楽"));
    EXPECT_EQ(reread.ReadInt(Utf8("Brovisca Section"), Utf8("winposX"), 0), -40);
    EXPECT_EQ(reread.ReadInt(Utf8("Tail"), Utf8("x"), 0), 1);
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
    // GetAllValues gives the values in no promised order; sorting by load order puts the one that
    // stands first in the file at the front. For k=1 followed by K=2 that is 1.
    values.sort(CSimpleIniA::Entry::LoadOrder());
    // The text is copied, as pItem points into storage owned by ini, which is gone once the
    // function returns.
    return std::string(values.front().pItem);
}

// A new Profile is made for each call, so the result is what the file holds and not what another
// object still has pending. The default serves as the mark of an absent key, which means that no
// case may store the text (missing) as its value.
std::optional<std::string> ReadByProfile(const QString& path, const char* section,
                                         const char* key) {
    Profile profile(path);
    const QString missing = Utf8("(missing)");
    const QByteArray value = profile.ReadBytes(Utf8(section), Utf8(key), missing.toUtf8());
    // An empty value reaches this point as empty bytes and not as the default, which is how k= is
    // told apart from a file without k.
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
    // The rows also settle where a write lands. A key given twice is read and rewritten at its
    // first line: k=1, K=2 reads 1 and becomes k=3, K=2. Sections of one name are searched
    // together, so a k under the second is found and changed there, but a new key goes into the
    // first: n=x lands after a=1 and before [T]. Adding a line closes an unfinished last line
    // first, whereas replacing the last value leaves it unfinished.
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
        ASSERT_TRUE(profile.WriteString(Utf8(c.section), Utf8(c.key), Utf8(c.written)));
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
    // [unclosed opens no section, so Play mode=2 below it still belongs to [Lumbra Section].
    // [Other]] does open one: its name ends at the first closing bracket, and the second bracket
    // is left standing on the line when the file is saved.
    WriteBytes(path, "[Lumbra Section]\n[unclosed\nPlay mode=2\n[Other]]\nk=v\n");
    Profile profile(path);
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 2);
    EXPECT_EQ(profile.ReadString(Utf8("unclosed"), Utf8("Play mode"), Utf8("none")), Utf8("none"));
    EXPECT_EQ(profile.ReadString(Utf8("Other"), Utf8("k"), Utf8("none")), Utf8("v"));
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 3));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\n[unclosed\nPlay mode=3\n[Other]]\nk=v\n");
    EXPECT_EQ(Profile(path).ReadInt(kSection, Utf8("Play mode"), 0), 3);
}

// ReadInt and WriteInt pass numbers through without limiting them to a range, and writing a value
// equal to the stored one rebuilds the same line.
TEST_F(ProfileTest, ValuesOutsideTheListedOnesAreWrittenBackUnchanged) {
    const QString path = PathOf("lumbra.ini");
    const std::string original = "[Lumbra Section]\nPlay mode=7\nwindowpos mode=2\n";
    WriteBytes(path, original);
    Profile profile(path);
    const int playMode = profile.ReadInt(kSection, Utf8("Play mode"), 0);
    const int windowposMode = profile.ReadInt(kSection, Utf8("windowpos mode"), 0);
    EXPECT_EQ(playMode, 7);
    EXPECT_EQ(windowposMode, 2);
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), playMode));
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("windowpos mode"), windowposMode));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), original);
}

// Blanks in front are skipped, one sign is taken, and digits count up to the first character that
// is none. Text without digits gives 0 and not the default; the default is for an empty value.
TEST_F(ProfileTest, IntegerTextIsReadLikeThePlatform) {
    struct Case {
        const char* text;
        int expected;
    };
    // 12abc stops at a and gives 12, 0x10 stops at x and gives 0, and in "- 3" the blank after the
    // sign ends the number before it has a digit. Numbers too large for int stop at its limits
    // instead of wrapping round, on either side.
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
        EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 99), c.expected)
            << '"' << c.text << '"';
    }
}

// Each round opens the file the round before has left, so from the second value on the write
// replaces an existing line. Comparing the whole file shows that the section and the key stay
// single.
TEST_F(ProfileTest, IntegersAreWrittenAsSignedDecimalText) {
    const QString path = PathOf("lumbra.ini");
    // INT_MIN is the awkward one: its magnitude does not fit an int, so text made by negating the
    // number first would go wrong.
    const int values[] = {0, 1, -1, -120, 65535, INT_MAX, INT_MIN};
    for (const int value : values) {
        Profile profile(path);
        EXPECT_TRUE(profile.WriteInt(Utf8("Brovisca Section"), Utf8("winposX"), value));
        ASSERT_TRUE(profile.Save());
        EXPECT_EQ(ReadBytes(path), "[Brovisca Section]\nwinposX=" + std::to_string(value) + "\n");
        Profile reread(path);
        EXPECT_EQ(reread.ReadInt(Utf8("Brovisca Section"), Utf8("winposX"), 12345), value);
    }
}

// Writing an empty string stores a key without a value and does not remove the key: Path=/old
// turns into Path=, and Init Path 2= is added. ReadString then returns the empty text and not its
// default, unlike ReadInt, which answers an empty value with the default.
TEST_F(ProfileTest, EmptyStringKeepsTheKey) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\nPath=/old\n");
    Profile profile(path);
    EXPECT_TRUE(profile.WriteString(kSection, Utf8("Path"), QString()));
    EXPECT_TRUE(profile.WriteString(kSection, Utf8("Init Path 2"), QString()));
    EXPECT_EQ(profile.ReadString(kSection, Utf8("Path"), Utf8("default")), QString());
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPath=\nInit Path 2=\n");
    Profile reread(path);
    EXPECT_EQ(reread.ReadString(kSection, Utf8("Path"), Utf8("default")), QString());
    EXPECT_EQ(reread.ReadString(kSection, Utf8("Init Path 2"), Utf8("default")), QString());
}

// Until Save there is no file, so the first reads can only be answered from the pending writes.
// Blanks and case must be handled the same way there as in a parsed file, or a value would seem to
// change at the moment of saving.
TEST_F(ProfileTest, ReadsSeeWritesBeforeAndAfterSave) {
    const QString path = PathOf("lumbra.ini");
    Profile profile(path);
    EXPECT_TRUE(profile.WriteString(kSection, Utf8("Init Path 3"), Utf8("  /padded  ")));
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 2));
    // The reader takes a value without the blanks at its ends, before and after the file.
    EXPECT_EQ(profile.ReadString(kSection, Utf8("init path 3"), QString()), Utf8("/padded"));
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 2);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(profile.ReadString(kSection, Utf8("Init Path 3"), QString()), Utf8("/padded"));
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 2);
}

TEST_F(ProfileTest, AByteOrderMarkInAValueIsPartOfIt) {
    // U+FEFF is EF BB BF in UTF-8, the very bytes that mark the start of a file. A decoding step
    // that drops a leading mark would turn the first row into an empty value and the fourth into a
    // single mark.
    const QString feff = QString(QChar(0xFEFF));
    struct Case {
        const char* name;
        QString value;
        std::string line; // as the file holds it
    };
    const Case cases[] = {
        {"only the mark", feff, "Path=\xEF\xBB\xBF"},
        {"leading", feff + Utf8("/music"), "Path=\xEF\xBB\xBF/music"},
        {"trailing", Utf8("/music") + feff, "Path=/music\xEF\xBB\xBF"},
        {"two", feff + feff, "Path=\xEF\xBB\xBF\xEF\xBB\xBF"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString path = PathOf("lumbra.ini");
        // Without the file of the row before, the save builds a new one, so its whole contents can
        // be foretold as one section with one line.
        QFile::remove(path);
        {
            Profile profile(path);
            EXPECT_TRUE(profile.WriteString(kSection, Utf8("Path"), test.value));
            EXPECT_EQ(profile.ReadString(kSection, Utf8("Path"), Utf8("default")), test.value);
            ASSERT_TRUE(profile.Save());
        }
        EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\n" + test.line + "\n");
        Profile reread(path);
        EXPECT_EQ(reread.ReadString(kSection, Utf8("Path"), Utf8("default")), test.value);
    }
}

// The mark at the start of the file has to go, or the first line would not begin with [ and its
// section would not be found. The same bytes in the value of Path are data and stay.
TEST_F(ProfileTest, OnlyTheFirstLineLosesAByteOrderMark) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "\xEF\xBB\xBF[Lumbra Section]\n"
                     "Path=\xEF\xBB\xBF\n"
                     "\xEF\xBB\xBFPlay mode=2\n");
    Profile profile(path);
    EXPECT_EQ(profile.ReadString(kSection, Utf8("Path"), Utf8("default")), QString(QChar(0xFEFF)));
    // A mark before a later line's key is part of the key's name.
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 7), 7);
    EXPECT_EQ(profile.ReadInt(kSection, QString(QChar(0xFEFF)) + Utf8("Play mode"), 7), 2);
}

// The file has one entry to a line, so a value holding a line end would spill over: the first one
// would end Path at /a and open a section [Evil] with x=1 in it. WriteString answers false and the
// earlier value stays in force.
TEST_F(ProfileTest, ALineBreakOrNulInAValueIsRefused) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\nPath=/old\n");
    Profile profile(path);
    // The length of 4 is needed for the last value: without it fromUtf8 stops at the NUL and
    // yields /a, which is a valid value.
    const QString values[] = {Utf8("/a\n[Evil]\nx=1"), Utf8("/a\rb"), Utf8("/a\r\n"),
                              QString::fromUtf8("/a\0b", 4)};
    for (const QString& value : values)
        EXPECT_FALSE(profile.WriteString(kSection, Utf8("Path"), value));
    EXPECT_EQ(profile.ReadString(kSection, Utf8("Path"), QString()), Utf8("/old"));
    EXPECT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPath=/old\n");
}

// Reads and writes must settle on the same line. If the write went to the later play mode=2, the
// next read would still find the 1 above it and the change would seem lost. The new key windowpos
// mode likewise joins the first of the two sections.
TEST_F(ProfileTest, FirstOfTwoEqualKeysIsReadAndRewritten) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\nPlay mode=1\n[Other]\n[lumbra section]\nplay mode=2\n");
    Profile profile(path);
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 1);
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 3));
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("windowpos mode"), 1));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPlay mode=3\nwindowpos mode=1\n[Other]\n"
                               "[lumbra section]\nplay mode=2\n");
    Profile reread(path);
    EXPECT_EQ(reread.ReadInt(kSection, Utf8("Play mode"), 0), 3);
}

TEST(ProfileDefaultPathTest, IsTheExecutableNameInTheConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // completeBaseName cuts at the last dot only: a program called a.b.c would give a.b.
    const QString executable =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString home = QDir::homePath() + QStringLiteral("/.config/");
    struct Case {
        const char* configHome; // null: unset
        QString expectedFolder;
    };
    // An absolute folder is used with exactly one slash before the file name, whether or not it
    // came with one. The other rows all lead to .config in the home folder: a relative path would
    // depend on where the player was started.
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

} // namespace
