#pragma once

#include <string>
#include <string_view>

class QObject;

// A media device driven by command strings ("open ... alias mp_dev", "play mp_dev notify", ...).
// Every command answers with an error code: 0 is success, anything else a failure.
// A command that carries "notify" later posts an MciNotifyEvent to notifyWindow.
class MediaDevice {
public:
    virtual ~MediaDevice() = default;

    // reply: receives the device's answer text when not null (at most replyLength characters).
    // notifyWindow: the object that receives the completion notice; may be null.
    virtual int SendString(std::string_view command, std::string* reply, int replyLength,
                           QObject* notifyWindow) = 0;
};
