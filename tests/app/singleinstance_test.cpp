// The one-player check with real lock files and local sockets in a private folder: a later
// start hands its paths over, leftovers of a crashed run do not stop a start, and bytes that are
// not a list of paths are dropped.
#include "singleinstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the event loop until done() holds.
void ProcessUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What a later start does, run on a thread of its own while this one serves the first start.
SingleInstance::Role ClaimElsewhere(const QString& folder, const QList<QByteArray>& paths) {
    std::atomic<bool> finished = false;
    SingleInstance::Role role = SingleInstance::Role::Failed;
    std::thread later([&] {
        SingleInstance instance(folder);
        role = instance.Claim(paths);
        finished = true;
    });
    ProcessUntil([&] { return finished.load(); });
    later.join();
    return role;
}

class SingleInstanceTest : public testing::Test {
protected:
    QString Folder() const { return m_dir.path(); }
    QTemporaryDir m_dir; // made closed to others
};

} // namespace

TEST_F(SingleInstanceTest, ALaterStartHandsItsPathsToTheFirstAndEnds) {
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    const QList<QByteArray> paths{"/music/a.mp3", "/music/\x83\x41 folder"};
    EXPECT_EQ(ClaimElsewhere(Folder(), paths), SingleInstance::Role::HandedOver);
    ProcessUntil([&] { return !arrived.isEmpty(); });
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), paths);

    // A start without paths only asks for the bar.
    EXPECT_EQ(ClaimElsewhere(Folder(), {}), SingleInstance::Role::HandedOver);
    ProcessUntil([&] { return !arrived.isEmpty(); });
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

    SingleInstance next(Folder());
    ASSERT_EQ(next.Claim({}), SingleInstance::Role::Primary);
    next.StartAccepting();
    QSignalSpy arrived(&next, &SingleInstance::PathsArrived);
    EXPECT_EQ(ClaimElsewhere(Folder(), {"/b.mp3"}), SingleInstance::Role::HandedOver);
    ProcessUntil([&] { return !arrived.isEmpty(); });
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), QList<QByteArray>{"/b.mp3"});
}

TEST_F(SingleInstanceTest, BytesThatAreNotAListOfPathsAreDroppedWithALine) {
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases{
        {"oversized", QByteArray("\x7f\xff\xff\xff", 4)},
        {"a command", QByteArray("\0\0\0\x05quit\0", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        QLocalSocket sender;
        sender.connectToServer(Folder() + QStringLiteral("/lumbra.socket"));
        ASSERT_TRUE(sender.waitForConnected());
        sender.write(c.bytes);
        sender.flush();
        ProcessUntil([&] { return sender.state() == QLocalSocket::UnconnectedState; });
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("lumbra: dropped a malformed hand-over"), std::string::npos)
            << errors;
        EXPECT_TRUE(sender.readAll().isEmpty()); // no acceptance
        EXPECT_TRUE(arrived.isEmpty());
    }
    // The player still takes a real hand-over.
    EXPECT_EQ(ClaimElsewhere(Folder(), {"/c.mp3"}), SingleInstance::Role::HandedOver);
}
