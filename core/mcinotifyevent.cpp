#include "mcinotifyevent.h"

MciNotifyEvent::MciNotifyEvent(int code, int deviceId)
    : QEvent(EventType()), m_code(code), m_deviceId(deviceId) {}

QEvent::Type MciNotifyEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
