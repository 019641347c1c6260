#pragma once

#include <functional>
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

    // The output volume of every play, 0.0 (silent) to 1.0 (as decoded). It is the device's,
    // not an alias's: it holds across files and plays. On an audio server it is the stream's
    // volume, which the desktop's mixer may change too.
    virtual double Volume() const { return 1.0; }
    virtual void SetVolume(double /*volume*/) {}
    // Called on the device's own thread when another party (the mixer) changed the volume.
    virtual void SetVolumeListener(std::function<void(double)> /*listener*/) {}
    // Called on the device's own thread when the length of an open file became known more
    // exactly than "status ... length" first answered it.
    virtual void SetLengthListener(std::function<void()> /*listener*/) {}
};
