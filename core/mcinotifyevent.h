#pragma once

#include <QEvent>

// Completion codes of a command sent with "notify".
namespace mcinotify {
inline constexpr int kSuccessful = 1; // the play reached the end of the file
inline constexpr int kSuperseded = 2; // a newer notify command replaced it
inline constexpr int kAborted = 4;    // stop, close or a new open interrupted it
inline constexpr int kFailure = 8;    // decoding or output failed part-way
} // namespace mcinotify

// The completion notice, posted to the notify window and delivered on that window's thread.
// A failure carries the mcierror code of its cause: mcierror::kHardware when the audio output
// was lost, another code when the file could not be read to its end.
class MciNotifyEvent : public QEvent {
public:
    MciNotifyEvent(int code, int deviceId, int error = 0);

    static QEvent::Type EventType();

    int Code() const { return m_code; }
    int DeviceId() const { return m_deviceId; }
    int Error() const { return m_error; }

private:
    int m_code;
    int m_deviceId;
    int m_error;
};
