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

class GuiThreadWakeup;

// One track found by the loader: its path as the file system's bytes and its name, the text
// after the path's last "/".
struct LoadedTrack {
    QByteArray path;
    qsizetype nameStart = 0;

    QByteArrayView Name() const { return QByteArrayView(path).sliced(nameStart); }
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
    std::function<void(const QList<LoadedTrack>&)> onTracks;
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
