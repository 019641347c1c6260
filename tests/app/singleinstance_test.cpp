// The one-player check with real lock files and local sockets in a private folder: a later
// start hands its paths over, leftovers of a crashed run do not stop a start, bytes that are not
// a list of paths are dropped, and no other user can take a hand-over or plant its folder.
#include "singleinstance.h"

#include "eventwaits.h"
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
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long a test waits for the player's side of the socket: generous, for a busy machine.
constexpr std::chrono::seconds kSocketWait{30};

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

// A hand-over message as its bytes, written out here rather than by the player's encoder: the
// payload's length in four big-endian bytes, the top bit set when another message follows.
QByteArray RawMessage(const QByteArray& payload, bool more) {
    const auto length = static_cast<quint32>(payload.size());
    QByteArray bytes;
    bytes += static_cast<char>((more ? 0x80U : 0U) | (length >> 24));
    bytes += static_cast<char>((length >> 16) & 0xffU);
    bytes += static_cast<char>((length >> 8) & 0xffU);
    bytes += static_cast<char>(length & 0xffU);
    return bytes + payload;
}

// One absolute path taking size bytes of a message, its ending NUL included.
QByteArray PathOfSize(qsizetype size) {
    return '/' + QByteArray(size - 2, 'p') + '\0';
}

// A local client that writes its bytes itself, on a plain socket.
class RawClient {
public:
    // Connects without waiting: the kernel queues the connection until the player takes it.
    explicit RawClient(const QString& socketPath) : m_fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
        const QByteArray name = QFile::encodeName(socketPath);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(name.begin(), name.end(), address.sun_path);
        m_connected =
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // Writes and reads give up rather than block the test for good.
        const timeval wait{30, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawClient() { close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_connected; }
    // False once the player has closed the connection (or after 30 s without room).
    bool Send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t sent =
                send(m_fd, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            done += sent;
            m_sent += sent;
        }
        return true;
    }
    qint64 Sent() const { return m_sent; }
    // The player's answer byte, or nullopt when it closes without one.
    std::optional<char> Answer() {
        char byte = 0;
        for (;;) {
            const ssize_t got = recv(m_fd, &byte, 1, 0);
            if (got == 1)
                return byte;
            if (!(got < 0 && errno == EINTR))
                return std::nullopt;
        }
    }
    // Whether the player has closed the connection, without waiting.
    bool ClosedByPlayer() const {
        pollfd watched{m_fd, POLLIN, 0};
        if (poll(&watched, 1, 0) <= 0)
            return false;
        char byte = 0;
        return recv(m_fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) <= 0;
    }

private:
    int m_fd;
    bool m_connected = false;
    qint64 m_sent = 0;
};

// Runs client on a thread of its own while this one serves the player's event loop.
void RunAside(const std::function<void()>& client) {
    std::atomic<bool> finished = false;
    std::thread aside([&] {
        client();
        finished = true;
    });
    while (!finished.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    aside.join();
}

// How often text occurs in errors.
size_t Occurrences(const std::string& errors, const std::string& text) {
    size_t count = 0;
    for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1))
        ++count;
    return count;
}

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
    QString SocketFile() const { return Folder() + QStringLiteral("/lumbra.socket"); }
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
        ASSERT_TRUE(WaitUntil([&] { return sender->state() == QLocalSocket::UnconnectedState; },
                              kSocketWait));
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
    const bool allCutOff = WaitUntil(
        [&] {
            return std::all_of(senders.begin(), senders.end(), [](const auto& sender) {
                return sender->state() == QLocalSocket::UnconnectedState;
            });
        },
        kSocketWait);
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
    EXPECT_TRUE(
        WaitUntil([&] { return first.findChildren<LocalConnection*>().isEmpty(); }, kSocketWait));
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
        ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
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
    ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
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

// The whole of one hand-over is bounded at 32 MiB, headers included: 31 full messages of 1 MiB
// of paths that say more follows, then a last one that brings the total to the given size.
TEST_F(SingleInstanceTest, AHandOverOfUpTo32MebibytesIsTakenAndOneByteMoreIsDropped) {
    struct Case {
        const char* name;
        qint64 total;
        bool taken;
    };
    const qint64 limit = 33554432;
    const Case cases[] = {
        {"one byte below", limit - 1, true},
        {"at the limit", limit, true},
        {"one byte above", limit + 1, false},
    };
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();
    const QByteArray full = RawMessage(PathOfSize(1048576), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 last = c.total - 31 * full.size();
        const QByteArray lastMessage = RawMessage(PathOfSize(last - 4), false);
        ASSERT_EQ(lastMessage.size(), last);
        std::optional<char> answer;
        bool sent = false;
        testing::internal::CaptureStderr();
        RunAside([&] {
            RawClient client(SocketFile());
            sent = client.Connected();
            for (int i = 0; i < 31 && sent; ++i)
                sent = client.Send(full);
            sent = sent && client.Send(lastMessage);
            answer = client.Answer();
        });
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.taken) {
            EXPECT_TRUE(sent);
            EXPECT_EQ(answer, std::optional<char>('\x01'));
            ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
            const auto paths = arrived.takeFirst().at(0).value<QList<QByteArray>>();
            ASSERT_EQ(paths.size(), 32);
            EXPECT_EQ(paths.last().size(), last - 5);
        } else {
            EXPECT_EQ(answer, std::nullopt);
            EXPECT_NE(errors.find("lumbra.app: dropped a hand-over of more than 33554432 bytes"),
                      std::string::npos)
                << errors;
            QCoreApplication::processEvents();
            EXPECT_TRUE(arrived.isEmpty());
        }
    }
}

TEST_F(SingleInstanceTest, ASenderThatNeverEndsItsListIsCutOffPastTheBound) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    // Messages of 1 MiB of paths, each saying more follows, for as long as the player takes them,
    // but never more than 128 MiB.
    const QByteArray message = RawMessage(PathOfSize(1048576), true);
    qint64 sent = 0;
    bool cutOff = false;
    testing::internal::CaptureStderr();
    RunAside([&] {
        RawClient client(SocketFile());
        while (client.Connected() && client.Sent() < 128 * 1048576) {
            if (!client.Send(message)) {
                cutOff = true;
                break;
            }
        }
        sent = client.Sent();
    });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cutOff);
    // What the bound allows, and what the socket's buffers held when the player closed it.
    EXPECT_LE(sent, 40 * 1048576);
    EXPECT_EQ(Occurrences(errors, "lumbra.app: dropped a hand-over of more than"), 1U) << errors;
    QCoreApplication::processEvents();
    EXPECT_TRUE(arrived.isEmpty());
    EXPECT_TRUE(
        WaitUntil([&] { return first.findChildren<LocalConnection*>().isEmpty(); }, kSocketWait));
}

// An empty message that says more follows, every 3 s: each comes well within the time the player
// once allowed between two messages, so only a bound on the whole hand-over ends it, at 10 s.
TEST_F(SingleInstanceTest, AHandOverThatTricklesIsCutOffTenSecondsAfterItsStart) {
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();

    RawClient client(SocketFile());
    ASSERT_TRUE(client.Connected());
    const QByteArray empty("\x80\0\0\0", 4);
    QElapsedTimer since;
    since.start();
    qint64 nextAt = 0;
    testing::internal::CaptureStderr();
    // Runs the player's loop until it closes the connection, or 30 s.
    while (!client.ClosedByPlayer() && since.elapsed() < 30000) {
        if (since.elapsed() >= nextAt) {
            client.Send(empty);
            nextAt += 3000;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const qint64 closedAt = since.elapsed();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(client.ClosedByPlayer()) << "still open after " << closedAt << " ms";
    // Not before the bound (a timer may fire a little early), and within a generous while of it.
    EXPECT_GE(closedAt, 9000);
    EXPECT_LT(closedAt, 25000);
    EXPECT_EQ(Occurrences(errors, "lumbra.app: dropped an unfinished hand-over"), 1U) << errors;
    EXPECT_TRUE(arrived.isEmpty());
}

// Connections held open by senders that have not finished, all waiting when the player starts
// taking them: it serves 16 at once, and the others wait in the kernel's queue, each served
// once one before it is gone. None is dropped: a file manager may open many files at once, one
// start for each.
TEST_F(SingleInstanceTest, AtMostSixteenHandOversAreServedAtOnceAndTheOthersWait) {
    struct Case {
        const char* name;
        int connections;
    };
    const Case cases[] = {{"one below", 15}, {"at the limit", 16}, {"one above", 17}, {"many", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance first(Beside());
        ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
        QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < c.connections; ++i) {
            clients.push_back(std::make_unique<RawClient>(SocketFile()));
            ASSERT_TRUE(clients.back()->Connected());
            ASSERT_TRUE(clients.back()->Send(QByteArray("\0\0", 2))); // half a header
        }
        first.StartAccepting();
        const auto served = [&] { return first.findChildren<LocalConnection*>().size(); };
        const qsizetype atOnce = std::min(c.connections, 16);
        EXPECT_TRUE(WaitUntil([&] { return served() >= atOnce; }, kSocketWait));
        // A while more, in which no more are taken.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(served(), atOnce);
        // Each sender finishes its list; all are taken in the end, at most 16 at a time.
        for (const auto& client : clients)
            EXPECT_TRUE(client->Send(QByteArray("\0\x07/a.mp3\0", 9)));
        qsizetype most = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                most = std::max(most, served());
                return arrived.size() == c.connections;
            },
            kSocketWait));
        EXPECT_LE(most, 16);
        for (const auto& client : clients)
            EXPECT_EQ(client->Answer(), std::optional<char>('\x01'));
        EXPECT_EQ(ClaimElsewhere(Beside(), {"/b.mp3"}), SingleInstance::Role::HandedOver);
    }
}

// A message carries at most 1 MiB of paths. The header is written here as its bytes.
TEST_F(SingleInstanceTest, AMessageOfUpToAMebibyteOfPathsIsTakenAndOneByteMoreIsNot) {
    struct Case {
        const char* name;
        QByteArray header;
        qsizetype payload;
        bool taken;
    };
    const Case cases[] = {
        {"one byte below", QByteArray("\x00\x0f\xff\xff", 4), 1048575, true},
        {"at the limit", QByteArray("\x00\x10\x00\x00", 4), 1048576, true},
        {"one byte above", QByteArray("\x00\x10\x00\x01", 4), 1048577, false},
    };
    SingleInstance first(Beside());
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<char> answer;
        testing::internal::CaptureStderr();
        RunAside([&] {
            RawClient client(SocketFile());
            // The player may close before all is sent: the answer tells.
            client.Send(c.header + PathOfSize(c.payload));
            answer = client.Answer();
        });
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.taken) {
            EXPECT_EQ(answer, std::optional<char>('\x01'));
            ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
            const auto paths = arrived.takeFirst().at(0).value<QList<QByteArray>>();
            ASSERT_EQ(paths.size(), 1);
            EXPECT_EQ(paths.first().size(), c.payload - 1);
        } else {
            EXPECT_EQ(answer, std::nullopt);
            EXPECT_NE(errors.find("lumbra.app: dropped a malformed hand-over: longer than 1048576"),
                      std::string::npos)
                << errors;
        }
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(arrived.isEmpty());
}

// A socket's path holds at most 107 bytes, its NUL making 108: a socket path of 107 bytes is
// beside the lock, one of 108 goes to a folder of its own under the temporary folder.
TEST_F(SingleInstanceTest, ASocketPathOfUpTo107BytesIsBesideTheLock) {
    struct Case {
        const char* name;
        int socketPathBytes;
        bool besideLock;
    };
    const Case cases[] = {
        {"one byte below", 106, true}, {"at the limit", 107, true}, {"one byte above", 108, false}};
    const int base = static_cast<int>(QFile::encodeName(Folder()).size());
    // The folder name, then "/lumbra.socket": 14 bytes.
    if (base + 2 + 14 > 106)
        GTEST_SKIP() << "the temporary folder's path is too long";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString runtime =
            MakeFolder(Folder() + QLatin1Char('/') +
                           QString(c.socketPathBytes - 14 - base - 1, QLatin1Char('r')),
                       0700);
        const QString socketPath = runtime + QStringLiteral("/lumbra.socket");
        ASSERT_EQ(QFile::encodeName(socketPath).size(), c.socketPathBytes);
        SingleInstance first({runtime, true});
        ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
        struct stat info {};
        EXPECT_EQ(lstat(QFile::encodeName(socketPath).constData(), &info) == 0 &&
                      S_ISSOCK(info.st_mode),
                  c.besideLock);
        EXPECT_EQ(QFile::exists(runtime + QStringLiteral("/lumbra.socketdir")), !c.besideLock);
        QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
        first.StartAccepting();
        EXPECT_EQ(ClaimElsewhere({runtime, true}, {"/a.mp3"}), SingleInstance::Role::HandedOver);
    }
}

namespace {

// A folder that differs from one private to this user in one thing only.
struct FolderCase {
    const char* name;
    std::function<void(const QString& path)> make;
    bool trusted;
    bool needsRoot = false;
};

std::vector<FolderCase> FolderCases(const QString& scratch) {
    const auto withMode = [](mode_t mode) {
        return [mode](const QString& path) { MakeFolder(path, mode); };
    };
    return {
        {"ours alone", withMode(0700), true},
        {"the group may enter", withMode(0710), false},
        {"the group may write", withMode(0720), false},
        {"others may enter", withMode(0701), false},
        {"others may write", withMode(0702), false},
        {"another user's",
         [](const QString& path) {
             MakeFolder(path, 0700);
             EXPECT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
         },
         false, true},
        {"a link to a folder ours alone",
         [scratch](const QString& path) {
             const QString target = MakeFolder(
                 scratch + QStringLiteral("/target-") + QFileInfo(path).fileName(), 0700);
             EXPECT_EQ(symlink(QFile::encodeName(target).constData(),
                               QFile::encodeName(path).constData()),
                       0);
         },
         false},
        {"a file",
         [](const QString& path) {
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);
         },
         false},
    };
}

} // namespace

// The runtime folder holds the lock only when it is private to the user; otherwise the lock goes
// to a folder of the player's own under the cache folder.
TEST_F(SingleInstanceTest, TheRuntimeFolderHoldsTheLockOnlyWhenItIsPrivateInEveryWay) {
    const QString scratch = MakeFolder(Folder() + QStringLiteral("/scratch"), 0700);
    const ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(Folder() + QStringLiteral("/cache")));
    int i = 0;
    for (const FolderCase& c : FolderCases(scratch)) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && getuid() != 0)
            continue;
        const QString runtime = Folder() + QStringLiteral("/run") + QString::number(++i);
        c.make(runtime);
        const ScopedEnv variable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const SingleInstance::Place place = SingleInstance::DefaultPlace();
        EXPECT_EQ(place.lockFolder,
                  c.trusted ? runtime : Folder() + QStringLiteral("/cache/lumbra"));
        EXPECT_EQ(place.socketBesideLock, c.trusted);
    }
}

// Without a private runtime folder the lock is in the cache folder's "lumbra", which the player
// makes closed to others; one that is there already is used only while it is the user's alone.
TEST_F(SingleInstanceTest, TheCachesFolderHoldsTheLockOnlyWhenItIsPrivateInEveryWay) {
    const QString scratch = MakeFolder(Folder() + QStringLiteral("/scratch"), 0700);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    int i = 0;
    for (const FolderCase& c : FolderCases(scratch)) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && getuid() != 0)
            continue;
        const QString cache =
            MakeFolder(Folder() + QStringLiteral("/cache") + QString::number(++i), 0700);
        c.make(cache + QStringLiteral("/lumbra"));
        const ScopedEnv variable("XDG_CACHE_HOME", QFile::encodeName(cache));
        EXPECT_EQ(SingleInstance::DefaultPlace().lockFolder,
                  c.trusted ? cache + QStringLiteral("/lumbra") : QString());
    }
}

// A player holds the lock and its record names the folder of the socket a later start should
// use. A later start connects there only when the folder is private to the user in every way:
// else someone else could have put the socket there.
TEST_F(SingleInstanceTest, ARecordedSocketFolderIsTrustedOnlyWhenItIsPrivateInEveryWay) {
    const QString scratch = MakeFolder(Folder() + QStringLiteral("/scratch"), 0700);
    struct Setup {
        const FolderCase* c;
        QString lockFolder;
        std::unique_ptr<QLockFile> held;
        std::unique_ptr<QLocalServer> listener;
        SingleInstance::Role role = SingleInstance::Role::Primary;
        int connections = 0;
    };
    const std::vector<FolderCase> cases = FolderCases(scratch);
    std::vector<Setup> setups;
    int i = 0;
    for (const FolderCase& c : cases) {
        if (c.needsRoot && getuid() != 0)
            continue;
        Setup setup;
        setup.c = &c;
        setup.lockFolder =
            MakeFolder(Folder() + QStringLiteral("/lock") + QString::number(++i), 0700);
        setup.held = std::make_unique<QLockFile>(setup.lockFolder + QStringLiteral("/lumbra.lock"));
        EXPECT_TRUE(setup.held->tryLock(0));
        const QString socketFolder = Folder() + QStringLiteral("/sockets") + QString::number(i);
        c.make(socketFolder);
        // Made through the folder's real path, as whoever planted it could.
        const QString real = QFileInfo(socketFolder).canonicalFilePath();
        if (QFileInfo(real).isDir()) {
            setup.listener = std::make_unique<QLocalServer>();
            EXPECT_TRUE(setup.listener->listen(real + QStringLiteral("/lumbra.socket")));
        }
        QFile record(setup.lockFolder + QStringLiteral("/lumbra.socketdir"));
        EXPECT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(QFile::encodeName(socketFolder));
        setups.push_back(std::move(setup));
    }
    // The later starts all at once: each gives up only after its claim's few seconds.
    for (Setup& setup : setups) {
        if (setup.listener) {
            QObject::connect(setup.listener.get(), &QLocalServer::newConnection, [&setup] {
                while (QLocalSocket* socket = setup.listener->nextPendingConnection()) {
                    ++setup.connections;
                    socket->write("\x01"); // as the player answers
                    socket->flush();
                }
            });
        }
    }
    testing::internal::CaptureStderr();
    RunAside([&] {
        std::vector<std::thread> laters;
        for (Setup& setup : setups)
            laters.emplace_back([&setup] {
                SingleInstance later({setup.lockFolder, false});
                setup.role = later.Claim({"/a.mp3"});
            });
        for (std::thread& later : laters)
            later.join();
    });
    testing::internal::GetCapturedStderr();
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.c->name);
        EXPECT_EQ(setup.role, setup.c->trusted ? SingleInstance::Role::HandedOver
                                               : SingleInstance::Role::Failed);
        EXPECT_EQ(setup.connections > 0, setup.c->trusted);
    }
}

// The lock is free and the record names a socket folder, as a crashed run leaves them: the next
// start removes that folder only when it is private to the user in every way.
TEST_F(SingleInstanceTest, ACrashedRunsSocketFolderIsRemovedOnlyWhenItIsPrivateInEveryWay) {
    const QString scratch = MakeFolder(Folder() + QStringLiteral("/scratch"), 0700);
    int i = 0;
    for (const FolderCase& c : FolderCases(scratch)) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && getuid() != 0)
            continue;
        const QString lockFolder =
            MakeFolder(Folder() + QStringLiteral("/lock") + QString::number(++i), 0700);
        const QString socketFolder = Folder() + QStringLiteral("/sockets") + QString::number(i);
        c.make(socketFolder);
        const QString left =
            QFileInfo(socketFolder).canonicalFilePath() + QStringLiteral("/lumbra.socket");
        if (QFileInfo(socketFolder).isDir()) {
            QFile file(left);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        {
            QFile record(lockFolder + QStringLiteral("/lumbra.socketdir"));
            ASSERT_TRUE(record.open(QIODevice::WriteOnly));
            record.write(QFile::encodeName(socketFolder));
        }
        SingleInstance next({lockFolder, true});
        ASSERT_EQ(next.Claim({}), SingleInstance::Role::Primary);
        struct stat info {};
        EXPECT_EQ(lstat(QFile::encodeName(socketFolder).constData(), &info) == 0, !c.trusted);
        if (!c.trusted && QFileInfo(socketFolder).isDir()) {
            EXPECT_TRUE(QFile::exists(left));
        }
    }
}
