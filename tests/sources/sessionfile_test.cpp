// The session file: what is written, what is read back, what is refused, and the atomic replace.
#include "filebytes.h"
#include "sessionfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using sessionfile::PlayState;
using sessionfile::Session;

namespace {

TEST(SessionFile, WritesAnM3u8WithTheCurrentEntryInItsOwnComments) {
    Session session;
    session.paths = {"/music/a.mp3", "/music/b.mp3"};
    // Counted from 0, so 1 is the second path, b.mp3.
    session.current = 1;
    session.positionMs = 10250;
    session.state = PlayState::Paused;
    EXPECT_EQ(sessionfile::Format(session), QByteArray("#EXTM3U\n"
                                                       "#LUMBRA-SESSION:1\n"
                                                       "#LUMBRA-CURRENT:1\n"
                                                       "#LUMBRA-POSITION:10250\n"
                                                       "#LUMBRA-STATE:paused\n"
                                                       "/music/a.mp3\n"
                                                       "/music/b.mp3\n"));
}

TEST(SessionFile, ThePlaylistAloneIsOnePathALine) {
    // Bytes outside ASCII go out as they are, with no escaping and none of the session's own
    // comment lines.
    EXPECT_EQ(sessionfile::FormatPlaylist({"/a/1.mp3", "/b/\xE6\x9B\xB2.mp3"}),
              QByteArray("#EXTM3U\n/a/1.mp3\n/b/\xE6\x9B\xB2.mp3\n"));
    EXPECT_EQ(sessionfile::FormatPlaylist({}), QByteArray("#EXTM3U\n"));
}

TEST(SessionFile, KeepsEveryPathAsItsBytesThroughAWriteAndARead) {
    Session session;
    // Shift-JIS bytes that are not UTF-8, a name with a line break, one with "%" and "#".
    session.paths = {"/m/\x8B\xC8.mp3", "/m/two\nlines.mp3", "/m/100%#1.mp3", "/m/cr\r.mp3"};
    // The last of the four entries. Written raw, the line break in the second name would split it
    // into "/m/two" and "lines.mp3", and both the paths and this index would no longer match.
    session.current = 3;
    session.positionMs = 1;
    session.state = PlayState::Playing;
    const std::optional<Session> read = sessionfile::Parse(sessionfile::Format(session));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->paths, session.paths);
    EXPECT_EQ(read->current, 3);
    EXPECT_EQ(read->positionMs, 1);
    EXPECT_EQ(read->state, PlayState::Playing);
}

TEST(SessionFile, ReadsCrlfLinesAndAByteOrderMark) {
    const std::optional<Session> read =
        sessionfile::Parse("\xEF\xBB\xBF#EXTM3U\r\n#LUMBRA-SESSION:1\r\n#LUMBRA-CURRENT:0\r\n"
                           "#LUMBRA-POSITION:5\r\n#LUMBRA-STATE:stopped\r\n/x.mp3\r\n");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->paths, QList<QByteArray>{"/x.mp3"});
    // Also guards the line ends: a state read as "stopped" plus a carriage return would be
    // unknown, and an unknown state drops the current entry to -1.
    EXPECT_EQ(read->current, 0);
    EXPECT_EQ(read->state, PlayState::Stopped);
}

struct BrokenCase {
    const char* name;
    // A C string, so the parser gets the bytes up to the first zero byte.
    const char* bytes;
};

class SessionFileBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(SessionFileBroken, IsNoSession) {
    EXPECT_FALSE(sessionfile::Parse(GetParam().bytes).has_value());
}

// The cases go from no content, through a missing header and a missing version line, to a version
// other than 1. In the last one the literal is split because a hex escape would otherwise take the
// following E as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Files, SessionFileBroken,
    testing::Values(BrokenCase{"Empty", ""}, BrokenCase{"NoHeader", "#LUMBRA-SESSION:1\n/a.mp3\n"},
                    BrokenCase{"APlainPlaylist", "#EXTM3U\n/a.mp3\n"},
                    BrokenCase{"AnotherVersion", "#EXTM3U\n#LUMBRA-SESSION:2\n/a.mp3\n"},
                    BrokenCase{"Garbage", "\x7F"
                                          "ELF\x02\x01\x01\0\0\0"}),
    [](const testing::TestParamInfo<BrokenCase>& param) { return param.param.name; });

struct CurrentCase {
    const char* name;
    // Set between the version line and the first path, so it must end with a line break or it
    // would swallow "/a.mp3".
    const char* lines;
};

class SessionFileWithoutCurrent : public testing::TestWithParam<CurrentCase> {};

// The list is kept; only the place in it is dropped.
TEST_P(SessionFileWithoutCurrent, KeepsTheListAndNoCurrentEntry) {
    // The relative path is dropped and takes no index: /a.mp3 is 0 and /b.mp3 is 1. That makes 2
    // an index past the end, although the file has three path lines.
    const QByteArray bytes = QByteArray("#EXTM3U\n#LUMBRA-SESSION:1\n") + GetParam().lines +
                             "/a.mp3\nrelative.mp3\n/b.mp3\n";
    const std::optional<Session> read = sessionfile::Parse(bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->paths, (QList<QByteArray>{"/a.mp3", "/b.mp3"}));
    // Index, position and state stand or fall together: one bad or missing line resets the entry
    // to -1 and the state to stopped, even where the file says playing.
    EXPECT_EQ(read->current, -1);
    EXPECT_EQ(read->state, PlayState::Stopped);
}

// Each case spoils one of the three lines and keeps the others valid, so a failure points at the
// check for that line.
INSTANTIATE_TEST_SUITE_P(
    Lines, SessionFileWithoutCurrent,
    testing::Values(
        CurrentCase{"IndexPastTheEnd",
                    "#LUMBRA-CURRENT:2\n#LUMBRA-POSITION:0\n#LUMBRA-STATE:paused\n"},
        CurrentCase{"NegativeIndex",
                    "#LUMBRA-CURRENT:-1\n#LUMBRA-POSITION:0\n#LUMBRA-STATE:paused\n"},
        CurrentCase{"NegativePosition",
                    "#LUMBRA-CURRENT:0\n#LUMBRA-POSITION:-5\n#LUMBRA-STATE:playing\n"},
        CurrentCase{"UnknownState", "#LUMBRA-CURRENT:0\n#LUMBRA-POSITION:0\n#LUMBRA-STATE:loud\n"},
        CurrentCase{"NoNumber", "#LUMBRA-CURRENT:one\n#LUMBRA-POSITION:0\n#LUMBRA-STATE:paused\n"},
        CurrentCase{"NoPosition", "#LUMBRA-CURRENT:0\n#LUMBRA-STATE:paused\n"}),
    [](const testing::TestParamInfo<CurrentCase>& param) { return param.param.name; });

TEST(SessionFile, TheDefaultPathFollowsXdgStateHome) {
    // Null when the variable is not set, which differs from set but empty; the end of the test
    // puts it back only in the second case or when it had a value.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/tmp/state-home");
    EXPECT_EQ(sessionfile::DefaultPath(), QStringLiteral("/tmp/state-home/lumbra/session.m3u8"));
    // The XDG rules count a relative path as invalid, so the result must be the same as with the
    // variable unset.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(sessionfile::DefaultPath(),
              QDir::homePath() + QStringLiteral("/.local/state/lumbra/session.m3u8"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(sessionfile::DefaultPath(),
              QDir::homePath() + QStringLiteral("/.local/state/lumbra/session.m3u8"));
    if (!saved.isNull())
        qputenv("XDG_STATE_HOME", saved);
}

TEST(SessionFile, SavesIntoAFolderItMakesAndLoadsItBack) {
    QTemporaryDir dir;
    // Neither "state" nor "lumbra" exists yet, so Save has to make both levels.
    const QString path = dir.filePath(QStringLiteral("state/lumbra/session.m3u8"));
    Session session;
    session.paths = {"/a.mp3"};
    session.current = 0;
    session.positionMs = 42;
    session.state = PlayState::Playing;
    QString reason;
    ASSERT_TRUE(sessionfile::Save(path, sessionfile::Format(session), reason))
        << reason.toStdString();
    const std::optional<Session> loaded = sessionfile::Load(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->paths, session.paths);
    EXPECT_EQ(loaded->positionMs, 42);
    EXPECT_FALSE(sessionfile::Load(dir.filePath(QStringLiteral("missing.m3u8"))).has_value());
    // A folder or a FIFO in the file's place is not read.
    EXPECT_FALSE(sessionfile::Load(dir.path()).has_value());
    const QString fifo = dir.filePath(QStringLiteral("fifo.m3u8"));
    // A plain blocking open of a FIFO for reading waits for a writer. None comes here, so a Load
    // that opened it that way would hang the test and not just fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(sessionfile::Load(fifo).has_value());
}

// A write that fails part-way (here the kernel's file-size limit, refused as a full disk refuses
// it) is seen, and the previous file stays whole with no temporary file beside it.
TEST(SessionFile, AFailedSaveKeepsThePreviousFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.m3u8"));
    QString reason;
    ASSERT_TRUE(sessionfile::Save(path, "#EXTM3U\nold\n", reason));
    Session large;
    // Gives about 219,000 bytes, well over the 65,536 allowed below, so the write has to fail
    // after part of it went through.
    for (int i = 0; i < 10000; ++i)
        large.paths.append("/music/track-" + QByteArray::number(i) + ".mp3");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; ignored, the signal lets the write return an
    // error that Save can report.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. With the hard limit unchanged, the process may raise the
    // soft one again afterwards.
    struct rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Kept in a variable and checked only after the limit and the handler are restored, so that
    // they do not stay in force for later tests.
    const bool savedOk = sessionfile::Save(path, sessionfile::Format(large), reason);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(savedOk);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("#EXTM3U\nold\n"));
    // Hidden files are counted too, since a leftover temporary file could have a name with a
    // leading dot; the one entry is the session file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A save killed at any moment leaves the old file or the new one, never a part of either.
TEST(SessionFile, AKillDuringSavesLeavesTheOldFileOrTheNew) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.m3u8"));
    Session oldSession;
    Session newSession;
    // Long lists make a save take time, which gives the kill a chance to land inside one. The two
    // contents also differ in length, so a mix of them equals neither.
    for (int i = 0; i < 20000; ++i) {
        oldSession.paths.append("/old/" + QByteArray::number(i) + ".mp3");
        newSession.paths.append("/new/track-" + QByteArray::number(i) + ".mp3");
    }
    const QByteArray oldBytes = sessionfile::Format(oldSession);
    const QByteArray newBytes = sessionfile::Format(newSession);
    QString reason;
    // The old file is in place before the first child starts, so a child killed before it finishes
    // a save still leaves a whole file.
    ASSERT_TRUE(sessionfile::Save(path, oldBytes, reason));
    // The wait before the kill grows from 2 ms in round 0 to 30.5 ms in round 19, so the kills
    // fall at different points of a save.
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not return into the test framework: it saves in turn for ever and ends
        // only by SIGKILL, which no handler can catch and which leaves no time to clean up.
        if (child == 0) {
            QString childReason;
            for (;;) {
                sessionfile::Save(path, newBytes, childReason);
                sessionfile::Save(path, oldBytes, childReason);
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + round * 1500));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure that it is gone, so nothing replaces the file
        // while it is read below.
        int status = 0;
        ::waitpid(child, &status, 0);
        const QByteArray now = ReadAll(path);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "round " << round;
        EXPECT_TRUE(sessionfile::Load(path).has_value());
    }
}

} // namespace
