/*
 * Joins an eventfd to Qt's event loop, so that a write in Wake() leads to Drain() and from there
 * to the callback.
 */
#include "guithreadwakeup.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWakeup, "player.core.wakeup")

GuiThreadWakeup::GuiThreadWakeup(std::function<void()> onWake)
    : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_onWake(std::move(onWake)) {
    if (m_fd < 0) {
        qCCritical(lcWakeup, "no eventfd for waking the GUI thread: %s", std::strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { Drain(); });
}

GuiThreadWakeup::~GuiThreadWakeup() {
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void GuiThreadWakeup::Wake() const {
    if (m_fd < 0)
        return;
    // EAGAIN only when the counter is full, and then a wake is already waiting.
    const std::uint64_t one = 1;
    // A signal can interrupt the write before it counts, so only EINTR is retried.
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void GuiThreadWakeup::Drain() {
    std::uint64_t count = 0;
    // The notifier fires for as long as the descriptor is readable, so the counter must be
    // emptied. Three wakes leave a count of 3, which one read returns and resets to 0.
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    m_onWake();
}
