#include "localconnection.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Read at most this much in one notice, so that a sender that never stops does not hold the
// event loop.
constexpr qsizetype kReadPerNotice = 1 << 20;
constexpr qsizetype kReadChunk = 64 * 1024;

} // namespace

LocalConnection::LocalConnection(int fd, QObject* parent)
    : QObject(parent), m_fd(fd), m_readable(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
      m_writable(new QSocketNotifier(fd, QSocketNotifier::Write, this)) {
    m_writable->setEnabled(false);
    connect(m_readable, &QSocketNotifier::activated, this, &LocalConnection::OnReadable);
    connect(m_writable, &QSocketNotifier::activated, this, &LocalConnection::SendUnsent);
}

LocalConnection::~LocalConnection() {
    CloseDescriptor();
}

QByteArray LocalConnection::ReadAll() {
    return std::exchange(m_received, {});
}

void LocalConnection::Write(const QByteArray& bytes) {
    if (m_fd < 0)
        return;
    m_unsent += bytes;
    SendUnsent();
}

void LocalConnection::CloseWhenWritten() {
    m_closeWhenWritten = true;
    if (m_unsent.isEmpty())
        Abort();
}

void LocalConnection::Abort() {
    if (m_fd < 0)
        return;
    CloseDescriptor();
    Q_EMIT Disconnected();
}

void LocalConnection::OnReadable() {
    bool ended = false;
    qsizetype readNow = 0;
    while (readNow < kReadPerNotice) {
        const qsizetype before = m_received.size();
        m_received.resize(before + kReadChunk);
        const ssize_t got = read(m_fd, m_received.data() + before, kReadChunk);
        m_received.resize(before + std::max<ssize_t>(got, 0));
        if (got > 0) {
            readNow += got;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // Nothing more for now, or the other end closed, or the connection failed.
        ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    if (readNow > 0) {
        Q_EMIT ReadyRead();
        // What ReadyRead led to may have closed the connection.
        if (m_fd < 0)
            return;
    }
    if (ended)
        Abort();
}

void LocalConnection::SendUnsent() {
    while (!m_unsent.isEmpty()) {
        // MSG_NOSIGNAL: a sender that has gone is an error here, not a signal that ends the player.
        const ssize_t sent = send(m_fd, m_unsent.constData(), m_unsent.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            m_unsent.remove(0, sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writable->setEnabled(true);
            return;
        }
        Abort();
        return;
    }
    m_writable->setEnabled(false);
    if (m_closeWhenWritten)
        Abort();
}

void LocalConnection::CloseDescriptor() {
    if (m_fd < 0)
        return;
    // Off before the close: a notifier must not watch a descriptor that is gone.
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    close(m_fd);
    m_fd = -1;
    m_unsent.clear();
}
