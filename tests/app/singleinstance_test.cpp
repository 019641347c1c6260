// The one-player check with real lock files and local sockets in a private folder: a later
// start hands its paths over and ends, leftovers of a crashed run do not stop a start, the socket
// is closed to others, and no other user can hand paths over.
#include "singleinstance_support.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// SIGPIPE ends the process, as in the player, until the end of the scope (Qt's local sockets
// in this test ignore it for the whole process).
class ScopedDeadlyPipe {
public:
    ScopedDeadlyPipe() : m_old(std::signal(SIGPIPE, SIG_DFL)) {}
    ~ScopedDeadlyPipe() { std::signal(SIGPIPE, m_old); }
    ScopedDeadlyPipe(const ScopedDeadlyPipe&) = delete;
    ScopedDeadlyPipe& operator=(const ScopedDeadlyPipe&) = delete;

private:
    void (*m_old)(int);
};

} // namespace

TEST_F(SingleInstanceTest, ALaterStartHandsItsPathsToTheFirstAndEnds) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    const QList<QByteArray> paths{"/music/a.mp3", "/music/\x83\x41 folder"};
    EXPECT_EQ(ClaimElsewhere(Beside(), paths), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), paths);

    // A start without paths only asks for the bar.
    EXPECT_EQ(ClaimElsewhere(Beside(), {}), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
    EXPECT_TRUE(arrived.takeFirst().at(0).value<QList<QByteArray>>().isEmpty());
}

TEST_F(SingleInstanceTest, ACrashedRunsLockAndSocketDoNotStopTheNextStart) {
    // The lock of a process that has ended, as a crash leaves it.
    const QString lockPath = Folder() + QStringLiteral("/lumbra.lock");
    {
        QLockFile live(lockPath);
        ASSERT_TRUE(live.tryLock(0));
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        file.close();
        live.unlock();
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        ASSERT_TRUE(ended.waitForStarted());
        const QByteArray pid = QByteArray::number(ended.processId());
        ASSERT_TRUE(ended.waitForFinished());
        content = pid + content.mid(content.indexOf('\n'));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A socket file nobody listens on.
    const QByteArray socketPath = QFile::encodeName(Folder() + QStringLiteral("/lumbra.socket"));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);

    SingleInstance next(Beside());
    ASSERT_EQ(next.Claim({}), SingleInstance::Role::Primary);
    next.StartAccepting();
    QSignalSpy arrived(&next, &SingleInstance::PathsArrived);
    EXPECT_EQ(ClaimElsewhere(Beside(), {"/b.mp3"}), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), QList<QByteArray>{"/b.mp3"});
}

TEST_F(SingleInstanceTest, ASenderThatLeavesBeforeItsAnswerStillHandsItsPathsOver) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    // Sent whole and gone before the player takes it: the answer goes to a closed socket.
    SendRaw(QByteArray("\0\0\0\x07/d.mp3\0", 11)).reset();
    const ScopedDeadlyPipe deadly;
    first.StartAccepting();
    ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), QList<QByteArray>{"/d.mp3"});
    // The player goes on taking hand-overs.
    EXPECT_EQ(ClaimElsewhere(Beside(), {"/e.mp3"}), SingleInstance::Role::HandedOver);
}

TEST_F(SingleInstanceTest, TheSocketIsClosedToOthersAndGoneOnceThePlayerStopsTakingHandOvers) {
    // A mask that would leave the socket open to all.
    const mode_t mask = umask(022);
    SingleInstance first(Beside());
    const SingleInstance::Role role = first.Claim({});
    umask(mask);
    ASSERT_EQ(role, SingleInstance::Role::Primary);
    first.StartAccepting();
    const QByteArray socketPath = QFile::encodeName(Folder() + QStringLiteral("/lumbra.socket"));
    struct stat info {};
    ASSERT_EQ(lstat(socketPath.constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0U);
    EXPECT_EQ(info.st_uid, getuid());

    first.StopAccepting();
    EXPECT_FALSE(QFile::exists(QFile::decodeName(socketPath)));
}

TEST_F(SingleInstanceTest, AHandOverFromAnotherUserIsRefused) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    first.SetPeerUidSource([](const LocalConnection&) { return static_cast<long>(getuid()) + 1; });
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    const ScopedDeadlyPipe deadly; // the later start may write to a closed connection
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClaimElsewhere(Beside(), {"/x.mp3"}), SingleInstance::Role::Failed);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("lumbra.app: dropped a hand-over from another user"), std::string::npos)
        << errors;
    QCoreApplication::processEvents();
    EXPECT_TRUE(arrived.isEmpty());
}

TEST_F(SingleInstanceTest, AListOfMoreThanAMebibyteArrivesWhole) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    // 3000 paths of 500 bytes: 1.5 MB.
    QList<QByteArray> paths;
    for (int i = 0; i < 3000; ++i)
        paths.push_back("/music/" + QByteArray::number(i).rightJustified(5, '0') + '/' +
                        QByteArray(487, 'a'));
    EXPECT_EQ(ClaimElsewhere(Beside(), paths), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), paths);
    QCoreApplication::processEvents();
    EXPECT_TRUE(arrived.isEmpty()); // one list, not one per message
}
