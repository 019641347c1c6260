#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

// Runs a callback on the thread that created it (the GUI thread) when any other thread, or a
// signal handler, calls Wake(). Wake() is one write() to an eventfd that a QSocketNotifier
// watches: no Qt call, no allocation and no lock, so it is async-signal-safe and the hop is
// visible to thread checkers. Wakes that come before the event loop runs give one call.
//
// Threads: create and destroy on the GUI thread; Wake() from anywhere while the object lives.
class GuiThreadWakeup {
public:
    explicit GuiThreadWakeup(std::function<void()> onWake);
    ~GuiThreadWakeup();
    GuiThreadWakeup(const GuiThreadWakeup&) = delete;
    GuiThreadWakeup& operator=(const GuiThreadWakeup&) = delete;

    // False when no eventfd could be made (logged); Wake() then does nothing.
    bool IsValid() const { return m_fd >= 0; }
    void Wake() const;

private:
    void Drain();

    const int m_fd;
    std::function<void()> m_onWake;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
