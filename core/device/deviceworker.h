#pragma once

#include "audiooutput.h"
#include "devicewaits.h"
#include "outputpool.h"
#include "playbacksession.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The device's worker thread: it owns every open file, decodes and feeds the audio output.
//
// Threads: the public methods are called from the device's own thread; each queues a request
// and waits for the worker's answer (SetVolume does not wait), at most DeviceWaits::command. A
// request not answered by then fails with mcierror::kDeviceNotReady, and what the worker does
// with it later is undone: a late open is closed again and a late play stopped. Ends of plays are
// handed to reportsReady on the worker thread, and volumes the mixer set to volumeChanged on a
// thread of the audio system; both must only pass them on to the owner's thread. m_mutex guards
// m_requests, m_quit and m_volume; everything else below it belongs to the worker thread alone.
class DeviceWorker {
public:
    struct Report {
        std::uint64_t serial;
        int code;      // mcinotify code
        int error = 0; // a failure's cause, as MciNotifyEvent carries it
    };

    // outputLinger: how long an output is kept after the last play, when a held one costs
    // something (OutputPool). lengthFound: a file's length became exact (after a scan in the
    // background), called on the worker thread.
    DeviceWorker(std::chrono::milliseconds outputLinger,
                 std::function<void(std::vector<Report>)> reportsReady,
                 std::function<void(double)> volumeChanged, std::function<void()> lengthFound,
                 DeviceWaits waits = {});
    // Stops every play, closes every file and joins the thread.
    ~DeviceWorker();
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    [[nodiscard]] int Open(int deviceId, const std::string& path);
    // Opens path and plays it from its start, without waiting for the worker, before anything
    // is open; the next Open takes that play over when it names the same path (with the same
    // answer as its own open would have had), and closes it first when it names another.
    void OpenAhead(const std::string& path);
    [[nodiscard]] int Close(int deviceId);
    [[nodiscard]] int Stop(int deviceId);
    [[nodiscard]] int Play(int deviceId, std::uint64_t serial);
    // Moves the play position (PlaybackSession::Seek) to the frame at milliseconds.
    [[nodiscard]] int Seek(int deviceId, std::int64_t milliseconds);
    // The play position and the file's length in milliseconds, rounded to the nearest; -1
    // when deviceId is not open or the length cannot be found. The length of a large file
    // without the encoder's header is an estimate until its scan in the background has ended;
    // lengthFound tells when.
    std::int64_t PositionMs(int deviceId);
    std::int64_t LengthMs(int deviceId);

    // The volume of every output from now on; applied by the worker without waiting for it.
    void SetVolume(double volume);

private:
    enum class Operation { Open, OpenAhead, Close, Stop, Play, Seek, Position, Length };

    // What OpenAhead opened, until the next open takes it or closes it.
    struct OpenedAhead {
        std::string path;
        int error = 0;                            // the open's answer
        std::unique_ptr<PlaybackSession> session; // null when the open failed
    };

    // Shared by the caller and the worker, as a caller that stops waiting leaves it behind.
    // The first four never change once queued; the rest are guarded by m_mutex.
    struct Request {
        Operation operation;
        int deviceId;
        std::string path;
        std::uint64_t serial = 0;
        std::int64_t result = 0;
        bool done = false;
        std::int64_t milliseconds = 0; // seek: where to
        bool abandoned = false;        // the caller stopped waiting for the answer
    };

    static bool Measures(Operation operation);
    std::int64_t Call(Request request);
    void Run();
    std::int64_t Handle(const Request& request);
    void HandleOpenAhead(const std::string& path);
    // An open of path: the file opened ahead when it is that file, else a new open.
    int HandleOpen(int deviceId, const std::string& path);
    // Undoes what an abandoned request did: the caller was told it failed.
    void UndoLate(const Request& request);
    // Pumps every playing file, expires the kept output and tells of lengths a scan found;
    // returns how long the worker may sleep (0: until woken).
    std::chrono::milliseconds PumpAll();
    // Any thread: an output failed; the next pump comes at once and reports it.
    void PumpNow();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_answered;
    std::deque<std::shared_ptr<Request>> m_requests;
    bool m_quit = false;
    std::optional<double> m_volume; // set and not yet applied
    bool m_pumpNow = false;         // an output failed: pump before sleeping again

    const std::chrono::milliseconds m_outputLinger;
    std::function<void(std::vector<Report>)> m_reportsReady;
    std::function<void(double)> m_volumeChanged;
    std::function<void()> m_lengthFound;
    const DeviceWaits m_waits;
    std::unique_ptr<AudioBackend> m_backend;
    std::unique_ptr<OutputPool> m_pool;
    std::map<int, std::unique_ptr<PlaybackSession>> m_sessions;
    std::optional<OpenedAhead> m_openedAhead; // no alias names it yet

    std::thread m_thread; // last: started once everything above exists
};
