#include "tracktagloader.h"

#include "coverart.h"
#include "guithreadwakeup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// How long the end of the loader waits for a reading still going on (a file on a slow mount);
// after that the reading is left to end on its own.
constexpr std::chrono::milliseconds kEndWait{2000};

} // namespace

// What the GUI thread and the reading thread share; m_mutex guards all of it. The thread holds
// it too, so a reading that ends after the loader has gone finds no wake-up and stops.
struct TrackTagLoader::Shared {
    struct Request {
        QByteArray path;
        quint64 serial = 0;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::optional<Request> pending; // only the latest track is worth reading
    std::vector<std::pair<quint64, Result>> results;
    const GuiThreadWakeup* wakeup = nullptr; // null once the loader ends
    bool quit = false;
    bool done = false;
    std::shared_ptr<CoverArtFiles> art;
};

TrackTagLoader::TrackTagLoader(const QByteArray& runtimeDir, QObject* parent)
    : QObject(parent), m_art(std::make_shared<CoverArtFiles>(runtimeDir)),
      m_shared(std::make_shared<Shared>()),
      m_wakeup(std::make_unique<GuiThreadWakeup>([this] { TakeResults(); })) {
    m_shared->art = m_art;
    m_shared->wakeup = m_wakeup.get();
    std::thread([shared = m_shared] { Run(shared); }).detach();
}

TrackTagLoader::~TrackTagLoader() {
    std::unique_lock lock(m_shared->mutex);
    m_shared->wakeup = nullptr;
    m_shared->quit = true;
    m_shared->pending.reset();
    m_shared->wake.notify_all();
    m_shared->ended.wait_for(lock, kEndWait, [this] { return m_shared->done; });
    lock.unlock();
    m_art->Close();
}

void TrackTagLoader::Run(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->quit || shared->pending.has_value(); });
        if (shared->quit)
            break;
        const Shared::Request request = *shared->pending;
        shared->pending.reset();
        lock.unlock();
        Result result{request.path, tags::ReadTags(request.path, CoverArtFiles::kMaxBytes), {}};
        result.artPath = shared->art->Write(result.tags.picture, result.tags.pictureMime);
        result.tags.picture.clear();
        lock.lock();
        if (shared->wakeup == nullptr) {
            shared->art->Remove(result.artPath);
            continue;
        }
        shared->results.emplace_back(request.serial, std::move(result));
        shared->wakeup->Wake();
    }
    shared->done = true;
    shared->ended.notify_all();
}

void TrackTagLoader::Request(const QByteArray& path) {
    if (m_hasRequest && path == m_requested)
        return;
    m_hasRequest = true;
    m_requested = path;
    DropCurrent();
    const std::lock_guard lock(m_shared->mutex);
    m_shared->pending = Shared::Request{path, ++m_serial};
    m_shared->wake.notify_one();
}

void TrackTagLoader::TakeResults() {
    std::vector<std::pair<quint64, Result>> results;
    {
        const std::lock_guard lock(m_shared->mutex);
        results.swap(m_shared->results);
    }
    for (const auto& [serial, result] : results)
        Deliver(serial, result);
}

void TrackTagLoader::Deliver(quint64 serial, const Result& result) {
    if (serial != m_serial) {
        m_art->Remove(result.artPath); // the track changed meanwhile
        return;
    }
    DropCurrent();
    m_current = result;
    m_ready = true;
    Q_EMIT Ready();
}

void TrackTagLoader::DropCurrent() {
    m_art->Remove(m_current.artPath);
    m_current = Result{};
    m_ready = false;
}
