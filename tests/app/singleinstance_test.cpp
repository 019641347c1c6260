// The one-player check with real lock files and local sockets in a private folder: a later
// start hands its paths over, leftovers of a crashed run do not stop a start, bytes that are not
// a list of paths are dropped, and no other user can take a hand-over or plant its folder.
#include "singleinstance.h"

#include "localconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the event loop until done() holds; false when it still does not after a generous while.
bool ProcessUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// What a later start does, run on a thread of its own while this one serves the first start.
SingleInstance::Role ClaimElsewhere(const SingleInstance::Place& place,
                                    const QList<QByteArray>& paths) {
    std::atomic<bool> finished = false;
    SingleInstance::Role role = SingleInstance::Role::Failed;
    std::thread later([&] {
        SingleInstance instance(place);
        role = instance.Claim(paths);
        finished = true;
    });
    while (!finished.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    later.join();
    return role;
}

// Sets an environment variable (or unsets it, for a null value) until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
        m_had = qEnvironmentVariableIsSet(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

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

// Makes folder (and its parents) with the given mode for the last one.
QString MakeFolder(const QString& folder, mode_t mode) {
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(chmod(QFile::encodeName(folder).constData(), mode), 0);
    return folder;
}

// Bytes a sender other than a later start sends.
struct RawCase {
    const char* name;
    QByteArray bytes;
};

class SingleInstanceTest : public testing::Test {
protected:
    QString Folder() const { return m_dir.path(); }
    SingleInstance::Place Beside() const { return {Folder(), true}; }
    // Connects to the socket beside the lock and sends bytes as they are.
    std::unique_ptr<QLocalSocket> SendRaw(const QByteArray& bytes) const {
        auto sender = std::make_unique<QLocalSocket>();
        sender->connectToServer(Folder() + QStringLiteral("/lumbra.socket"));
        EXPECT_TRUE(sender->waitForConnected());
        sender->write(bytes);
        EXPECT_TRUE(bytes.isEmpty() || sender->waitForBytesWritten());
        return sender;
    }
    QTemporaryDir m_dir; // made closed to others
};

} // namespace

TEST_F(SingleInstanceTest, ALaterStartHandsItsPathsToTheFirstAndEnds) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    const QList<QByteArray> paths{"/music/a.mp3", "/music/\x83\x41 folder"};
    EXPECT_EQ(ClaimElsewhere(Beside(), paths), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(ProcessUntil([&] { return !arrived.isEmpty(); }));
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), paths);

    // A start without paths only asks for the bar.
    EXPECT_EQ(ClaimElsewhere(Beside(), {}), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(ProcessUntil([&] { return !arrived.isEmpty(); }));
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
    ASSERT_TRUE(ProcessUntil([&] { return !arrived.isEmpty(); }));
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), QList<QByteArray>{"/b.mp3"});
}

TEST_F(SingleInstanceTest, BytesThatAreNotAListOfPathsAreDroppedWithALine) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    const std::vector<RawCase> cases{
        {"oversized", QByteArray("\x7f\xff\xff\xff", 4)},
        {"a command", QByteArray("\0\0\0\x05quit\0", 9)},
        {"bytes after the end", QByteArray("\0\0\0\x00x", 5)},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        const std::unique_ptr<QLocalSocket> sender = SendRaw(c.bytes);
        ASSERT_TRUE(
            ProcessUntil([&] { return sender->state() == QLocalSocket::UnconnectedState; }));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("lumbra.app: dropped a malformed hand-over"), std::string::npos)
            << errors;
        EXPECT_TRUE(sender->readAll().isEmpty()); // no acceptance
        EXPECT_TRUE(arrived.isEmpty());
    }
    // The player still takes a real hand-over.
    EXPECT_EQ(ClaimElsewhere(Beside(), {"/c.mp3"}), SingleInstance::Role::HandedOver);
}

TEST_F(SingleInstanceTest, ASenderThatStopsBeforeTheEndIsCutOffWithALine) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    const std::vector<RawCase> cases{
        {"nothing", QByteArray()},
        {"half a header", QByteArray("\0\0", 2)},
        {"half a path", QByteArray("\0\0\0\x07/d.m", 8)},
        {"a first message of two", QByteArray("\x80\0\0\x07/d.mp3\0", 11)},
    };
    // All at once: each is cut off only after a while.
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    testing::internal::CaptureStderr();
    for (const RawCase& c : cases)
        senders.push_back(SendRaw(c.bytes));
    const bool allCutOff = ProcessUntil([&] {
        return std::all_of(senders.begin(), senders.end(), [](const auto& sender) {
            return sender->state() == QLocalSocket::UnconnectedState;
        });
    });
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(allCutOff);
    size_t lines = 0;
    for (size_t at = errors.find("lumbra.app: dropped an unfinished hand-over");
         at != std::string::npos;
         at = errors.find("lumbra.app: dropped an unfinished hand-over", at + 1))
        ++lines;
    EXPECT_EQ(lines, cases.size()) << errors;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(senders[i]->readAll().isEmpty()); // no acceptance
    }
    EXPECT_TRUE(arrived.isEmpty());
    // The connections are gone with them.
    EXPECT_TRUE(ProcessUntil([&] { return first.findChildren<LocalConnection*>().isEmpty(); }));
}

TEST_F(SingleInstanceTest, ASenderThatLeavesBeforeItsAnswerStillHandsItsPathsOver) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    // Sent whole and gone before the player takes it: the answer goes to a closed socket.
    SendRaw(QByteArray("\0\0\0\x07/d.mp3\0", 11)).reset();
    const ScopedDeadlyPipe deadly;
    first.StartAccepting();
    ASSERT_TRUE(ProcessUntil([&] { return !arrived.isEmpty(); }));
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
    ASSERT_TRUE(ProcessUntil([&] { return !arrived.isEmpty(); }));
    EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(), paths);
    QCoreApplication::processEvents();
    EXPECT_TRUE(arrived.isEmpty()); // one list, not one per message
}

TEST_F(SingleInstanceTest, ARuntimeFolderTooLongForASocketFallsBackToTheTemporaryFolder) {
    // 140 bytes and more: more than a socket's path may hold.
    const QString runtime =
        MakeFolder(Folder() + QStringLiteral("/") + QString(140, QLatin1Char('r')), 0700);
    const SingleInstance::Place place{runtime, true};
    {
        SingleInstance first(place);
        ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
        QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
        first.StartAccepting();
        EXPECT_EQ(ClaimElsewhere(place, {"/a.mp3"}), SingleInstance::Role::HandedOver);
        ASSERT_TRUE(ProcessUntil([&] { return !arrived.isEmpty(); }));
        EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(),
                  QList<QByteArray>{"/a.mp3"});
    }
    // Its own socket folder is gone with it.
    EXPECT_FALSE(QFile::exists(runtime + QStringLiteral("/lumbra.socketdir")));
}

TEST_F(SingleInstanceTest, WithNoSocketAnywhereTheLockIsReleasedForLaterStarts) {
    const QString longName = QString(140, QLatin1Char('t'));
    const QString runtime = MakeFolder(Folder() + QStringLiteral("/run/") + longName, 0700);
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(MakeFolder(
                                      Folder() + QStringLiteral("/tmp/") + longName, 0700)));
    const SingleInstance::Place place{runtime, true};
    SingleInstance first(place);
    testing::internal::CaptureStderr();
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("lumbra.app: no socket for later starts; running without the one-player "
                          "check"),
              std::string::npos)
        << errors;
    // A later start runs a bar of its own instead of waiting and losing its paths.
    SingleInstance later(place);
    EXPECT_EQ(later.Claim({"/a.mp3"}), SingleInstance::Role::Primary);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAFolderAnotherUserMadeFirstIsNotUsed) {
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    const ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(Folder() + QStringLiteral("/cache")));
    const ScopedEnv tmp("TMPDIR",
                        QFile::encodeName(MakeFolder(Folder() + QStringLiteral("/tmp"), 0700)));
    // The folder a player once made for itself under the temporary folder, made first by
    // another user: open to all, and as root also owned by nobody.
    const QString planted =
        MakeFolder(Folder() + QStringLiteral("/tmp/lumbra-") + QString::number(getuid()), 0777);
    if (getuid() == 0) {
        ASSERT_EQ(chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    }

    const SingleInstance::Place place = SingleInstance::DefaultPlace();
    EXPECT_EQ(place.lockFolder, Folder() + QStringLiteral("/cache/lumbra"));
    EXPECT_FALSE(place.socketBesideLock);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(place.lockFolder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);

    SingleInstance first(place);
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();
    EXPECT_EQ(ClaimElsewhere(place, {"/a.mp3"}), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(ProcessUntil([&] { return !arrived.isEmpty(); }));
    EXPECT_TRUE(QDir(planted).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
}

TEST_F(SingleInstanceTest, ARecordedSocketFolderOthersCanWriteIsNotTrusted) {
    // A player holds the lock; the record names a folder others can write, where a socket
    // listens as if the player's.
    QLockFile held(Folder() + QStringLiteral("/lumbra.lock"));
    ASSERT_TRUE(held.tryLock(0));
    const QString open = MakeFolder(Folder() + QStringLiteral("/open"), 0755);
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(open + QStringLiteral("/lumbra.socket")));
    QFile record(Folder() + QStringLiteral("/lumbra.socketdir"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QFile::encodeName(open));
    record.close();

    SingleInstance later({Folder(), false});
    testing::internal::CaptureStderr();
    EXPECT_EQ(later.Claim({"/a.mp3"}), SingleInstance::Role::Failed);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(impostor.waitForNewConnection(0));
}
