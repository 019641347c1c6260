/*
 * Turns a write to an eventfd into a call of onWake on the thread that built the object: Wake()
 * raises the counter, the notifier sees it readable, and Drain() empties it and calls back.
 */
#include "workerwakeup.h"

#include "devicelog.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

WorkerWakeup::WorkerWakeup(std::function<void()> onWake)
    : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_onWake(std::move(onWake)) {
    if (m_fd < 0) {
        qCCritical(lcDevice, "no eventfd for completion notices: %s", std::strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { Drain(); });
}

WorkerWakeup::~WorkerWakeup() {
    // The notifier goes first, so that it does not watch a closed descriptor.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void WorkerWakeup::Wake() {
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WorkerWakeup::Drain() {
    std::uint64_t count = 0;
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    // Called after the read, so a Wake() during the callback makes the descriptor readable again
    // and brings another call.
    m_onWake();
}
