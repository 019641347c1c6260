// What the first start takes of a hand-over, from senders other than a later start: bytes that
// are not a list of paths, senders that stop, trickle or never end, and the bounds on a message,
// on a whole hand-over and on the connections served at once.
#include "singleinstance_support.h"

#include "localconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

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

// How often text occurs in errors.
size_t Occurrences(const std::string& errors, const std::string& text) {
    size_t count = 0;
    for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1))
        ++count;
    return count;
}

} // namespace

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
    EXPECT_EQ(Occurrences(errors, "lumbra.app: dropped an unfinished hand-over"), cases.size())
        << errors;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(senders[i]->readAll().isEmpty()); // no acceptance
    }
    EXPECT_TRUE(arrived.isEmpty());
    // The connections are gone with them.
    EXPECT_TRUE(
        WaitUntil([&] { return first.findChildren<LocalConnection*>().isEmpty(); }, kSocketWait));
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
