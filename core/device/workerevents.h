#pragma once

#include "deviceworker.h"

#include <QEvent>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

// What the worker and the audio system hand to the device's own thread travels inside the
// event that wakes that thread: ends of plays, a volume the mixer set, and that a file's length
// became exact. Nothing is stored on
// the way, so nothing can be woken for before it is there, nor taken without a lock.
//
// Threads: the receiver lives on the device's own thread and runs the handlers there; Post*
// may be called from any thread while it lives (Qt drops what is still posted when it goes).
class WorkerEventReceiver : public QObject {
public:
    using Reports = std::vector<DeviceWorker::Report>;

    WorkerEventReceiver(std::function<void(const Reports&)> onReports,
                        std::function<void(double)> onVolume, std::function<void()> onLength);
    ~WorkerEventReceiver() override;

    void PostReports(Reports reports);
    void PostVolume(double volume);
    void PostLengthFound();

    bool event(QEvent* event) override;

private:
    struct LengthFound {};
    using Payload = std::variant<Reports, double, LengthFound>;

    class Event : public QEvent {
    public:
        explicit Event(Payload payload);
        static Type EventType();
        const Payload& Contents() const { return m_payload; }

    private:
        Payload m_payload;
    };

    void Post(Event* event);
    // Qt's hand-off of a posted event is invisible to thread checkers (Qt is not built for
    // them): a release here before each post and an acquire before the events are touched say
    // what it does, that all written before the post is seen after it.
    void Received() const { (void)m_posts.load(std::memory_order_acquire); }

    std::function<void(const Reports&)> m_onReports;
    std::function<void(double)> m_onVolume;
    std::function<void()> m_onLength;
    std::atomic<std::uint64_t> m_posts{0};
};
