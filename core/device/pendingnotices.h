#pragma once

#include <QPointer>

#include <cstdint>
#include <map>

class QObject;

// The notify plays still waiting for their completion notice, one per open device at most,
// and the posting of MciNotifyEvent to their notify windows. Used on the device's own thread.
//
// Each play carries a serial: an end reported by the worker for a play that was already
// superseded or aborted finds no matching serial and is dropped, so a replaced play is only
// ever answered with 2 or 4, never with a stale 1.
class PendingNotices {
public:
    // Waits for the end of this play; window may be null (nothing is posted then).
    void Arm(int deviceId, std::uint64_t serial, QObject* window);
    // Answers the device's waiting play, if any, with code now.
    void Cancel(int deviceId, int code);
    void CancelAll(int code);
    // The worker's report: answers the play with this serial if it is still waiting. error: a
    // failure's cause.
    void Complete(std::uint64_t serial, int code, int error);

private:
    struct Pending {
        std::uint64_t serial;
        QPointer<QObject> window;
    };

    static void Post(const Pending& pending, int code, int deviceId, int error = 0);

    std::map<int, Pending> m_pending; // by device id
};
