// The one-player check. The lock file decides which start runs the bar, so two starts at once
// cannot both become it; the socket only carries paths. A crashed run leaves its files behind:
// its lock is taken over once its process is gone, and its socket and socket folder are then
// replaced.
#include "singleinstance.h"

#include "handoverreceiver.h"
#include "instancelog.h"
#include "instancemessage.h"
#include "localclient.h"
#include "localconnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kClaimTries = 50; // 5 s in all: the other start may be just starting or ending
constexpr int kClaimWaitMs = 100;
constexpr int kAnswerWaitMs = 30000; // the running player may be loading its startup folders
constexpr char kAccepted = '\x01';

void Warn(const QString& text) {
    qCWarning(lcInstance, "%s", qUtf8Printable(text));
}

// A folder that is ours alone: a real folder (not a link), owned by this user, closed to others.
bool IsPrivateFolder(const QString& folder) {
    struct stat info {};
    if (folder.isEmpty() || lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

QString SocketIn(const QString& folder) {
    return folder + QStringLiteral("/lumbra.socket");
}

// The user id of the process at the other end of a connected local socket, or -1.
long CredentialsUid(const LocalConnection& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(socket.Descriptor(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

} // namespace

SingleInstance::SingleInstance(Place place, QObject* parent)
    : QObject(parent), m_place(std::move(place)), m_peerUid(CredentialsUid) {}

SingleInstance::~SingleInstance() {
    m_server.Close();
    if (!m_socketFolder.isEmpty()) {
        QFile::remove(RecordPath());
        RemoveOwnSocketFolder();
    }
    if (m_lockFd >= 0)
        close(m_lockFd); // lets go of the lock, last
}

SingleInstance::Place SingleInstance::DefaultPlace() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return {runtime, true};
    // Not under the temporary folder, where another user could make the folder first.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    const QString own = cache + QStringLiteral("/lumbra");
    // Made closed to others; an existing one is used only when it is still ours alone.
    mkdir(QFile::encodeName(own).constData(), 0700);
    return {IsPrivateFolder(own) ? own : QString(), false};
}

QString SingleInstance::RecordPath() const {
    return m_place.lockFolder + QStringLiteral("/lumbra.socketdir");
}

SingleInstance::Role SingleInstance::Claim(const QList<QByteArray>& paths) {
    if (m_place.lockFolder.isEmpty()) {
        Warn(QStringLiteral("no private folder for the lock; running without the one-player "
                            "check"));
        return Role::Primary;
    }
    // The kernel's lock on the file: only the end of the process that holds it lets it go, and
    // taking it writes nothing (writing a lock file's contents waited 5 to 15 ms for a busy
    // disk, at every start). The file stays: one removed while another start has it open would
    // let a third start lock a new one beside it.
    const QByteArray lockPath =
        QFile::encodeName(m_place.lockFolder + QStringLiteral("/lumbra.lock"));
    m_lockFd = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    for (int attempt = 0; m_lockFd >= 0 && attempt < kClaimTries; ++attempt) {
        if (flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
            if (!Listen()) {
                // Later starts then run bars of their own rather than wait for this one.
                Warn(QStringLiteral("no socket for later starts; running without the "
                                    "one-player check"));
                flock(m_lockFd, LOCK_UN);
            }
            return Role::Primary;
        }
        if (errno != EWOULDBLOCK) {
            close(m_lockFd);
            m_lockFd = -1;
            break;
        }
        if (const std::optional<Role> role = HandOver(paths))
            return *role;
        QThread::msleep(kClaimWaitMs);
    }
    if (m_lockFd < 0) {
        Warn(QStringLiteral("cannot make the lock file in %1; running without the "
                            "one-player check")
                 .arg(m_place.lockFolder));
        return Role::Primary;
    }
    Warn(QStringLiteral("a player holds the lock in %1 but does not answer")
             .arg(m_place.lockFolder));
    return Role::Failed;
}

bool SingleInstance::Listen() {
    // Holding the lock, a socket folder still recorded is a crashed run's.
    QFile record(RecordPath());
    if (record.open(QIODevice::ReadOnly)) {
        m_socketFolder = QFile::decodeName(record.readAll());
        record.close();
        record.remove();
        if (IsPrivateFolder(m_socketFolder))
            RemoveOwnSocketFolder();
        m_socketFolder.clear();
    }
    if (m_place.socketBesideLock && ListenIn(m_place.lockFolder))
        return true;

    // mkdtemp makes the folder closed to others under a name no one can take first.
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/lumbra-XXXXXX"));
    if (mkdtemp(folder.data()) == nullptr) {
        Warn(QStringLiteral("cannot make a socket folder under %1").arg(QDir::tempPath()));
        return false;
    }
    m_socketFolder = QFile::decodeName(folder);
    if (!IsPrivateFolder(m_socketFolder) || !ListenIn(m_socketFolder)) {
        RemoveOwnSocketFolder();
        return false;
    }
    QSaveFile save(RecordPath());
    if (!save.open(QIODevice::WriteOnly) || save.write(folder) != folder.size() || !save.commit()) {
        Warn(QStringLiteral("cannot record the socket folder in %1").arg(RecordPath()));
        m_server.Close();
        RemoveOwnSocketFolder();
        return false;
    }
    return true;
}

bool SingleInstance::ListenIn(const QString& folder) {
    // Holding the lock, any socket file left there is a crashed run's.
    // The socket file is closed to other users; TakeConnection checks the peer as well.
    QFile::remove(SocketIn(folder));
    if (m_server.Listen(SocketIn(folder)))
        return true;
    Warn(QStringLiteral("cannot listen on %1: %2").arg(SocketIn(folder), m_server.ErrorString()));
    return false;
}

void SingleInstance::RemoveOwnSocketFolder() {
    if (m_socketFolder.isEmpty())
        return;
    QFile::remove(SocketIn(m_socketFolder));
    rmdir(QFile::encodeName(m_socketFolder).constData());
    m_socketFolder.clear();
}

QString SingleInstance::SocketPath() const {
    QFile record(RecordPath());
    if (record.open(QIODevice::ReadOnly)) {
        // Only a folder that is still ours alone: no one else can have put a socket there.
        const QString folder = QFile::decodeName(record.readAll());
        return IsPrivateFolder(folder) ? SocketIn(folder) : QString();
    }
    return m_place.socketBesideLock ? SocketIn(m_place.lockFolder) : QString();
}

void SingleInstance::StartAccepting() {
    if (m_accepting || !m_server.IsListening())
        return;
    m_accepting = true;
    connect(&m_server, &LocalListener::NewConnection, this, &SingleInstance::TakeWaiting);
    TakeWaiting();
}

void SingleInstance::TakeWaiting() {
    // At the bound, later connections wait in the kernel's queue (and a later start that finds
    // it full tries again) until a served one is gone: a burst of later starts, as a file
    // manager opening many files one start each, is served in turn rather than dropped.
    while (m_served < m_limits.maxAtOnce) {
        LocalConnection* socket = m_server.NextPendingConnection();
        if (socket == nullptr)
            break;
        TakeConnection(socket);
    }
    if (m_served < m_limits.maxAtOnce)
        m_server.StartNotifying();
    else
        m_server.StopNotifying();
}

void SingleInstance::StopAccepting() {
    m_server.Close();
}

std::optional<SingleInstance::Role> SingleInstance::HandOver(const QList<QByteArray>& paths) {
    const QString path = SocketPath();
    if (path.isEmpty())
        return std::nullopt;
    LocalClient socket;
    if (!socket.Connect(path, kClaimWaitMs))
        return std::nullopt;
    // One bound for sending the list and having the answer.
    const QDeadlineTimer deadline(kAnswerWaitMs);
    bool sent = true;
    for (const QByteArray& message : instancemessage::Encode(paths)) {
        if (!socket.Send(message, deadline)) {
            sent = false;
            break;
        }
    }
    if (!sent || socket.ReceiveByte(deadline) != kAccepted) {
        Warn(QStringLiteral("the running player did not take the paths"));
        return Role::Failed;
    }
    return Role::HandedOver;
}

void SingleInstance::TakeConnection(LocalConnection* socket) {
    socket->setParent(this);
    connect(socket, &LocalConnection::Disconnected, socket, &QObject::deleteLater);
    if (m_peerUid(*socket) != static_cast<long>(getuid())) {
        HandOverReceiver::Drop(*socket, QStringLiteral("dropped a hand-over from another user"));
        return;
    }
    // Each connection holds a descriptor and a buffer until it is gone.
    ++m_served;
    connect(socket, &QObject::destroyed, this, [this] {
        --m_served;
        // Not inside the connection's destruction.
        if (m_accepting && m_server.IsListening())
            QTimer::singleShot(0, this, &SingleInstance::TakeWaiting);
    });
    auto* receiver = new HandOverReceiver(*socket, m_limits);
    connect(receiver, &HandOverReceiver::Received, this, [this](const QList<QByteArray>& paths) {
        // What the paths lead to may open a message box, whose event loop must not run inside
        // this socket's notice.
        QTimer::singleShot(0, this, [this, paths] { Q_EMIT PathsArrived(paths); });
    });
}
