#pragma once

#include "deviceworker.h"

#include <QEvent>
#include <QObject>

#include <functional>
#include <variant>
#include <vector>

// What the worker and the audio system hand to the device's own thread travels inside the
// event that wakes that thread: ends of plays, and a volume the mixer set. Nothing is stored on
// the way, so nothing can be woken for before it is there, nor taken without a lock.
//
// Threads: the receiver lives on the device's own thread and runs the handlers there; Post*
// may be called from any thread while it lives (Qt drops what is still posted when it goes).
class WorkerEventReceiver : public QObject {
public:
    using Reports = std::vector<DeviceWorker::Report>;

    WorkerEventReceiver(std::function<void(const Reports&)> onReports,
                        std::function<void(double)> onVolume);

    void PostReports(Reports reports);
    void PostVolume(double volume);

    bool event(QEvent* event) override;

private:
    class Event : public QEvent {
    public:
        explicit Event(std::variant<Reports, double> payload);
        static Type EventType();
        const std::variant<Reports, double>& Payload() const { return m_payload; }

    private:
        std::variant<Reports, double> m_payload;
    };

    std::function<void(const Reports&)> m_onReports;
    std::function<void(double)> m_onVolume;
};
