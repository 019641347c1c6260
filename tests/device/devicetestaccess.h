#pragma once

#include "mcicommand.h"
#include "mediadevice.h"
#include "mpg123mediadevice.h"
#include "pendingnotices.h"
#include "workerevents.h"

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What the tests read of the device, and the player does not.
class DeviceTestAccess {
public:
    // Whether the last play of the file open under alias goes on: it was accepted, and has not
    // been stopped or closed, nor its end or failure handed to the device's thread. The tail of
    // an ended play may still sound after that; it is no longer the play.
    static bool IsPlaying(const Mpg123MediaDevice& device, std::string_view alias) {
        const int deviceId = device.DeviceIdOf(NormalizeMciAlias(alias));
        return deviceId != 0 && device.m_notices.m_pending.count(deviceId) != 0;
    }

    // What receives, on the device's thread, the events the worker and the audio system post.
    static QObject* WorkerEvents(const Mpg123MediaDevice& device) {
        return device.m_receiver.get();
    }
};

// Calls before each event that the worker or the audio system posted to the device (the ends
// of plays) is handled on the device's thread: the moment it has come and is not handed over.
class BeforeWorkerEvents : public QObject {
public:
    BeforeWorkerEvents(const Mpg123MediaDevice& device, std::function<void()> before)
        : m_receiver(DeviceTestAccess::WorkerEvents(device)), m_before(std::move(before)) {
        m_receiver->installEventFilter(this);
    }
    ~BeforeWorkerEvents() override { m_receiver->removeEventFilter(this); }
    BeforeWorkerEvents(const BeforeWorkerEvents&) = delete;
    BeforeWorkerEvents& operator=(const BeforeWorkerEvents&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_receiver && event->type() >= QEvent::User)
            m_before();
        return false; // handled as always
    }

private:
    QObject* m_receiver;
    std::function<void()> m_before;
};

// What "status <alias> <item>" answers in milliseconds; -1 when the command is refused.
inline std::int64_t StatusItemMs(MediaDevice& device, std::string_view alias,
                                 std::string_view item) {
    std::string reply;
    const std::string command = "status " + std::string(alias) + " " + std::string(item);
    if (device.SendString(command, &reply, 255, nullptr) != 0 || reply.empty())
        return -1;
    return std::stoll(reply);
}

// The play position of the file open under alias in milliseconds, as "status <alias> position"
// answers it; -1 when the command is refused (nothing is open under alias).
inline std::int64_t PositionMs(MediaDevice& device, std::string_view alias = "mp_dev") {
    return StatusItemMs(device, alias, "position");
}

// The length of the file open under alias, as "status <alias> length" answers it.
inline std::int64_t LengthMs(MediaDevice& device, std::string_view alias = "mp_dev") {
    return StatusItemMs(device, alias, "length");
}
