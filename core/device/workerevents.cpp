/*
 * Carries reports and volume changes to the receiver's thread as Qt events. PostReports and
 * PostVolume each wrap their value in an Event, which Post queues. On delivery event() looks at
 * which type the variant holds and calls the matching handler.
 */
#include "workerevents.h"

#include <QCoreApplication>

WorkerEventReceiver::Event::Event(std::variant<Reports, double> payload)
    : QEvent(EventType()), m_payload(std::move(payload)) {}

QEvent::Type WorkerEventReceiver::Event::EventType() {
    // Registered on first use; a local static is initialised once even when several threads post
    // at the same time.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WorkerEventReceiver::WorkerEventReceiver(std::function<void(const Reports&)> onReports,
                                         std::function<void(double)> onVolume)
    : m_onReports(std::move(onReports)), m_onVolume(std::move(onVolume)) {}

WorkerEventReceiver::~WorkerEventReceiver() {
    Received(); // Qt deletes what is still posted
}

void WorkerEventReceiver::Post(Event* event) {
    m_posts.fetch_add(1, std::memory_order_release);
    // Qt owns the event from here and deletes it, so it must not be touched after the post.
    QCoreApplication::postEvent(this, event);
}

void WorkerEventReceiver::PostReports(Reports reports) {
    Post(new Event(std::move(reports)));
}

void WorkerEventReceiver::PostVolume(double volume) {
    Post(new Event(volume));
}

bool WorkerEventReceiver::event(QEvent* event) {
    Received();
    // The cast below is valid only for our own event type; everything else goes to QObject.
    if (event->type() != Event::EventType())
        return QObject::event(event);
    const auto& payload = static_cast<const Event*>(event)->Payload();
    if (const auto* reports = std::get_if<Reports>(&payload))
        m_onReports(*reports);
    else
        m_onVolume(std::get<double>(payload));
    return true;
}
