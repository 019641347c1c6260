// The tags of files made here: with lame's own tag options, and with a writer of this test for
// what lame does not write (ID3v2.2 and 2.4, Shift-JIS bytes, pictures, broken sizes).
#include "filebytes.h"
#include "id3writer.h"
#include "tagreader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace id3writer;

namespace {

// A short tone without tags, as the fixtures make it.
QByteArray Audio() {
    return ReadAll(QStringLiteral(LUMBRA_FIXTURE_DIR "/tone_short.mp3"));
}

// One row of the table: make builds the file, and the fields after it are what ReadTags must give.
// The texts are UTF-8 and pass through U before they are compared; a row whose file has no track
// number expects 0.
struct TagCase {
    const char* name;
    // Writes the file at the path given.
    std::function<bool(const QString& path)> make;
    const char* title;
    const char* artist;
    const char* album;
    int trackNumber;
    // Qt compares a null and an empty byte array as equal, so {} accepts either.
    QByteArray picture;
    const char* pictureMime;
    bool pictureSkipped;
};

// GoogleTest finds this by the argument's namespace and shows the row's name in its output instead
// of a dump of the object's bytes.
void PrintTo(const TagCase& c, std::ostream* out) {
    *out << c.name;
}

// The bytes are built when the returned function runs, not when the table is made, so each row
// reads the fixture in its own test. WriteOnly truncates, which lets a loop write one path again
// and again; a short write gives false.
std::function<bool(const QString&)> Bytes(std::function<QByteArray()> bytes) {
    return [bytes = std::move(bytes)](const QString& path) {
        QFile file(path);
        const QByteArray data = bytes();
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    };
}

// lame re-encodes the tone with its own tag options.
std::function<bool(const QString&)> Lame(std::vector<const char*> tagOptions) {
    QStringList options;
    for (const char* option : tagOptions)
        options += QString::fromUtf8(option);
    return [options](const QString& path) {
        QProcess lame;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A UTF-8 locale for lame, so that the accented and Japanese option texts do not depend on
        // the locale of the machine.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        lame.setProcessEnvironment(environment);
        lame.start(QStringLiteral("lame"),
                   QStringList{QStringLiteral("--quiet"), QStringLiteral("--mp3input")} + options +
                       QStringList{QStringLiteral(LUMBRA_FIXTURE_DIR "/tone_short.mp3"), path});
        // Waits up to 60 seconds. The result is also false when lame cannot be started, so a
        // machine without it fails at the caller's ASSERT_TRUE.
        return lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit &&
               lame.exitCode() == 0;
    };
}

QString U(const char* text) {
    return QString::fromUtf8(text);
}

// Larger than the cap the table test passes: 20,971,520 bytes against 16,777,216.
const QByteArray kTwentyMegabytes(20 * 1024 * 1024, '\x5a');

class ReadTagsOf : public testing::TestWithParam<TagCase> {
protected:
    // GoogleTest makes a new fixture object for each row, so each has a folder of its own and all
    // can use the name track.mp3.
    QTemporaryDir m_dir;
};

TEST_P(ReadTagsOf, ReadsTheFieldsTheFileHolds) {
    const TagCase& c = GetParam();
    const QString path = m_dir.filePath(QStringLiteral("track.mp3"));
    // Fatal, because a file that was never written reads as one without tags and would satisfy the
    // rows that expect nothing.
    ASSERT_TRUE(c.make(path));
    const tags::TrackTags read = tags::ReadTags(QFile::encodeName(path), 16 * 1024 * 1024);
    EXPECT_EQ(read.title, U(c.title));
    EXPECT_EQ(read.artist, U(c.artist));
    EXPECT_EQ(read.album, U(c.album));
    EXPECT_EQ(read.trackNumber, c.trackNumber);
    EXPECT_EQ(read.picture, c.picture);
    EXPECT_EQ(read.pictureMime, U(c.pictureMime));
    EXPECT_EQ(read.pictureSkipped, c.pictureSkipped);
}

// The lambda at the end turns each row's name into part of the test's name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadTagsOf,
    testing::Values(
        TagCase{"v1_only",
                Lame({"--id3v1-only", "--tt", "Old Title", "--ta", "Old Artist", "--tl",
                      "Old Album", "--tn", "5"}),
                "Old Title",
                "Old Artist",
                "Old Album",
                5,
                {},
                "",
                false},
        TagCase{"v23_utf16",
                Lame({"--id3v2-only", "--id3v2-utf16", "--tt", "Été à Kyōto", "--ta",
                      "アーティスト", "--tl", "Album ü", "--tn", "7/12"}),
                "Été à Kyōto",
                "アーティスト",
                "Album ü",
                7,
                {},
                "",
                false},
        TagCase{"v24_utf8_front_cover_after_another_picture", Bytes([] {
                    // The front cover, type 3, stands second, so it must be chosen by its type and
                    // not its place. The track text "3/10" gives 3, the number before the slash.
                    return Id3v2(4, {Text("TIT2", 3, "夏の日 — Été"), Text("TPE1", 3, "Ärzte"),
                                     Text("TALB", 3, "アルバム"), Text("TRCK", 3, "3/10"),
                                     Picture(0, "image/png", "PNG-OTHER"),
                                     Picture(3, "image/jpeg", "JPEG-FRONT")}) +
                           Audio();
                }),
                "夏の日 — Été", "Ärzte", "アルバム", 3, "JPEG-FRONT", "image/jpeg", false},
        TagCase{"v23_first_picture_without_a_front_cover", Bytes([] {
                    // Neither type 4 nor type 5 is the front cover, so the picture that comes
                    // first in the tag is expected.
                    return Id3v2(3, {Text("TIT2", 0, "Pictures"), Picture(4, "image/png", "BACK"),
                                     Picture(5, "image/png", "LEAFLET")}) +
                           Audio();
                }),
                "Pictures", "", "", 0, "BACK", "image/png", false},
        TagCase{"shift_jis_in_latin1_frames",
                Bytes([] {
                    // All three frames claim Latin-1, yet only the artist is to be read as such,
                    // so the choice is made for each field. Valid pairs alone cannot settle it: in
                    // "Am\xe9lie" the bytes e9 and 6c (the letter l) also fall in the ranges of a
                    // Shift-JIS pair.
                    return Id3v2(3, {Text("TIT2", 0, "\x82\xb3\x82\xad\x82\xe7"),
                                     Text("TPE1", 0, "Am\xe9lie"),
                                     Text("TALB", 0, "\x93\x8c\x8b\x9e")}) +
                           Audio();
                }),
                "さくら",
                "Amélie",
                "東京",
                0,
                {},
                "",
                false},
        TagCase{"shift_jis_in_v1",
                Bytes([] {
                    // ID3v1 has no encoding byte, so the bytes themselves must decide. Here e9 is
                    // the last byte of the artist, with no second byte to make a pair. The tag
                    // goes after the sound, as the file's last 128 bytes.
                    return Audio() + Id3v1("\x83\x4a\x83\x5e\x83\x4a\x83\x69", "Caf\xe9", "", 12);
                }),
                "カタカナ",
                "Café",
                "",
                12,
                {},
                "",
                false},
        TagCase{"v2_fields_before_v1",
                Bytes([] {
                    // The two tags are merged field by field: the title comes from ID3v2, while
                    // the artist, album and track 2, which it lacks, come from ID3v1.
                    return Id3v2(3, {Text("TIT2", 0, "New Title")}) + Audio() +
                           Id3v1("Old Title", "Old Artist", "Old Album", 2);
                }),
                "New Title",
                "Old Artist",
                "Old Album",
                2,
                {},
                "",
                false},
        TagCase{"v22",
                Bytes([] {
                    // ID3v2.2 frame ids have three letters where later versions have four.
                    return Id3v2(2, {Text("TT2", 0, "Old Format"), Text("TP1", 0, "Artist"),
                                     Text("TRK", 0, "9")}) +
                           Audio();
                }),
                "Old Format",
                "Artist",
                "",
                9,
                {},
                "",
                false},
        TagCase{
            "frame_size_past_the_tag",
            Bytes([] {
                // The length 7 is given because the text begins with a zero, the Latin-1 encoding
                // byte, which would otherwise end it at once. The frame claims 268,435,455 bytes,
                // and its title must be dropped, not returned cut short.
                return Id3v2(3, {Frame{"TIT2", QByteArray("\0Broken", 7), 0x0fffffff}}) + Audio();
            }),
            "",
            "",
            "",
            0,
            {},
            "",
            false},
        TagCase{"tag_size_past_the_file",
                Bytes([] {
                    QByteArray tag = Id3v2(4, {Text("TIT2", 3, "Cut")});
                    // Bytes 6 to 9 of the header hold the tag's size, after "ID3", two version
                    // bytes and the flags. 0x0fffffff is the largest size four syncsafe bytes can
                    // carry, at 7 bits each; the frame's own size stays right, yet no title is
                    // expected.
                    tag.replace(6, 4, SyncSafe(0x0fffffff));
                    return tag + Audio().left(400);
                }),
                "",
                "",
                "",
                0,
                {},
                "",
                false},
        TagCase{"no_tags", Bytes([] { return Audio(); }), "", "", "", 0, {}, "", false},
        TagCase{"not_mp3",
                Bytes([] { return QByteArray("plain text, not a sound\n"); }),
                "",
                "",
                "",
                0,
                {},
                "",
                false},
        TagCase{"empty", Bytes([] { return QByteArray(); }), "", "", "", 0, {}, "", false},
        TagCase{"picture_of_twenty_megabytes",
                Bytes([] {
                    // Skipping the picture must not cost the other fields: the title is still
                    // read, the picture and its type come back empty, and pictureSkipped tells
                    // this from a file without a picture.
                    return Id3v2(3, {Text("TIT2", 0, "Big"),
                                     Picture(3, "image/jpeg", kTwentyMegabytes)}) +
                           Audio();
                }),
                "Big",
                "",
                "",
                0,
                {},
                "",
                true}),
    [](const testing::TestParamInfo<TagCase>& param) { return std::string(param.param.name); });

// The picture's cap is the largest picture kept, to the byte: 1000 bytes under a cap of 1000,
// and 999; 1001 bytes are skipped.
TEST(ReadTags, APictureAsLargeAsTheCapIsKeptAndOneByteMoreIsNot) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.mp3"));
    for (const int size : {999, 1000, 1001}) {
        SCOPED_TRACE(size);
        const QByteArray picture(size, '\x5a');
        // Capturing by reference is fine here, as the function is called within the same
        // statement.
        ASSERT_TRUE(Bytes([&] {
            return Id3v2(3, {Text("TIT2", 0, "Capped"), Picture(3, "image/png", picture)}) +
                   Audio();
        })(path));
        const tags::TrackTags read = tags::ReadTags(QFile::encodeName(path), 1000);
        EXPECT_EQ(read.title, QStringLiteral("Capped"));
        const bool kept = size <= 1000;
        EXPECT_EQ(read.picture, kept ? picture : QByteArray());
        EXPECT_EQ(read.pictureSkipped, !kept);
    }
}

// An ID3v1 field fills its 30 bytes without a terminating zero: all 30 are read, and nothing of
// the field after it; 29 end at their zero.
TEST(ReadTags, AVersion1FieldOfThirtyBytesIsReadWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v1.mp3"));
    // The 26 capitals with "abc" make 29 bytes, with "abcd" 30. The artist follows at once in the
    // tag, so reading past the 30th byte would add "Next Field" to the title.
    for (const QByteArray& title : {QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabc"),
                                    QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd")}) {
        SCOPED_TRACE(title.size());
        ASSERT_TRUE(Bytes([&] { return Audio() + Id3v1(title, "Next Field", "Album", 1); })(path));
        const tags::TrackTags read = tags::ReadTags(QFile::encodeName(path), 1000);
        EXPECT_EQ(read.title, QString::fromLatin1(title));
        EXPECT_EQ(read.artist, QStringLiteral("Next Field"));
    }
}

// A file that cannot be opened gives empty fields, just as one without tags does.
TEST(ReadTags, AMissingFileHasNoTags) {
    const tags::TrackTags read = tags::ReadTags("/no/such/folder/track.mp3", 1024);
    EXPECT_TRUE(read.title.isEmpty());
    EXPECT_TRUE(read.picture.isEmpty());
}

} // namespace
