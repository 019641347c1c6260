#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// One accepted connection of a local stream socket, served by the event loop: what arrives is
// read as it comes, what is written goes out without blocking (the rest once the socket takes
// it). Owns its descriptor and closes it at the latest when destroyed.
class LocalConnection : public QObject {
    Q_OBJECT

public:
    // fd: a connected, non-blocking socket.
    explicit LocalConnection(int fd, QObject* parent = nullptr);
    ~LocalConnection() override;
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    // The socket, or -1 once closed.
    int Descriptor() const { return m_fd; }
    // What has arrived and was not taken yet.
    QByteArray ReadAll();
    void Write(const QByteArray& bytes);
    // Closes once everything written is out.
    void CloseWhenWritten();
    // Closes at once; what is not out yet is dropped.
    void Abort();

Q_SIGNALS:
    void ReadyRead();
    // Sent once, when either end closes the connection or it fails.
    void Disconnected();

private:
    void OnReadable();
    void SendUnsent();
    void CloseDescriptor();

    int m_fd;
    QSocketNotifier* m_readable;
    QSocketNotifier* m_writable;
    QByteArray m_received;
    QByteArray m_unsent;
    bool m_closeWhenWritten = false;
};
