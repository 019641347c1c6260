#include "locallistener.h"

#include "localaddress.h"
#include "localconnection.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Connections that may wait in the kernel's queue before they are taken, as many as later starts
// at once could need; a later start that finds it full tries again.
constexpr int kBacklog = 50;

} // namespace

LocalListener::LocalListener(QObject* parent) : QObject(parent) {}

LocalListener::~LocalListener() {
    Close();
}

bool LocalListener::Listen(const QString& path) {
    Close();
    const std::optional<sockaddr_un> address = LocalAddress(path);
    if (!address) {
        m_error = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Closed to others before it listens: until then no one can connect.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        close(fd);
        return false;
    }
    if (chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || listen(fd, kBacklog) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        close(fd);
        unlink(name.constData());
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_error.clear();
    return true;
}

void LocalListener::StartNotifying() {
    if (m_fd < 0)
        return;
    // Made here, not by Listen: the player listens before Qt's event loop exists.
    if (m_notifier == nullptr) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LocalListener::NewConnection);
    }
    m_notifier->setEnabled(true);
}

void LocalListener::StopNotifying() {
    if (m_notifier != nullptr)
        m_notifier->setEnabled(false);
}

LocalConnection* LocalListener::NextPendingConnection() {
    while (m_fd >= 0) {
        const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
            return new LocalConnection(fd);
        // A peer that gave up while it waited is skipped.
        if (errno != EINTR && errno != ECONNABORTED)
            break;
    }
    return nullptr;
}

void LocalListener::Close() {
    if (m_fd < 0)
        return;
    // Off before the close, and deleted from the event loop: Close may run inside its notice.
    if (m_notifier != nullptr) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    close(m_fd);
    m_fd = -1;
    QFile::remove(m_path);
    m_path.clear();
}
