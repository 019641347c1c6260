// The command line as a user types it: help and version end the program, paths are kept as the
// bytes given, made absolute against the current folder.
#include "commandline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

QList<QByteArray> Args(std::initializer_list<const char*> args) {
    QList<QByteArray> list;
    for (const char* arg : args)
        list.push_back(QByteArray(arg));
    return list;
}

} // namespace

TEST(CommandLineTest, HelpVersionAndBadOptionsEndTheProgram) {
    struct Case {
        std::vector<const char*> args;
        int exitCode;
        const char* textStart; // what the printed text begins with
    };
    const std::vector<Case> cases{
        {{"/usr/bin/lumbra", "--help"}, 0, "Usage: lumbra [options] [paths...]\n"},
        {{"lumbra", "-h"}, 0, "Usage: lumbra [options] [paths...]\n"},
        {{"lumbra", "--help-all"}, 0, "Usage: lumbra [options] [paths...]\n"},
        {{"lumbra", "a.mp3", "--version"}, 0, "lumbra 1.0.0.1\n"},
        {{"lumbra", "-v"}, 0, "lumbra 1.0.0.1\n"},
        {{"lumbra", "--volume=3"}, 2, "lumbra: Unknown option 'volume'.\nTry 'lumbra --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        QList<QByteArray> args;
        for (const char* arg : c.args)
            args.push_back(arg);
        const commandline::Request request = commandline::Parse(args);
        EXPECT_FALSE(request.runBar);
        EXPECT_EQ(request.exitCode, c.exitCode);
        EXPECT_TRUE(request.text.startsWith(QString::fromUtf8(c.textStart)))
            << request.text.toStdString();
        EXPECT_TRUE(request.paths.isEmpty());
    }
}

TEST(CommandLineTest, HelpNamesThePathsArgument) {
    const commandline::Request request = commandline::Parse(Args({"lumbra", "--help"}));
    EXPECT_TRUE(request.text.contains(
        QStringLiteral("MP3 files, playlists (M3U, M3U8, PLS) or folders to add")));
}

TEST(CommandLineTest, WithoutArgumentsTheBarStartsWithNoPaths) {
    const commandline::Request request = commandline::Parse(Args({"lumbra"}));
    EXPECT_TRUE(request.runBar);
    EXPECT_TRUE(request.text.isEmpty());
    EXPECT_TRUE(request.paths.isEmpty());
}

TEST(CommandLineTest, PathsKeepTheirOrderAndBytesAndBecomeAbsolute) {
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    // "\x83\x41" is a Shift-JIS name that is not UTF-8; "-h" after "--" is a file name.
    const commandline::Request request = commandline::Parse(
        Args({"lumbra", "/music/b.mp3", "song \x83\x41.mp3", "", "sub/dir", "--", "-h"}));
    EXPECT_TRUE(request.runBar);
    const QList<QByteArray> expected{
        "/music/b.mp3",
        here + "/song \x83\x41.mp3",
        here + "/sub/dir",
        here + "/-h",
    };
    EXPECT_EQ(request.paths, expected);
}

// The track a drop of the paths adds first, when it is a file named among them: a folder before
// it lists its own tracks first, and names that are no MP3 file are passed over.
TEST(CommandLineTest, TheFirstFileTrackIsTheFirstMp3FileUnlessAFolderComesFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    const auto make = [&root](const char* name) {
        QFile file(QFile::decodeName(root + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    make("a.mp3");
    make("b.MP3");
    make("notes.txt");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.mp3")));
    const QByteArray a = root + "/a.mp3";
    const QByteArray b = root + "/b.MP3";
    const QByteArray notes = root + "/notes.txt";
    const QByteArray folder = root + "/folder";
    const QByteArray folderNamedMp3 = root + "/folder.mp3";
    const QByteArray missing = root + "/missing.mp3";
    struct Case {
        QList<QByteArray> paths;
        QByteArray first;
    };
    const std::vector<Case> cases = {
        {{a, b}, a},
        {{b, a}, b},
        {{notes, missing, b}, b},
        {{folder, a}, {}},
        {{folderNamedMp3, a}, {}},
        {{a, folder}, a},
        {{notes, missing}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.join(' ').toStdString());
        EXPECT_EQ(commandline::FirstFileTrack(c.paths), c.first);
    }
}
