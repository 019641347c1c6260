#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

// The sending end of a local stream socket for a start that has no event loop yet: every call
// blocks, up to a bound. Closes its socket when destroyed.
class LocalClient {
public:
    LocalClient() = default;
    ~LocalClient();
    LocalClient(const LocalClient&) = delete;
    LocalClient& operator=(const LocalClient&) = delete;

    // False when no one listens at path, or its queue stays full for waitMs.
    bool Connect(const QString& path, int waitMs);
    // False when not all of bytes went out before the deadline.
    bool Send(const QByteArray& bytes, const QDeadlineTimer& deadline);
    // One byte from the other end, or nullopt when it closes or the deadline passes first.
    std::optional<char> ReceiveByte(const QDeadlineTimer& deadline);

private:
    // Until the socket is ready for events (or fails), false when the deadline passes first.
    bool WaitFor(short events, const QDeadlineTimer& deadline) const;

    int m_fd = -1;
};
