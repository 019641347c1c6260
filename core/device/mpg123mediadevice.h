#pragma once

#include "devicewaits.h"
#include "deviceworker.h"
#include "mediadevice.h"
#include "pendingnotices.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DeviceWorker;
class WorkerEventReceiver;

// The real media device: MP3 decoding with libmpg123, output on the desktop's audio server
// through libpulse (SDL2 audio where no such server answers), both on a worker thread of the
// device. LUMBRA_AUDIO=pulse or sdl forces one output; SDL picks its driver from
// SDL_AUDIODRIVER.
//
// Threads: create, command and destroy the device on one thread with a Qt event loop (the
// GUI thread). Commands wait only for the worker to take them in, never for audio to play,
// except that, on SDL's output, an open of another format lets the tail of an ended play (at most
// a fifth of a second) sound out first, and never longer than DeviceWaits::command: a command not
// answered by then fails with mcierror::kDeviceNotReady, and what it does late is undone. Every
// wait for the audio server is bounded. Completion notices arrive later as MciNotifyEvent posted
// to the notify window on that thread. The end of a play is told while its last fifth of a second
// still sounds, so that the next track can follow it without a gap. Destroying the device aborts
// any play, lets the tail of an ended one sound out, and joins the worker.
//
// The length of a file that no header tells is found by reading all its frame headers: a small
// file's at its first status length or seek, on the worker; a large file's from its open, on a
// thread of its own, and until then status length answers libmpg123's estimate from the file's
// size. The length listener is told once the exact length has replaced the estimate.
class Mpg123MediaDevice : public MediaDevice {
public:
    static constexpr std::chrono::milliseconds kDefaultOutputLinger{5000};

    // outputLinger: how long the last SDL output is kept for a quick restart after a play (a
    // corked stream on the audio server costs nothing and is kept for good); waits: how long a
    // command waits for the worker, and an open for the file system.
    explicit Mpg123MediaDevice(std::chrono::milliseconds outputLinger = kDefaultOutputLinger,
                               DeviceWaits waits = {});
    ~Mpg123MediaDevice() override;
    Mpg123MediaDevice(const Mpg123MediaDevice&) = delete;
    Mpg123MediaDevice& operator=(const Mpg123MediaDevice&) = delete;

    int SendString(std::string_view command, std::string* reply, int replyLength,
                   QObject* notifyWindow) override;

    // Starts playing path at once, before the player has a window to send commands from (the
    // file named on its command line). The device's first open takes that play over when it
    // names the same path, answers as its own open would have, and the play command that
    // follows it goes on from where it has got to; any other first open stops and closes it.
    // Nothing waits for the worker here, and nothing is reported about it.
    void OpenAhead(const std::string& path) { m_worker->OpenAhead(path); }

    double Volume() const override { return m_volume; }
    void SetVolume(double volume) override;
    void SetVolumeListener(std::function<void(double)> listener) override;
    void SetLengthListener(std::function<void()> listener) override;

private:
    friend class DeviceTestAccess; // tests read which plays go on

    int DeviceIdOf(const std::string& alias) const; // 0 when not open
    void DeliverReports(const std::vector<DeviceWorker::Report>& reports);
    void VolumeChanged(double volume);

    std::map<std::string, int> m_aliases; // open aliases and their device ids
    int m_nextDeviceId = 1;
    std::uint64_t m_nextSerial = 0;
    PendingNotices m_notices;
    double m_volume = 1.0;
    std::function<void(double)> m_volumeListener;
    std::function<void()> m_lengthListener;
    std::unique_ptr<WorkerEventReceiver> m_receiver;
    std::unique_ptr<DeviceWorker> m_worker;
};
