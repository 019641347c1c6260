// The one-player check. The lock file decides which start runs the bar, so two starts at once
// cannot both become it; the socket only carries paths. A crashed run leaves both files behind:
// its lock is taken over once its process is gone, and its socket file is then replaced.
#include "singleinstance.h"

#include "instancemessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kClaimTries = 50; // 5 s in all: the other start may be just starting or ending
constexpr int kClaimWaitMs = 100;
constexpr int kAnswerWaitMs = 30000; // the running player may be loading its startup folders
constexpr int kReceiveLimitMs = 5000;
constexpr char kAccepted = '\x01';

void Warn(const QString& text) {
    std::fprintf(stderr, "lumbra: %s\n", text.toLocal8Bit().constData());
}

// A folder that is ours alone: a real folder (not a link), owned by this user, closed to others.
bool IsPrivateFolder(const QString& folder) {
    struct stat info {};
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

void Drop(QLocalSocket* socket, const QString& why) {
    Warn(why);
    socket->abort();
    socket->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)) {
    // The socket file is closed to other users; TakeConnection checks the peer as well.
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

QString SingleInstance::SocketName() const {
    return m_folder + QStringLiteral("/lumbra.socket");
}

SingleInstance::Role SingleInstance::Claim(const QList<QByteArray>& paths) {
    if (m_folder.isEmpty()) {
        Warn(QStringLiteral("no private runtime folder; running without the one-player check"));
        return Role::Primary;
    }
    // No age makes the lock stale, only the end of the process that holds it.
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/lumbra.lock"));
    m_lock->setStaleLockTime(0);
    for (int attempt = 0; attempt < kClaimTries; ++attempt) {
        if (m_lock->tryLock(0)) {
            Listen();
            return Role::Primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            Warn(QStringLiteral("cannot make the lock file in %1; running without the "
                                "one-player check")
                     .arg(m_folder));
            return Role::Primary;
        }
        if (const std::optional<Role> role = HandOver(paths))
            return *role;
        QThread::msleep(kClaimWaitMs);
    }
    Warn(QStringLiteral("a player is running but does not answer on %1").arg(SocketName()));
    return Role::Failed;
}

bool SingleInstance::Listen() {
    // Holding the lock, any socket file left there is a crashed run's.
    QLocalServer::removeServer(SocketName());
    if (m_server.listen(SocketName()))
        return true;
    Warn(QStringLiteral("cannot listen on %1: %2").arg(SocketName(), m_server.errorString()));
    return false;
}

void SingleInstance::StartAccepting() {
    if (m_accepting || !m_server.isListening())
        return;
    m_accepting = true;
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            TakeConnection(socket);
    });
    while (QLocalSocket* socket = m_server.nextPendingConnection())
        TakeConnection(socket);
}

void SingleInstance::StopAccepting() {
    m_server.close();
}

std::optional<SingleInstance::Role> SingleInstance::HandOver(const QList<QByteArray>& paths) {
    QLocalSocket socket;
    socket.connectToServer(SocketName());
    if (!socket.waitForConnected(kClaimWaitMs))
        return std::nullopt;
    socket.write(instancemessage::Encode(paths));
    QElapsedTimer waited;
    waited.start();
    const auto left = [&waited] {
        return std::max(1, kAnswerWaitMs - static_cast<int>(waited.elapsed()));
    };
    while (socket.bytesToWrite() > 0 && waited.elapsed() < kAnswerWaitMs)
        socket.waitForBytesWritten(left());
    if (socket.bytesAvailable() == 0)
        socket.waitForReadyRead(left());
    if (socket.read(1) != QByteArray(1, kAccepted)) {
        Warn(QStringLiteral("the running player did not take the paths"));
        return Role::Failed;
    }
    return Role::HandedOver;
}

void SingleInstance::TakeConnection(QLocalSocket* socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (PeerUid(*socket) != static_cast<long>(getuid())) {
        Drop(socket, QStringLiteral("dropped a hand-over from another user"));
        return;
    }
    // A sender that never finishes its message is cut off.
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, socket,
            [socket] { Drop(socket, QStringLiteral("dropped an unfinished hand-over")); });
    limit->start(kReceiveLimitMs);

    auto received = std::make_shared<QByteArray>();
    const auto take = [this, socket, received, limit] {
        *received += socket->readAll();
        const instancemessage::Decoded decoded = instancemessage::Decode(*received);
        if (decoded.state == instancemessage::State::Incomplete)
            return;
        limit->stop();
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        if (decoded.state == instancemessage::State::Malformed) {
            Drop(socket, QStringLiteral("dropped a malformed hand-over: %1").arg(decoded.problem));
            return;
        }
        socket->write(QByteArray(1, kAccepted));
        socket->disconnectFromServer();
        Q_EMIT PathsArrived(decoded.paths);
    };
    connect(socket, &QLocalSocket::readyRead, this, take);
    if (socket->bytesAvailable() > 0)
        take();
}
