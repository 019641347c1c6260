// Threads: see deviceworker.h. Run() is the worker thread; the rest runs on the caller's.
#include "deviceworker.h"

#include "devicelog.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "sdloutput.h"

#include <algorithm>

#include <pthread.h>

namespace {

constexpr int kWarmRate = 44100; // what most MP3 files hold
constexpr int kWarmChannels = 2;

// Milliseconds to the frame that starts there, and frames to the nearest millisecond, so that
// a seek to t reads back as t.
std::int64_t MsToFrames(std::int64_t milliseconds, int rate) {
    return milliseconds * rate / 1000;
}

std::int64_t FramesToNearestMs(std::int64_t frames, int rate) {
    return frames < 0 ? -1 : (frames * 1000 + rate / 2) / rate;
}

} // namespace

DeviceWorker::DeviceWorker(std::chrono::milliseconds outputLinger,
                           std::function<void(std::vector<Report>)> reportsReady,
                           std::function<void(double)> volumeChanged,
                           std::function<void()> lengthFound, DeviceWaits waits)
    : m_outputLinger(outputLinger), m_reportsReady(std::move(reportsReady)),
      m_volumeChanged(std::move(volumeChanged)), m_lengthFound(std::move(lengthFound)),
      m_waits(waits) {
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "lumbra-device"); // for tools that list threads
        Run();
    });
}

DeviceWorker::~DeviceWorker() {
    {
        std::lock_guard guard(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

int DeviceWorker::Open(int deviceId, const std::string& path) {
    return static_cast<int>(Call({Operation::Open, deviceId, path}));
}

void DeviceWorker::OpenAhead(const std::string& path) {
    {
        std::lock_guard guard(m_mutex);
        m_requests.push_back(std::make_shared<Request>(Request{Operation::OpenAhead, 0, path}));
    }
    m_wake.notify_one();
}

int DeviceWorker::Close(int deviceId) {
    return static_cast<int>(Call({Operation::Close, deviceId, {}}));
}

int DeviceWorker::Stop(int deviceId) {
    return static_cast<int>(Call({Operation::Stop, deviceId, {}}));
}

int DeviceWorker::Play(int deviceId, std::uint64_t serial) {
    return static_cast<int>(Call({Operation::Play, deviceId, {}, serial}));
}

int DeviceWorker::Seek(int deviceId, std::int64_t milliseconds) {
    Request request{Operation::Seek, deviceId, {}};
    request.milliseconds = milliseconds;
    return static_cast<int>(Call(std::move(request)));
}

std::int64_t DeviceWorker::PositionMs(int deviceId) {
    return Call({Operation::Position, deviceId, {}});
}

std::int64_t DeviceWorker::LengthMs(int deviceId) {
    return Call({Operation::Length, deviceId, {}});
}

void DeviceWorker::SetVolume(double volume) {
    {
        std::lock_guard guard(m_mutex);
        m_volume = volume;
    }
    m_wake.notify_one();
}

// A measure answers -1 where a command answers an error code.
bool DeviceWorker::Measures(Operation operation) {
    return operation == Operation::Position || operation == Operation::Length;
}

// Caller's thread: waits for the answer, but never longer than the bound, whatever holds the
// worker up (a file system, the audio server).
std::int64_t DeviceWorker::Call(Request request) {
    const auto shared = std::make_shared<Request>(std::move(request));
    std::unique_lock lock(m_mutex);
    m_requests.push_back(shared);
    m_wake.notify_one();
    if (!m_answered.wait_for(lock, m_waits.command, [&shared] { return shared->done; })) {
        shared->abandoned = true;
        qCWarning(lcDevice, "the device did not answer a command in time");
        return Measures(shared->operation) ? -1 : mcierror::kDeviceNotReady;
    }
    return shared->result;
}

// Worker thread.
void DeviceWorker::Run() {
    m_backend = ChooseAudioBackend({m_volumeChanged, [this] { PumpNow(); }});
    m_pool = std::make_unique<OutputPool>(*m_backend, m_outputLinger);
    // Connect to the audio server and open an output for the most common format while the
    // player builds its window, so that its first play sounds at once. Failing here is not an
    // error yet: the first open tries again and reports it.
    std::string reason;
    if (!m_pool->Prepare(kWarmRate, kWarmChannels, &reason))
        qCInfo(lcDevice, "no audio output yet: %s", reason.c_str());
    std::unique_lock lock(m_mutex);
    while (true) {
        if (m_volume) {
            const double volume = *std::exchange(m_volume, std::nullopt);
            lock.unlock();
            m_backend->SetVolume(volume);
            lock.lock();
            continue;
        }
        if (!m_requests.empty()) {
            const std::shared_ptr<Request> request = m_requests.front();
            m_requests.pop_front();
            // Nobody waits for an open, a play or a position any more; a close or a stop
            // still lets go of what the caller no longer counts on.
            const bool close =
                request->operation == Operation::Close || request->operation == Operation::Stop;
            if (request->abandoned && !close)
                continue;
            lock.unlock();
            const std::int64_t result = Handle(*request);
            lock.lock();
            request->result = result;
            request->done = true;
            m_answered.notify_all();
            if (request->abandoned && result == 0) {
                lock.unlock();
                UndoLate(*request);
                lock.lock();
            }
            continue;
        }
        if (m_quit)
            break;
        m_pumpNow = false;
        lock.unlock();
        const std::chrono::milliseconds sleep = PumpAll();
        lock.lock();
        if (!m_requests.empty() || m_quit || m_volume || m_pumpNow)
            continue;
        if (sleep.count() > 0)
            m_wake.wait_for(lock, sleep);
        else
            m_wake.wait(lock); // nothing plays: no CPU until a request comes
    }
    lock.unlock();
    m_openedAhead.reset();
    m_sessions.clear();
    m_pool->Clear();
    m_pool.reset();
    m_backend.reset();
    SdlBackend::EndThread();
}

void DeviceWorker::PumpNow() {
    {
        std::lock_guard guard(m_mutex);
        m_pumpNow = true;
    }
    m_wake.notify_one();
}

// Worker thread.
std::int64_t DeviceWorker::Handle(const Request& request) {
    if (request.operation == Operation::Open)
        return HandleOpen(request.deviceId, request.path);
    if (request.operation == Operation::OpenAhead) {
        HandleOpenAhead(request.path);
        return mcierror::kNone; // nobody waits for it
    }
    const auto found = m_sessions.find(request.deviceId);
    if (found == m_sessions.end()) {
        return Measures(request.operation) ? -1 : mcierror::kInvalidDeviceName;
    }
    PlaybackSession& session = *found->second;
    switch (request.operation) {
    case Operation::Close:
        m_sessions.erase(found); // gives its output back to the pool
        return mcierror::kNone;
    case Operation::Stop:
        session.Stop();
        return mcierror::kNone;
    case Operation::Play:
        return session.Play(request.serial);
    case Operation::Seek:
        return session.Seek(MsToFrames(request.milliseconds, session.Rate()));
    case Operation::Position:
        return FramesToNearestMs(session.PositionFrames(), session.Rate());
    case Operation::Length:
        return FramesToNearestMs(session.LengthFrames(), session.Rate());
    case Operation::Open:
    case Operation::OpenAhead:
        break;
    }
    return mcierror::kInternal;
}

// Worker thread.
void DeviceWorker::HandleOpenAhead(const std::string& path) {
    OpenedAhead ahead;
    ahead.path = path;
    auto session = std::make_unique<PlaybackSession>(*m_pool);
    // A scan's end wakes the worker, whose next pump takes the length and tells of it.
    ahead.error = session->Open(path, m_waits.fileOpen, [this] { PumpNow(); });
    if (ahead.error == 0) {
        // Serial 0 is no play of the caller's: an end or a failure before an open takes the
        // file over is told to no one. A play that fails here is tried again by the caller's.
        static_cast<void>(session->Play(0));
        ahead.session = std::move(session);
    }
    m_openedAhead = std::move(ahead);
}

// Worker thread. Only the first open after OpenAhead looks at what it opened.
int DeviceWorker::HandleOpen(int deviceId, const std::string& path) {
    if (std::optional<OpenedAhead> ahead = std::exchange(m_openedAhead, std::nullopt)) {
        if (ahead->path == path) {
            if (ahead->session)
                m_sessions[deviceId] = std::move(ahead->session);
            return ahead->error;
        }
    } // another file comes first: the one opened ahead stops and is closed here
    auto session = std::make_unique<PlaybackSession>(*m_pool);
    const int error = session->Open(path, m_waits.fileOpen, [this] { PumpNow(); });
    if (error == 0)
        m_sessions[deviceId] = std::move(session);
    return error;
}

// Worker thread.
void DeviceWorker::UndoLate(const Request& request) {
    const auto found = m_sessions.find(request.deviceId);
    if (found == m_sessions.end())
        return;
    if (request.operation == Operation::Open) {
        qCInfo(lcDevice, "closing %s: its open answered too late", request.path.c_str());
        m_sessions.erase(found); // no alias names it
    } else if (request.operation == Operation::Play) {
        found->second->Stop(); // nobody waits for its notice
    }
}

// Worker thread.
std::chrono::milliseconds DeviceWorker::PumpAll() {
    std::chrono::milliseconds sleep{0};
    const auto wakeBy = [&sleep](std::chrono::milliseconds next) {
        if (next.count() > 0)
            sleep = sleep.count() == 0 ? next : std::min(sleep, next);
    };
    std::vector<Report> reports;
    bool lengthFound = false;
    for (auto& [deviceId, session] : m_sessions) {
        if (session->TakeScannedLength())
            lengthFound = true;
        if (!session->NeedsPump())
            continue;
        const PlaybackSession::PumpResult pumped = session->Pump();
        switch (pumped.status) {
        case PlaybackSession::PumpStatus::Playing:
            wakeBy(pumped.nextPump);
            break;
        case PlaybackSession::PumpStatus::Ended:
            reports.push_back({session->Serial(), mcinotify::kSuccessful});
            wakeBy(pumped.nextPump); // a tail still sounds: pump again when it has played
            break;
        case PlaybackSession::PumpStatus::Failed:
            reports.push_back({session->Serial(), mcinotify::kFailure, pumped.error});
            break;
        case PlaybackSession::PumpStatus::Quiet:
            break;
        }
    }
    // A file opened ahead plays on until an open takes it over; it reports to no one.
    if (m_openedAhead && m_openedAhead->session && m_openedAhead->session->NeedsPump()) {
        const PlaybackSession::PumpResult pumped = m_openedAhead->session->Pump();
        if (pumped.status == PlaybackSession::PumpStatus::Playing ||
            pumped.status == PlaybackSession::PumpStatus::Ended)
            wakeBy(pumped.nextPump);
    }
    // After the pumps: a play that ended or failed just now gave its output to the pool, and the
    // pool's linger must be counted from there, or the worker would sleep with it held.
    wakeBy(m_pool->Expire());
    if (!reports.empty())
        m_reportsReady(std::move(reports));
    if (lengthFound)
        m_lengthFound();
    return sleep;
}
