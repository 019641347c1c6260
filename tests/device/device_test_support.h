#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// For every device test: the waits on the event loop, and variables set for one test.
#include "eventwaits.h"
#include "scopedenvironment.h"

// Records the completion notices it receives and on which thread they arrived.
class NoticeRecorder : public QObject {
public:
    struct Notice {
        int code;
        int deviceId;
        bool onOwnThread;
        int error; // a failure's cause
    };

    bool event(QEvent* event) override;

    const std::vector<Notice>& Notices() const { return m_notices; }
    std::vector<int> Codes() const;
    // Runs the event loop until count notices have arrived; false after the timeout.
    bool WaitForNotices(std::size_t count);

private:
    std::vector<Notice> m_notices;
};

// Processes the events already posted (and those they cause) for a short while.
void DrainEvents();

std::string FixturePath(std::string_view name);

class MediaDevice;

// What the player sends when a track has ended and the next one starts, after its own stop:
// stop, close, the open of path, the open's and the play's capability checks, and the play with
// notices to window. Each is expected to succeed.
void SendTheNextTrack(MediaDevice& device, const std::string& path, QObject* window);

// Sends command (with notices to window, if given), expecting it to succeed.
void Send(MediaDevice& device, const std::string& command, QObject* window = nullptr);

// Opens the fixture of that name and plays it with notices to its end, expecting each to succeed.
void PlayFixtureToTheEnd(MediaDevice& device, std::string_view name);

// "open" + the path in quotes (a quote inside written doubled) + " type MPEGVideo alias mp_dev".
std::string QuotedOpen(std::string_view path);

// Frames of a tone fixture as encoded: its length in seconds times its rate.
constexpr std::int64_t kShortToneFrames = 13230; // tone_short: 0.3 s at 44100 Hz
