#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalSocket;
class QLockFile;

// One player per user session. The first start holds a lock file and listens on a local socket
// in the user's private runtime folder; a later start hands its paths to it through the socket
// and ends. What arrives is only ever taken as a list of paths.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        Primary, // this start runs the bar
        HandedOver, // the running player took the paths; this start ends with success
        Failed, // a player runs but did not take them (the reason is on standard error)
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket and lock live in this folder (the runtime folder by default).
    void SetFolder(const QString& folder) { m_folder = folder; }
    Role Claim(const QStringList& paths);
    // Starts taking hand-overs once the bar is ready for them; earlier ones wait until then.
    void StartAccepting();

    // The user's runtime folder when it is private to the user, otherwise a private folder of
    // our own under the temporary folder; empty when neither can be had.
    static QString PrivateFolder();

Q_SIGNALS:
    // A later start handed these paths over (possibly none: it only asks to be shown).
    void PathsArrived(const QStringList& paths);

private:
    Role HandOver(const QStringList& paths);
    void TakeConnection(QLocalSocket* socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    bool m_accepting = false;
};
