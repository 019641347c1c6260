/*
 * Gives blocking calls with a time limit on a non-blocking socket. Send and ReceiveByte try the
 * system call first and, when it would block, sleep in WaitFor until the socket is ready or the
 * deadline passes, then try again. Both use the descriptor that Connect leaves in m_fd, so Connect
 * must succeed first.
 */
#include "localclient.h"

#include "localaddress.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kFullQueueRetryMs = 5;

} // namespace

LocalClient::~LocalClient() {
    if (m_fd >= 0)
        close(m_fd);
}

bool LocalClient::Connect(const QString& path, int waitMs) {
    const std::optional<sockaddr_un> address = LocalAddress(path);
    // A descriptor from a failed attempt is kept too, so another try needs a new object.
    if (!address || m_fd >= 0)
        return false;
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return false;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (connect(m_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
            return true;
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t size = sizeof error;
            // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
            return WaitFor(POLLOUT, deadline) &&
                   getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        // Anything else but a full queue: no one listens there.
        if (errno != EAGAIN && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        // A full queue leaves no event to wait for, so this just sleeps: 5 ms, or 3 when only 3
        // remain.
        poll(nullptr, 0,
             static_cast<int>(std::min<qint64>(kFullQueueRetryMs, deadline.remainingTime())));
    }
}

bool LocalClient::Send(const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t sent =
            send(m_fd, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

std::optional<char> LocalClient::ReceiveByte(const QDeadlineTimer& deadline) {
    for (;;) {
        char byte = 0;
        const ssize_t got = recv(m_fd, &byte, 1, 0);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLIN, deadline))
            continue;
        return std::nullopt;
    }
}

bool LocalClient::WaitFor(short events, const QDeadlineTimer& deadline) const {
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd watched{m_fd, events, 0};
        // Waits in slices of a minute at most, so the value fits an int: with 90000 ms left, 60000
        // and then the rest.
        const int ready = poll(&watched, 1, static_cast<int>(std::min<qint64>(left, 60000)));
        // An error or hang-up counts as ready too; the caller's next call meets it.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}
