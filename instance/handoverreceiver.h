#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

class LocalConnection;
class QTimer;

// What the running player allows one hand-over and all of them together, so that a broken or
// hostile local client cannot make it hold memory or descriptors for good.
struct HandOverLimits {
    // All bytes of one hand-over's messages, headers included; a real list is far smaller.
    qsizetype maxBytes = 32 * 1024 * 1024;
    // Connections served at once; later ones wait in the kernel's queue until one is gone.
    int maxAtOnce = 16;
    // From the connection being taken to its last message, however the messages are spaced.
    std::chrono::milliseconds wholeTime{10000};
};

// Receives one hand-over on one connection of the same user: collects its list of paths across
// its messages and, once the last has come, answers and closes. A hand-over that is malformed,
// too large or too slow is dropped with one line on standard error and its connection closed.
// A child of the connection, so that it ends with it.
class HandOverReceiver : public QObject {
    Q_OBJECT

public:
    HandOverReceiver(LocalConnection& socket, const HandOverLimits& limits);

    // Closes the connection with the line why on standard error.
    static void Drop(LocalConnection& socket, const QString& why);

Q_SIGNALS:
    // The whole list has come and its answer is on its way. Sent inside the socket's notice.
    void Received(const QList<QByteArray>& paths);

private:
    void Take();
    void Stop(const QString& why);

    LocalConnection& m_socket;
    HandOverLimits m_limits;
    QTimer* m_deadline;
    QByteArray m_received; // of the message not yet whole
    QList<QByteArray> m_paths;
    qsizetype m_total = 0;
    bool m_done = false;
};
