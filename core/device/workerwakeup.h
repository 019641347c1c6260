#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

// Wakes the thread that created it from any other thread, through an eventfd that a
// QSocketNotifier watches. The waking thread makes one write() and no Qt call at all, so
// nothing it allocates crosses threads and the hop is visible to thread checkers.
//
// Threads: Wake() from any thread; onWake runs on the creating thread's event loop.
class WorkerWakeup {
public:
    explicit WorkerWakeup(std::function<void()> onWake);
    ~WorkerWakeup();
    WorkerWakeup(const WorkerWakeup&) = delete;
    WorkerWakeup& operator=(const WorkerWakeup&) = delete;

    void Wake();

private:
    void Drain();

    int m_fd;
    std::function<void()> m_onWake;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
