// The signal handler runs on whichever thread the kernel picks, between any two instructions. It
// only writes the signal's number into a non-blocking socket (write() is async-signal-safe); the
// other end is read through a QSocketNotifier on the GUI thread, which then emits the Qt signal.
#include "terminationwatcher.h"

#include <atomic>
#include <cerrno>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTermination, "player.app.termination")

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free fd");
std::atomic<int> g_handlerSocket{-1};
std::atomic<bool> g_watcherActive{false};

void OnTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    const int socket = g_handlerSocket.load();
    if (socket >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full socket drops the byte: a request is already waiting.
        [[maybe_unused]] const ssize_t written = ::write(socket, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent) {
    if (g_watcherActive.exchange(true)) {
        qCWarning(lcTermination)
            << "a termination watcher is already active; this one watches nothing";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_sockets.data()) !=
        0) {
        qCWarning(lcTermination) << "termination signals not watched: socketpair failed, errno"
                                 << errno;
        m_sockets = {-1, -1};
        g_watcherActive = false;
        return;
    }
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::OnReadable);
    g_handlerSocket = m_sockets[0];
    InstallHandlers();
    m_active = true;

    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { Q_EMIT SessionEnding(); });
}

TerminationWatcher::~TerminationWatcher() {
    if (!m_active)
        return;
    RestoreHandlers();
    g_handlerSocket = -1;
    delete m_notifier;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
    g_watcherActive = false;
}

void TerminationWatcher::InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // interrupted system calls of other threads resume
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (::sigaction(kSignals[i], &action, &m_previous[i]) != 0)
            qCWarning(lcTermination) << "cannot watch signal" << kSignals[i] << ", errno" << errno;
    }
}

void TerminationWatcher::RestoreHandlers() {
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
}

// GUI thread.
void TerminationWatcher::OnReadable() {
    bool received = false;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = ::read(m_sockets[1], bytes, sizeof bytes);
        if (count > 0) {
            m_lastSignal = bytes[count - 1];
            received = true;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: drained
    }
    if (received)
        Q_EMIT TerminationRequested();
}
