/*
 * Carries worker results to the receiver's thread: each Post* call wraps its value in a
 * heap-allocated event, and event() unpacks it there and calls the one matching handler.
 */
#include "workerevents.h"

#include <QCoreApplication>

WorkerEventReceiver::Event::Event(Payload payload)
    : QEvent(EventType()), m_payload(std::move(payload)) {}

QEvent::Type WorkerEventReceiver::Event::EventType() {
    // registerEventType() gives a new number on each call, so the static keeps one for the
    // process; its initialisation is thread-safe, so concurrent first posts agree.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WorkerEventReceiver::WorkerEventReceiver(std::function<void(const Reports&)> onReports,
                                         std::function<void(double)> onVolume,
                                         std::function<void()> onLength)
    : m_onReports(std::move(onReports)), m_onVolume(std::move(onVolume)),
      m_onLength(std::move(onLength)) {}

WorkerEventReceiver::~WorkerEventReceiver() {
    Received(); // Qt deletes what is still posted
}

void WorkerEventReceiver::Post(Event* event) {
    // Counted before posting, because the receiver may handle the event before postEvent returns;
    // Qt then owns and deletes it.
    m_posts.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(this, event);
}

void WorkerEventReceiver::PostReports(Reports reports) {
    Post(new Event(std::move(reports)));
}

void WorkerEventReceiver::PostVolume(double volume) {
    Post(new Event(volume));
}

void WorkerEventReceiver::PostLengthFound() {
    Post(new Event(LengthFound{}));
}

bool WorkerEventReceiver::event(QEvent* event) {
    Received();
    // The cast below relies on this check.
    if (event->type() != Event::EventType())
        return QObject::event(event);
    const Payload& payload = static_cast<const Event*>(event)->Contents();
    if (const auto* reports = std::get_if<Reports>(&payload))
        m_onReports(*reports);
    else if (const auto* volume = std::get_if<double>(&payload))
        m_onVolume(*volume);
    else
        m_onLength();
    return true;
}
