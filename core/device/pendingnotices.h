#pragma once

#include <QPointer>

#include <cstdint>
#include <map>

class QObject;

// The plays that go on, one per open device at most, and the posting of MciNotifyEvent to the
// notify windows of those sent with notify. A play goes on from its acceptance until it is
// stopped or closed, or its end or failure reaches this thread; the tail of an ended play may
// still sound after that. Used on the device's own thread.
//
// Each play carries a serial: an end reported by the worker for a play that was already
// superseded or aborted finds no matching serial and is dropped, so a replaced play is only
// ever answered as superseded or aborted, never with a stale success.
class PendingNotices {
public:
    // Waits for the end of this play; window is null for a play without notify (nothing is
    // posted then).
    void Arm(int deviceId, std::uint64_t serial, QObject* window);
    // Answers the device's waiting play, if any, with code now.
    void Cancel(int deviceId, int code);
    void CancelAll(int code);
    // The worker's report: answers the play with this serial if it is still waiting. error: a
    // failure's cause.
    void Complete(std::uint64_t serial, int code, int error);

private:
    friend class DeviceTestAccess; // tests read which plays go on

    struct Pending {
        std::uint64_t serial;
        QPointer<QObject> window;
    };

    static void Post(const Pending& pending, int code, int deviceId, int error = 0);

    std::map<int, Pending> m_pending; // by device id
};
