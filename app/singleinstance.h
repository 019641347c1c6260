#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalSocket;
class QLockFile;

// One player per user session. The first start holds a lock file and listens on a local socket
// in the user's private runtime folder; a later start hands its paths to it through the socket
// and ends. What arrives is only ever taken as a list of paths, and only from the same user.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        Primary,    // this start runs the bar
        HandedOver, // the running player took the paths; this start ends with success
        Failed,     // a player runs but did not take them (the reason is on standard error)
    };

    // folder holds the lock and the socket; by default the private runtime folder.
    explicit SingleInstance(QString folder = PrivateFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks for a few seconds at most while another start is just beginning or ending.
    Role Claim(const QList<QByteArray>& paths);
    // Starts taking hand-overs once the bar is ready for them; earlier ones wait until then.
    void StartAccepting();
    // Takes no more hand-overs (the bar is ending).
    void StopAccepting();

    // The user's runtime folder when it is private to the user, otherwise a private folder of
    // our own under the temporary folder; empty when neither can be had.
    static QString PrivateFolder();

Q_SIGNALS:
    // A later start handed these paths over (possibly none: it only asks to be shown).
    void PathsArrived(const QList<QByteArray>& paths);

private:
    QString SocketName() const;
    bool Listen();
    // Some start holds the lock: tries to give it the paths. nullopt when it does not listen.
    std::optional<Role> HandOver(const QList<QByteArray>& paths);
    void TakeConnection(QLocalSocket* socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    bool m_accepting = false;
};
