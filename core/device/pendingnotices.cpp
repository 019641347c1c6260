/*
 * Keeps the waiting plays by device id; a cancel or the worker's matching report, whichever comes
 * first, removes the entry and posts its notice.
 */
#include "pendingnotices.h"

#include "mcinotifyevent.h"

#include <QCoreApplication>

void PendingNotices::Arm(int deviceId, std::uint64_t serial, QObject* window) {
    // Replaces an earlier entry without posting, so that play is answered only if Cancel ran
    // first.
    m_pending[deviceId] = Pending{serial, window};
}

void PendingNotices::Cancel(int deviceId, int code) {
    const auto found = m_pending.find(deviceId);
    if (found == m_pending.end())
        return;
    // Copied because the erase destroys the entry.
    const Pending pending = found->second;
    m_pending.erase(found);
    Post(pending, code, deviceId);
}

void PendingNotices::CancelAll(int code) {
    const std::map<int, Pending> pending = std::exchange(m_pending, {});
    for (const auto& [deviceId, entry] : pending)
        Post(entry, code, deviceId);
}

void PendingNotices::Complete(std::uint64_t serial, int code, int error) {
    // After Arm(1, 7, w) and Arm(1, 8, w), a report for serial 7 matches nothing.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.serial == serial) {
            const int deviceId = it->first;
            const Pending pending = it->second;
            m_pending.erase(it);
            Post(pending, code, deviceId, error);
            return;
        }
    }
}

// Posted, never sent: the receiver handles the notice from its own event loop, after the
// command that caused it has returned.
void PendingNotices::Post(const Pending& pending, int code, int deviceId, int error) {
    // Also null once the window is destroyed; postEvent takes ownership of the event.
    if (pending.window)
        QCoreApplication::postEvent(pending.window.data(),
                                    new MciNotifyEvent(code, deviceId, error));
}
