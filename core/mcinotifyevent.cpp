/*
 * Builds the completion event and registers its Qt type once, on first use, for senders and
 * receivers alike.
 */
#include "mcinotifyevent.h"

MciNotifyEvent::MciNotifyEvent(int code, int deviceId, int error)
    : QEvent(EventType()), m_code(code), m_deviceId(deviceId), m_error(error) {}

QEvent::Type MciNotifyEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
