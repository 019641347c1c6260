#include "singleinstance.h"

#include "instancemessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kConnectTries = 50; // 5 s in all: the first start may be just starting to listen
constexpr int kConnectWaitMs = 100;
constexpr int kAnswerWaitMs = 30000; // the running player may be loading its startup folders
constexpr int kReceiveLimitMs = 5000;
constexpr char kAccepted = '\x01';

void Warn(const QString& text) {
    std::fprintf(stderr, "lumbra: %s\n", text.toLocal8Bit().constData());
}

// A folder that is ours alone: a real folder (not a link), owned by this user, closed to others.
bool IsPrivateFolder(const QString& folder) {
    struct stat info{};
    if (folder.isEmpty() || lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

// The user id of the process at the other end of a connected local socket, or -1.
long PeerUid(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                   &credentials, &size) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), m_folder(PrivateFolder()) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::PrivateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/lumbra-%1").arg(getuid());
    // Made closed to others; an existing one is used only when it is still ours alone.
    mkdir(QFile::encodeName(own).constData(), 0700);
    return IsPrivateFolder(own) ? own : QString();
}

SingleInstance::Role SingleInstance::Claim(const QStringList& paths) {
    if (m_folder.isEmpty()) {
        Warn(QStringLiteral("no private runtime folder; running without the one-player check"));
        return Role::Primary;
    }
    // No age makes the lock stale: only its holder's end does (a crashed run's lock is taken
    // over at once).
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/lumbra.lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return HandOver(paths);
        Warn(QStringLiteral("cannot make the lock file in %1; running without the one-player "
                            "check")
                 .arg(m_folder));
        return Role::Primary;
    }
    const QString name = m_folder + QStringLiteral("/lumbra.socket");
    // Holding the lock, any socket file left there is a crashed run's.
    QLocalServer::removeServer(name);
    if (!m_server.listen(name))
        Warn(QStringLiteral("cannot listen on %1: %2").arg(name, m_server.errorString()));
    return Role::Primary;
}

void SingleInstance::StartAccepting() {
    if (m_accepting)
        return;
    m_accepting = true;
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            TakeConnection(socket);
    });
    while (QLocalSocket* socket = m_server.nextPendingConnection())
        TakeConnection(socket);
}

SingleInstance::Role SingleInstance::HandOver(const QStringList& paths) {
    const QString name = m_folder + QStringLiteral("/lumbra.socket");
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        socket.connectToServer(name);
        if (socket.waitForConnected(kConnectWaitMs))
            break;
        socket.abort();
        QThread::msleep(kConnectWaitMs);
    }
    if (socket.state() != QLocalSocket::ConnectedState) {
        Warn(QStringLiteral("a player is running but does not answer on %1").arg(name));
        return Role::Failed;
    }
    socket.write(instancemessage::Encode(paths));
    QElapsedTimer waited;
    waited.start();
    while (socket.bytesToWrite() > 0 && waited.elapsed() < kAnswerWaitMs)
        socket.waitForBytesWritten(kAnswerWaitMs - static_cast<int>(waited.elapsed()));
    if (socket.bytesAvailable() == 0)
        socket.waitForReadyRead(std::max(1, kAnswerWaitMs - static_cast<int>(waited.elapsed())));
    if (socket.read(1) != QByteArray(1, kAccepted)) {
        Warn(QStringLiteral("the running player did not take the paths"));
        return Role::Failed;
    }
    return Role::HandedOver;
}

void SingleInstance::TakeConnection(QLocalSocket* socket) {
    socket->setParent(this);
    if (PeerUid(*socket) != static_cast<long>(getuid())) {
        Warn(QStringLiteral("dropped a hand-over from another user"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A sender that never finishes its message is cut off.
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, socket, [socket] {
        Warn(QStringLiteral("dropped an unfinished hand-over"));
        socket->abort();
        socket->deleteLater();
    });
    limit->start(kReceiveLimitMs);

    auto received = std::make_shared<QByteArray>();
    const auto take = [this, socket, received, limit] {
        *received += socket->readAll();
        const instancemessage::Decoded decoded = instancemessage::Decode(*received);
        if (decoded.state == instancemessage::State::Incomplete)
            return;
        limit->stop();
        if (decoded.state == instancemessage::State::Malformed) {
            Warn(QStringLiteral("dropped a malformed hand-over: %1").arg(decoded.problem));
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->write(QByteArray(1, kAccepted));
        socket->disconnectFromServer();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Q_EMIT PathsArrived(decoded.paths);
    };
    connect(socket, &QLocalSocket::readyRead, this, take);
    connect(socket, &QLocalSocket::disconnected, limit, &QTimer::stop);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        take();
}
