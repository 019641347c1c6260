#pragma once

#include "handoverreceiver.h"
#include "locallistener.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LocalConnection;

// One player per user session. The first start holds a lock file in a folder only the user can
// write and listens on a local socket; a later start hands its paths to it through the socket
// and ends. What arrives is only ever taken as a list of paths, and only from the same user.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        Primary,    // this start runs the bar
        HandedOver, // the running player took the paths; this start ends with success
        Failed,     // a player runs but did not take them (the reason is on standard error)
    };

    // Where the lock and the socket are.
    struct Place {
        QString lockFolder; // private to the user; empty: no one-player check
        // The socket is tried beside the lock first. Otherwise, or when its path is too long to
        // listen on, it goes into a folder of its own made under the temporary folder, whose
        // name a file beside the lock records.
        bool socketBesideLock = true;
    };

    explicit SingleInstance(Place place = DefaultPlace(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks for a few seconds at most while another start is just beginning or ending. Needs
    // no application object: nothing of an event loop is made before StartAccepting.
    Role Claim(const QList<QByteArray>& paths);
    // Starts taking hand-overs once the bar is ready for them; earlier ones wait until then.
    void StartAccepting();
    // Takes no more hand-overs (the bar is ending).
    void StopAccepting();

    // The user's runtime folder when it is private to the user, with the socket beside the
    // lock; otherwise a private folder of ours under the user's cache folder, where others
    // cannot make it first, with the socket under the temporary folder.
    static Place DefaultPlace();

    // The user id of the process at the other end of a connection, or -1. Replaceable so that
    // a test can hand over as another user.
    using PeerUidSource = std::function<long(const LocalConnection&)>;
    void SetPeerUidSource(PeerUidSource source) { m_peerUid = std::move(source); }

Q_SIGNALS:
    // A later start handed these paths over (possibly none: it only asks to be shown). Sent from
    // the event loop once the sender has its answer, never inside the socket's notice.
    void PathsArrived(const QList<QByteArray>& paths);

private:
    QString RecordPath() const;
    // Where a later start finds the socket now, or empty while there is none to try.
    QString SocketPath() const;
    bool Listen();
    bool ListenIn(const QString& folder);
    void RemoveOwnSocketFolder();
    // Some start holds the lock: tries to give it the paths. nullopt when it does not listen.
    std::optional<Role> HandOver(const QList<QByteArray>& paths);
    // Takes the connections waiting, as many as may be served at once.
    void TakeWaiting();
    void TakeConnection(LocalConnection* socket);

    Place m_place;
    int m_lockFd = -1; // the lock file, locked while this start is the player
    LocalListener m_server;
    QString m_socketFolder; // a folder of our own holding the socket, or empty
    bool m_accepting = false;
    PeerUidSource m_peerUid;
    const HandOverLimits m_limits;
    int m_served = 0; // connections of this user taken and not yet gone
};
