// The signal handler runs on whichever thread the kernel picks, between any two instructions. It
// only stores the signal's number in a lock-free atomic and wakes the GUI thread (one eventfd
// write, async-signal-safe); there the wake-up emits the Qt signal.
#include "terminationwatcher.h"

#include "applog.h"

#include "guithreadwakeup.h"

#include <atomic>
#include <cerrno>

#include <QGuiApplication>
#include <QSessionManager>

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free int");
static_assert(std::atomic<const GuiThreadWakeup*>::is_always_lock_free,
              "the signal handler needs a lock-free pointer");
std::atomic<const GuiThreadWakeup*> g_handlerWakeup{nullptr};
std::atomic<int> g_handlerSignal{0};
std::atomic<bool> g_watcherActive{false};

void OnTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    if (const GuiThreadWakeup* wakeup = g_handlerWakeup.load()) {
        g_handlerSignal = signalNumber;
        wakeup->Wake();
    }
    errno = savedErrno;
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent) {
    if (g_watcherActive.exchange(true)) {
        qCWarning(lcApp) << "a termination watcher is already active; this one watches nothing";
        return;
    }
    m_wakeup = std::make_unique<GuiThreadWakeup>([this] { OnWoken(); });
    if (!m_wakeup->IsValid()) {
        qCWarning(lcApp) << "termination signals not watched: no wake-up";
        m_wakeup.reset();
        g_watcherActive = false;
        return;
    }
    g_handlerSignal = 0;
    g_handlerWakeup = m_wakeup.get();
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
    g_handlerWakeup = nullptr;
    m_wakeup.reset();
    g_watcherActive = false;
}

void TerminationWatcher::InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // interrupted system calls of other threads resume
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (::sigaction(kSignals[i], &action, &m_previous[i]) != 0)
            qCWarning(lcApp) << "cannot watch signal" << kSignals[i] << ", errno" << errno;
    }
}

void TerminationWatcher::RestoreHandlers() {
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
}

// GUI thread; signals that arrived together give one call, with the last one's number.
void TerminationWatcher::OnWoken() {
    m_lastSignal = g_handlerSignal.load();
    Q_EMIT TerminationRequested();
}
