// Threads: see trackloader.h. Run() is a worker thread; the rest runs on the GUI thread.
#include "trackloader.h"

#include "guithreadwakeup.h"
#include "localpaths.h"
#include "sourceslog.h"

#include <QFile>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <pthread.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype kBatch = 512;                      // tracks a worker hands over at once
constexpr std::chrono::milliseconds kBatchAge{20};     // or when its first track is this old
constexpr std::chrono::milliseconds kWatchEvery{250};  // the stall check while jobs are pending
constexpr std::chrono::milliseconds kDeliverySlice{8}; // GUI time per delivery before input

Clock::rep Now() {
    return Clock::now().time_since_epoch().count();
}

QString Shown(const QByteArray& path) {
    return QFile::decodeName(path);
}

} // namespace

void LoadedTracks::Add(QByteArrayView name, QByteArrayView path, const QByteArray* listing) {
    Q_ASSERT(path.endsWith(name));
    const QByteArrayView folder = path.first(path.size() - name.size());
    Item item;
    if (!m_items.empty() && QByteArrayView(m_own).sliced(m_items.back().folder,
                                                         m_items.back().folderLength) == folder) {
        item.folder = m_items.back().folder;
    } else {
        item.folder = static_cast<std::uint32_t>(m_own.size());
        m_own.append(folder);
    }
    item.folderLength = static_cast<std::uint32_t>(folder.size());
    if (listing != nullptr) {
        if (m_listings.isEmpty() || m_listings.back().constData() != listing->constData())
            m_listings.push_back(*listing);
        item.listing = static_cast<std::int32_t>(m_listings.size()) - 1;
        item.name = static_cast<std::uint32_t>(name.data() - listing->constData());
    } else {
        item.name = static_cast<std::uint32_t>(m_own.size());
        m_own.append(name);
        m_own.append('\0');
    }
    m_items.push_back(item);
}

LoadedTrack LoadedTracks::operator[](qsizetype index) const {
    const Item& item = m_items[static_cast<std::size_t>(index)];
    const QByteArray& names = item.listing < 0 ? m_own : m_listings[item.listing];
    return {QByteArrayView(m_own).sliced(item.folder, item.folderLength),
            QByteArrayView(names.constData() + item.name), &names};
}

struct TrackLoader::Item {
    std::uint64_t job = 0;
    QByteArray path; // empty for a job without paths
    pathresolver::Options options;
    bool last = false; // the job's last path
};

// What a worker hands the GUI thread, in order: tracks, or the end of one path.
struct TrackLoader::Event {
    std::uint64_t job = 0;
    LoadedTracks tracks;
    bool pathDone = false;
    bool last = false; // with pathDone: the job's last path
    std::optional<pathresolver::PlaylistReport> report;
    QByteArray notTaken; // the path, when it named nothing the job takes
    QByteArray line;     // a line to write: the path did not answer

    static Event Tracks(std::uint64_t job, LoadedTracks tracks) {
        Event event;
        event.job = job;
        event.tracks = std::move(tracks);
        return event;
    }
    static Event Done(const Item& item) {
        Event event;
        event.job = item.job;
        event.pathDone = true;
        event.last = item.last;
        return event;
    }
};

// The state a worker thread shares with the loader. The thread holds it, so it may outlive the
// loader; once abandoned, the thread touches nothing else and ends when its call returns.
struct TrackLoader::Worker {
    std::mutex mutex;       // guards what follows, up to the atomics
    std::deque<Item> items; // still to do
    std::optional<Item> current;
    std::deque<Event> events;                // done, for the GUI thread
    bool ended = false;                      // the thread takes no more items
    const GuiThreadWakeup* wakeup = nullptr; // woken under mutex, while not abandoned
    std::atomic<bool> abandoned{false};
    std::atomic<Clock::rep> lastAnswer{0}; // when the file system last answered
};

TrackLoader::TrackLoader() : m_wakeup(std::make_unique<GuiThreadWakeup>([this] { Take(); })) {
    m_watch.setInterval(kWatchEvery);
    connect(&m_watch, &QTimer::timeout, this, [this] { Watch(); });
}

TrackLoader::~TrackLoader() {
    Cancel();
}

void TrackLoader::Cancel() {
    if (m_worker) {
        std::lock_guard guard(m_worker->mutex);
        m_worker->abandoned = true;
        m_worker->items.clear();
    }
    m_worker.reset();
    m_ready.clear();
    m_jobs.clear();
    m_watch.stop();
}

void TrackLoader::Start(LoadJob job) {
    const std::uint64_t id = m_nextJob++;
    std::deque<Item> items;
    for (const QByteArray& path : job.paths)
        items.push_back({id, localpaths::AbsoluteFromCurrent(path), job.options, false});
    if (items.empty())
        items.push_back({id, {}, job.options, false});
    items.back().last = true;
    m_jobs.emplace(id, JobState{std::move(job), {}});
    if (!m_watch.isActive())
        m_watch.start();
    if (m_worker) {
        std::lock_guard guard(m_worker->mutex);
        if (!m_worker->ended) {
            for (Item& item : items)
                m_worker->items.push_back(std::move(item));
            return;
        }
        // The thread has ended; what it handed over last may not have been taken yet, and its
        // place goes to a new one.
        for (Event& event : m_worker->events)
            m_ready.push_back(std::move(event));
        m_worker->events.clear();
    }
    StartWorker(std::move(items));
    QueueDelivery();
}

void TrackLoader::StartWorker(std::deque<Item> items) {
    m_worker = std::make_shared<Worker>();
    m_worker->items = std::move(items);
    m_worker->wakeup = m_wakeup.get();
    // Never joined: a thread stuck in the file system is left to it (Watch).
    std::thread([worker = m_worker] {
        pthread_setname_np(pthread_self(), "lumbra-load"); // for tools that list threads
        Run(worker);
    }).detach();
}

void TrackLoader::Run(const std::shared_ptr<Worker>& worker) {
    Worker& w = *worker;
    for (;;) {
        Item item;
        {
            std::lock_guard guard(w.mutex);
            if (w.abandoned || w.items.empty()) {
                w.ended = true;
                return;
            }
            item = std::move(w.items.front());
            w.items.pop_front();
            w.current = item;
            w.lastAnswer = Now();
        }
        LoadedTracks batch;
        Clock::time_point batchStart;
        // The names' storage of the folder being listed, whose names the batch shares.
        QByteArray listing;
        const mp3names::KeepNames keep = [&listing](const QByteArray& names) { listing = names; };
        // Hands over what was found; false once the loader has given up on this thread.
        const auto handOver = [&](Event* done) {
            std::lock_guard guard(w.mutex);
            if (w.abandoned)
                return false;
            if (!batch.isEmpty())
                w.events.push_back(Event::Tracks(item.job, std::move(batch)));
            batch = {};
            if (done) {
                w.events.push_back(std::move(*done));
                w.current.reset();
            }
            w.wakeup->Wake();
            return true;
        };
        bool dropped = false;
        const auto progress = [&] {
            w.lastAnswer = Now();
            return !dropped && !w.abandoned;
        };
        const auto onTrack = [&](QByteArrayView name, QByteArrayView path) {
            const auto now = Clock::now();
            w.lastAnswer = now.time_since_epoch().count();
            if (batch.isEmpty())
                batchStart = now;
            const bool listed = name.data() >= listing.constData() &&
                                name.data() + name.size() < listing.constData() + listing.size();
            batch.Add(name, path, listed ? &listing : nullptr);
            if ((batch.size() >= kBatch || now - batchStart >= kBatchAge) && !handOver(nullptr))
                dropped = true;
        };
        Event done = Event::Done(item);
        pathresolver::Resolved resolved =
            pathresolver::Resolve(item.path, item.options, onTrack, progress, keep);
        done.report = std::move(resolved.playlist);
        if (!resolved.taken)
            done.notTaken = item.path;
        if (dropped || !handOver(&done))
            return; // abandoned: what this thread still found is dropped
    }
}

// On the wake-up: takes what the worker has handed over.
void TrackLoader::Take() {
    if (!m_worker)
        return;
    {
        std::lock_guard guard(m_worker->mutex);
        for (Event& event : m_worker->events)
            m_ready.push_back(std::move(event));
        m_worker->events.clear();
    }
    QueueDelivery();
}

// The callbacks run from a queued call: the wake-up is a socket's notice, where no message box
// may open.
void TrackLoader::QueueDelivery() {
    if (m_ready.empty() || m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_deliveryQueued = false;
        Deliver();
    });
}

// Hands the events on to their jobs for a slice of time, then lets input in before the rest.
// A callback that runs an event loop (a message box) may deliver the events after its own from
// there, as the bar took paths that came while a box was open before: they are taken from the
// front of the same queue, so the order stays.
void TrackLoader::Deliver() {
    const auto until = Clock::now() + kDeliverySlice;
    while (!m_ready.empty() && Clock::now() < until) {
        Event event = std::move(m_ready.front());
        m_ready.pop_front();
        Handle(event);
    }
    QueueDelivery();
}

void TrackLoader::Handle(Event& event) {
    const auto found = m_jobs.find(event.job);
    if (found == m_jobs.end())
        return;
    JobState& state = found->second;
    if (!event.pathDone) {
        state.summary.added += static_cast<int>(event.tracks.size());
        // A copy: the job's state is not touched once the callback has run.
        const auto onTracks = state.job.onTracks;
        if (onTracks)
            onTracks(event.tracks);
        return;
    }
    if (event.report) {
        const pathresolver::PlaylistReport& report = *event.report;
        state.summary.playlists.push_back(report.path);
        QByteArray line;
        if (report.unreadable)
            line = "playlist " + report.path + " not read: it cannot be read";
        else if (report.skipped.Total() > 0)
            line = "playlist " + report.path + ": " + QByteArray::number(report.added) +
                   " added, skipped " + report.skipped.Describe();
        if (!line.isEmpty()) {
            qCWarning(lcSources, "%s", qUtf8Printable(Shown(line)));
            state.summary.lines.push_back(line);
        }
    }
    if (!event.notTaken.isEmpty())
        state.summary.notTaken.push_back(event.notTaken);
    if (!event.line.isEmpty()) {
        qCWarning(lcSources, "%s", qUtf8Printable(Shown(event.line)));
        state.summary.lines.push_back(event.line);
    }
    if (!event.last)
        return;
    JobState finished = std::move(state);
    m_jobs.erase(found);
    if (m_jobs.empty())
        m_watch.stop();
    if (finished.job.onFinished)
        finished.job.onFinished(finished.summary);
}

// Gives up on a path that has not answered for kAnswerWait: what came before it is kept, the
// thread is left where it is, and the paths after it go on on a new thread.
void TrackLoader::Watch() {
    if (!m_worker)
        return;
    std::optional<Item> stuck;
    std::deque<Item> rest;
    {
        std::lock_guard guard(m_worker->mutex);
        if (!m_worker->current ||
            Clock::duration(Now() - m_worker->lastAnswer) < Clock::duration(kAnswerWait))
            return;
        m_worker->abandoned = true;
        for (Event& event : m_worker->events)
            m_ready.push_back(std::move(event));
        m_worker->events.clear();
        stuck = std::move(m_worker->current);
        rest = std::move(m_worker->items);
    }
    m_worker.reset();
    Event skipped = Event::Done(*stuck);
    skipped.line = stuck->path + " skipped: no answer within " +
                   QByteArray::number(kAnswerWait.count() / 1000) + " s";
    m_ready.push_back(std::move(skipped));
    if (!rest.empty())
        StartWorker(std::move(rest));
    QueueDelivery();
}
