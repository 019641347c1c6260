#pragma once

#include "folderwalk.h"
#include "pathresolver.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class GuiThreadWakeup;

// One track found by the loader: its folder (up to and with the path's last "/") and its name,
// the text after it, as the file system's bytes. Both are views of what the batch holds; the
// name is zero-terminated in storage, which whoever keeps the track past the callback may keep
// (a shared copy) instead of a copy of the name.
struct LoadedTrack {
    QByteArrayView folder;
    QByteArrayView name;
    const QByteArray* storage = nullptr;

    QByteArray Path() const { return folder.toByteArray().append(name); }
    QByteArrayView Name() const { return name; }
};

// The tracks of one batch, in order. A 100,000-track folder crosses the thread in a few hundred
// batches, so a track costs no allocation of its own: a name from a folder's listing stays in
// the listing's storage (mp3names::KeepNames), and the folders and the other names are copied
// into one buffer of the batch, a folder once for the tracks in a row that share it.
class LoadedTracks {
public:
    // Appends the track at path, whose name is the text after its last "/"; name is a view of
    // listing when given (the names' storage of the folder it was listed in), else copied.
    void Add(QByteArrayView name, QByteArrayView path, const QByteArray* listing);
    qsizetype size() const { return static_cast<qsizetype>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    LoadedTrack operator[](qsizetype index) const;

    class Iterator {
    public:
        Iterator(const LoadedTracks& tracks, qsizetype index) : m_tracks(tracks), m_index(index) {}
        LoadedTrack operator*() const { return m_tracks[m_index]; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

    private:
        const LoadedTracks& m_tracks;
        qsizetype m_index;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    // Offsets; a name is zero-terminated where it is.
    struct Item {
        std::uint32_t folder = 0; // in m_own
        std::uint32_t folderLength = 0;
        std::uint32_t name = 0; // in m_own, or in m_listings[listing]
        std::int32_t listing = -1;
    };

    QByteArray m_own;
    QList<QByteArray> m_listings;
    std::vector<Item> m_items;
};

// What a job gave, handed to its onFinished.
struct LoadSummary {
    int added = 0;               // tracks handed to onTracks
    QList<QByteArray> playlists; // the playlists opened, in order
    // The lines written to standard error for the job: a playlist's skipped entries, a path
    // that did not answer.
    QList<QByteArray> lines;
    // The paths that named nothing the job takes (missing ones, say), skipped without a line.
    QList<QByteArray> notTaken;
};

// An ordered list of paths from outside the player and how to take them.
struct LoadJob {
    // Absolute, or relative to the current directory when the job is started.
    QList<QByteArray> paths;
    pathresolver::Options options;
    // Called on the GUI thread with the job's tracks, in the order of the paths, in batches.
    // Both callbacks come from the event loop (a queued call), never from inside Start() or a
    // socket's notice, so they may open a message box.
    std::function<void(const LoadedTracks&)> onTracks;
    // Called on the GUI thread once, after the job's last batch.
    std::function<void(const LoadSummary&)> onFinished;
};

// The one way paths from outside reach the track list: each path is looked up, listed, walked
// or read (pathresolver::Resolve) on a thread of the loader's own, never on the GUI thread. Jobs
// run one after another in the order they were started, and the tracks of a job come in the
// order of its paths. A path that has not answered for kAnswerWait is skipped with one line on
// standard error; its thread is left to its file system (never joined), its late answer is
// dropped, and the paths after it go on on a new thread.
//
// Threads: create, start jobs and destroy on the GUI thread, which never waits for a path. The
// destructor drops what is still to do and returns at once.
class TrackLoader : public QObject {
public:
    static constexpr std::chrono::milliseconds kAnswerWait{2000};

    TrackLoader();
    ~TrackLoader() override;

    void Start(LoadJob job);
    // Drops every job waiting or running, without calling them back; waits for nothing.
    void Cancel();
    // No job waiting or running.
    bool Idle() const { return m_jobs.empty(); }

private:
    struct Item;
    struct Event;
    struct Worker;
    struct JobState {
        LoadJob job;
        LoadSummary summary;
    };

    void Post(Item item);
    void StartWorker(std::deque<Item> items);
    static void Run(const std::shared_ptr<Worker>& worker);
    void Take();
    void QueueDelivery();
    void Deliver();
    void Handle(Event& event);
    void Watch();

    std::unique_ptr<GuiThreadWakeup> m_wakeup;
    QTimer m_watch;
    std::shared_ptr<Worker> m_worker;
    std::deque<Event> m_ready;
    std::map<std::uint64_t, JobState> m_jobs;
    std::uint64_t m_nextJob = 1;
    bool m_deliveryQueued = false;
};
