#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

// Turns the termination signals SIGTERM, SIGINT and SIGHUP into TerminationRequested(), delivered
// on the thread that created the watcher (the GUI thread), so that the player can leave through
// its exit command and save its settings. The process is no longer ended by these signals while
// the watcher exists; the destructor puts the previous handlers back. One watcher at a time.
class TerminationWatcher : public QObject {
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;
    TerminationWatcher(const TerminationWatcher&) = delete;
    TerminationWatcher& operator=(const TerminationWatcher&) = delete;

    // False when nothing is watched: another watcher is active, or the handlers or the socket pair
    // could not be set up (the reason is logged).
    bool IsActive() const { return m_active; }
    // The number of the signal last delivered, 0 before any.
    int LastSignal() const { return m_lastSignal; }

Q_SIGNALS:
    // A termination signal arrived; several that arrive together give one emission.
    void TerminationRequested();
    // The desktop session manager asks the player to save its data before the session ends
    // (the user may still cancel the logout).
    void SessionEnding();

private:
    void InstallHandlers();
    void RestoreHandlers();
    void OnReadable();

    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

    std::array<int, 2> m_sockets{-1, -1}; // [0] written by the handler, [1] read here
    std::array<struct sigaction, kSignals.size()> m_previous{};
    QSocketNotifier* m_notifier = nullptr;
    int m_lastSignal = 0;
    bool m_active = false;
};
