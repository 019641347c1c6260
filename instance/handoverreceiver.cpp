/*
 * Gathers the bytes of one connection and decodes messages from them until one arrives that
 * announces no successor. Take runs on each ReadyRead and shares the buffer, the byte total and
 * m_done with the deadline timer. The exchange ends either in the one-byte answer and Received, or
 * in Stop, which logs the reason and aborts the socket.
 */
#include "handoverreceiver.h"

#include "instancelog.h"
#include "instancemessage.h"
#include "localconnection.h"

#include <QTimer>

namespace {

constexpr char kAccepted = '\x01';

} // namespace

HandOverReceiver::HandOverReceiver(LocalConnection& socket, const HandOverLimits& limits)
    : QObject(&socket), m_socket(socket), m_limits(limits), m_deadline(new QTimer(this)) {
    // One bound for the whole hand-over: a message now and then does not keep it open.
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        Stop(QStringLiteral("dropped an unfinished hand-over: not done within %1 ms")
                 .arg(m_limits.wholeTime.count()));
    });
    m_deadline->start(m_limits.wholeTime);
    connect(&m_socket, &LocalConnection::ReadyRead, this, &HandOverReceiver::Take);
}

void HandOverReceiver::Drop(LocalConnection& socket, const QString& why) {
    qCWarning(lcInstance, "%s", qUtf8Printable(why));
    socket.Abort();
    // Deferred, because this can run inside the socket's own ReadyRead signal; a receiver that is
    // its child is destroyed with it.
    socket.deleteLater();
}

void HandOverReceiver::Stop(const QString& why) {
    m_done = true;
    m_deadline->stop();
    disconnect(&m_socket, &LocalConnection::ReadyRead, this, nullptr);
    Drop(m_socket, why);
}

void HandOverReceiver::Take() {
    if (m_done)
        return;
    const QByteArray arrived = m_socket.ReadAll();
    // The total only grows, while m_received shrinks with each decoded message, so the bound
    // covers the whole hand-over.
    m_total += arrived.size();
    // Counted as it arrives, before it is kept: what is beyond the bound is never held.
    if (m_total > m_limits.maxBytes) {
        Stop(QStringLiteral("dropped a hand-over of more than %1 bytes").arg(m_limits.maxBytes));
        return;
    }
    m_received += arrived;
    // One read can hold several messages or part of one; an unfinished rest stays in m_received
    // for the next ReadyRead.
    for (;;) {
        const instancemessage::Decoded decoded = instancemessage::Decode(m_received);
        if (decoded.state == instancemessage::State::Incomplete)
            return;
        if (decoded.state == instancemessage::State::Malformed) {
            Stop(QStringLiteral("dropped a malformed hand-over: %1").arg(decoded.problem));
            return;
        }
        m_received.remove(0, decoded.size);
        m_paths += decoded.paths;
        if (!decoded.more)
            break;
    }
    // Checked before answering, so a list with trailing bytes is never accepted.
    if (!m_received.isEmpty()) {
        Stop(QStringLiteral("dropped a malformed hand-over: bytes after the end"));
        return;
    }
    m_done = true;
    m_deadline->stop();
    disconnect(&m_socket, &LocalConnection::ReadyRead, this, nullptr);
    m_socket.Write(QByteArray(1, kAccepted));
    m_socket.CloseWhenWritten();
    Q_EMIT Received(m_paths);
}
