#pragma once

#include <QObject>
#include <QString>

class LocalConnection;
class QSocketNotifier;

// Listens on a local stream socket whose file only this user can connect to. Connections wait
// in the kernel's queue until the owner starts taking them.
class LocalListener : public QObject {
    Q_OBJECT

public:
    explicit LocalListener(QObject* parent = nullptr);
    ~LocalListener() override;
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Makes the socket file at path (which must not exist) and listens on it. False, with the
    // reason in ErrorString(), when it cannot.
    bool Listen(const QString& path);
    bool IsListening() const { return m_fd >= 0; }
    QString ErrorString() const { return m_error; }
    // From now on NewConnection is sent while connections wait.
    void StartNotifying();
    // No more NewConnection until StartNotifying; connections wait in the kernel's queue.
    void StopNotifying();
    // The next waiting connection, without a parent, or nullptr when none waits.
    LocalConnection* NextPendingConnection();
    // Stops listening and removes the socket file.
    void Close();

Q_SIGNALS:
    void NewConnection();

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
    QSocketNotifier* m_notifier = nullptr;
};
