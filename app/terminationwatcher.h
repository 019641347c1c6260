#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <memory>

class GuiThreadWakeup;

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

    // False when nothing is watched: another watcher is active, or the handlers or the wake-up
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
    void OnWoken();

    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

    std::array<struct sigaction, kSignals.size()> m_previous{};
    std::unique_ptr<GuiThreadWakeup> m_wakeup; // woken by the signal handler
    int m_lastSignal = 0;
    bool m_active = false;
};
