#pragma once

#include "mediadevice.h"

#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

// Passes every command on to the real device unchanged and remembers the last few, with their
// results, so that a failed check can say what the bar sent, and whether its last open failed.
// onOpen runs after each open the bar sends, with the path it named.
class SoakDeviceLog : public MediaDevice {
public:
    SoakDeviceLog(MediaDevice& device, std::function<void(const QByteArray& path)> onOpen)
        : m_device(device), m_onOpen(std::move(onOpen)) {}

    int SendString(std::string_view command, std::string* reply, int replyLength,
                   QObject* notifyWindow) override;

    // Whether the last "open" the bar sent was refused.
    bool LastOpenFailed() const { return m_lastOpenFailed; }
    // How many play commands the device accepted: a mark of "since the last play".
    int PlaysStarted() const { return m_playsStarted; }
    // The last commands, oldest first, each with its result.
    std::string Recent() const;

private:
    MediaDevice& m_device;
    std::function<void(const QByteArray& path)> m_onOpen;
    std::vector<std::string> m_recent;
    bool m_lastOpenFailed = false;
    int m_playsStarted = 0;
};
