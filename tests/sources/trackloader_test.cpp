// The loader of paths from outside on real folders and on a file system that stops answering:
// tracks in the order of the paths across batches, jobs one after another, a path that does not
// answer skipped after about 2 s without holding up what follows, its late answer dropped.
#include "stallingfs_support.h"
#include "trackloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the event loop until done() holds, at most for limit; returns done().
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || Clock::now() >= deadline)
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

// What one job handed back.
struct Received {
    QList<QByteArray> paths;
    QList<QByteArray> names;
    int batches = 0;
    int finished = 0;
    int tracksWhenFinished = -1;
    LoadSummary summary;
};

LoadJob JobInto(Received& received, QList<QByteArray> paths) {
    LoadJob job;
    job.paths = std::move(paths);
    job.onTracks = [&received](const LoadedTracks& tracks) {
        EXPECT_EQ(received.finished, 0) << "tracks after the end of their job";
        ++received.batches;
        for (const LoadedTrack& track : tracks) {
            received.paths.push_back(track.Path());
            received.names.push_back(track.Name().toByteArray());
        }
    };
    job.onFinished = [&received](const LoadSummary& summary) {
        ++received.finished;
        received.tracksWhenFinished = static_cast<int>(received.paths.size());
        received.summary = summary;
    };
    return job;
}

class Loader : public testing::Test {
protected:
    QByteArray Touch(const QString& relative) {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return QFile::encodeName(path);
    }
    QByteArray Path(const QString& relative) const {
        return QFile::encodeName(m_dir.filePath(relative));
    }
    // A folder of count tracks; their paths in name order.
    QList<QByteArray> MakeFolder(const QString& folder, int count) {
        QList<QByteArray> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(
                Touch(folder + QStringLiteral("/t%1.mp3").arg(i, 5, 10, QLatin1Char('0'))));
        return paths;
    }

    QTemporaryDir m_dir;
};

TEST_F(Loader, HandsTheTracksOverInTheOrderOfThePathsAcrossBatches) {
    const QList<QByteArray> big = MakeFolder(QStringLiteral("big"), 3000);
    const QByteArray single = Touch(QStringLiteral("single.mp3"));
    const QList<QByteArray> small = MakeFolder(QStringLiteral("small"), 3);
    Touch(QStringLiteral("notes.txt"));
    TrackLoader loader;
    Received received;
    loader.Start(JobInto(received, {Path(QStringLiteral("small")), Path(QStringLiteral("big")),
                                    Path(QStringLiteral("gone.mp3")),
                                    Path(QStringLiteral("notes.txt")), single}));
    EXPECT_FALSE(loader.Idle());
    ASSERT_TRUE(RunUntil([&] { return received.finished > 0; }, 30s));

    EXPECT_EQ(received.paths, small + big + QList<QByteArray>{single});
    EXPECT_EQ(received.names.front(), "t00000.mp3");
    EXPECT_EQ(received.names.back(), "single.mp3");
    EXPECT_GT(received.batches, 1);
    EXPECT_EQ(received.finished, 1);
    EXPECT_EQ(received.tracksWhenFinished, 3004);
    EXPECT_EQ(received.summary.added, 3004);
    EXPECT_TRUE(received.summary.lines.isEmpty());
    EXPECT_EQ(received.summary.notTaken, (QList<QByteArray>{Path(QStringLiteral("gone.mp3")),
                                                            Path(QStringLiteral("notes.txt"))}));
    EXPECT_TRUE(loader.Idle());
}

// A job started while another runs waits for it; a job without paths still finishes, in its
// turn; relative paths are taken from the current directory when the job starts.
// A batch shares the names of a folder's listing and copies the others; either way each track
// reads back whole after the caller's copies have changed, and a kept name's storage holds it.
TEST(LoadedTracksTest, HoldsTheListingsItSharesAndCopiesTheRest) {
    LoadedTracks tracks;
    {
        QByteArray listing("b.mp3\0a.mp3\0", 12);
        QByteArray path = "/m/b.mp3";
        tracks.Add(QByteArrayView(listing.constData(), 5), path, &listing);
        path = "/m/a.mp3";
        tracks.Add(QByteArrayView(listing.constData() + 6, 5), path, &listing);
        path = "/n/single.mp3";
        tracks.Add(QByteArrayView(path).sliced(3), path, nullptr);
        path = "/m/other.mp3";
        tracks.Add(QByteArrayView(path).sliced(3), path, nullptr);
        listing.fill('x');
        path.fill('y');
    }
    const char* const paths[] = {"/m/b.mp3", "/m/a.mp3", "/n/single.mp3", "/m/other.mp3"};
    ASSERT_EQ(tracks.size(), 4);
    int i = 0;
    for (const LoadedTrack& track : tracks) {
        const QByteArray path(paths[i++]);
        EXPECT_EQ(track.Path(), path);
        EXPECT_EQ(track.folder, path.first(3));
        EXPECT_EQ(track.Name(), path.sliced(3));
        const QByteArray& storage = *track.storage;
        ASSERT_GE(track.name.data(), storage.constData());
        ASSERT_LT(track.name.data() + track.name.size(), storage.constData() + storage.size());
        EXPECT_EQ(track.name.data()[track.name.size()], '\0');
    }
}

TEST_F(Loader, RunsJobsOneAfterAnotherInTheOrderStarted) {
    const QList<QByteArray> big = MakeFolder(QStringLiteral("big"), 2000);
    const QByteArray other = Touch(QStringLiteral("other/o.mp3"));
    const QString home = QDir::currentPath();
    QDir::setCurrent(m_dir.filePath(QStringLiteral("other")));
    TrackLoader loader;
    Received first, empty, second;
    std::vector<char> order;
    LoadJob job = JobInto(first, {Path(QStringLiteral("big"))});
    job.onFinished = [&, inner = job.onFinished](const LoadSummary& summary) {
        inner(summary);
        order.push_back('1');
        EXPECT_TRUE(second.paths.isEmpty());
    };
    loader.Start(std::move(job));
    LoadJob none = JobInto(empty, {});
    none.onFinished = [&](const LoadSummary&) { order.push_back('0'); };
    loader.Start(std::move(none));
    LoadJob relative = JobInto(second, {"o.mp3"});
    relative.onFinished = [&](const LoadSummary&) { order.push_back('2'); };
    loader.Start(std::move(relative));
    QDir::setCurrent(home);

    ASSERT_TRUE(RunUntil([&] { return order.size() == 3; }, 30s));
    EXPECT_EQ(order, (std::vector<char>{'1', '0', '2'}));
    EXPECT_EQ(first.paths, big);
    EXPECT_EQ(second.paths, QList<QByteArray>{other});
}

// The first job's thread ends before the GUI thread has taken what it found; the second job's
// new thread must not make that get lost.
TEST_F(Loader, KeepsWhatAThreadThatHasEndedFoundWhenTheNextJobStarts) {
    const QByteArray a = Touch(QStringLiteral("a.mp3"));
    const QByteArray b = Touch(QStringLiteral("b.mp3"));
    TrackLoader loader;
    Received first, second;
    loader.Start(JobInto(first, {a}));
    std::this_thread::sleep_for(300ms); // no event loop: the thread finishes and ends
    loader.Start(JobInto(second, {b}));
    ASSERT_TRUE(RunUntil([&] { return second.finished > 0; }, 20s));
    EXPECT_EQ(first.paths, QList<QByteArray>{a});
    EXPECT_EQ(first.finished, 1);
    EXPECT_EQ(second.paths, QList<QByteArray>{b});
}

TEST_F(Loader, ACancelledJobCallsNothingBackAndTheNextRuns) {
    const QList<QByteArray> big = MakeFolder(QStringLiteral("big"), 2000);
    const QByteArray b = Touch(QStringLiteral("b.mp3"));
    TrackLoader loader;
    Received cancelled, next;
    loader.Start(JobInto(cancelled, {Path(QStringLiteral("big"))}));
    loader.Cancel();
    EXPECT_TRUE(loader.Idle());
    loader.Start(JobInto(next, {b}));
    ASSERT_TRUE(RunUntil([&] { return next.finished > 0; }, 20s));
    RunUntil([] { return false; }, 100ms);
    EXPECT_TRUE(cancelled.paths.isEmpty());
    EXPECT_EQ(cancelled.finished, 0);
    EXPECT_EQ(next.paths, QList<QByteArray>{b});
}

// The FUSE file system of the tests, on which the lookups of one name never answer until
// released.
class StalledLoader : public Loader {
protected:
    void SetUp() override {
        if (!m_fs.Mounted())
            GTEST_SKIP() << "no FUSE file system of the test's own: " << m_fs.Failure();
        const QString source = QFile::decodeName(Touch(QStringLiteral("source.mp3")));
        m_asleep = QByteArray::fromStdString(m_fs.AddCopy("asleep.mp3", source.toStdString()));
        m_fs.StallLookups("asleep.mp3");
    }
    void TearDown() override { m_fs.Release(); }

    StallingFs m_fs;
    QByteArray m_asleep;
};

TEST_F(StalledLoader, SkipsAPathThatDoesNotAnswerAndGoesOnWithTheRest) {
    const QByteArray a = Touch(QStringLiteral("a.mp3"));
    const QByteArray b = Touch(QStringLiteral("b.mp3"));
    const QByteArray c = Touch(QStringLiteral("c.mp3"));
    TrackLoader loader;
    Received first, second;
    const auto start = Clock::now();
    loader.Start(JobInto(first, {a, m_asleep, b}));
    loader.Start(JobInto(second, {c}));

    ASSERT_TRUE(RunUntil([&] { return second.finished > 0; }, 20s));
    const auto waited = Clock::now() - start;
    EXPECT_EQ(first.paths, (QList<QByteArray>{a, b}));
    EXPECT_EQ(second.paths, QList<QByteArray>{c});
    EXPECT_EQ(first.finished, 1);
    EXPECT_EQ(first.summary.added, 2);
    ASSERT_EQ(first.summary.lines.size(), 1);
    EXPECT_EQ(first.summary.lines.front(), m_asleep + " skipped: no answer within 2 s");
    // About 2 s: not before, and within a generous bound on a loaded machine.
    EXPECT_GE(waited, 1900ms);
    EXPECT_LT(waited, 10s);
    EXPECT_EQ(m_fs.HeldLookups("asleep.mp3"), 1); // the lookup was still stuck all along

    // The answer that comes late is dropped: the file would have been a track.
    m_fs.Release();
    ASSERT_TRUE(RunUntil([&] { return m_fs.HeldLookups("asleep.mp3") == 0; }, 5s));
    Received third;
    loader.Start(JobInto(third, {m_asleep}));
    ASSERT_TRUE(RunUntil([&] { return third.finished > 0; }, 20s));
    EXPECT_EQ(third.paths, QList<QByteArray>{m_asleep}); // it answers now
    RunUntil([] { return false; }, 300ms);
    EXPECT_EQ(first.paths, (QList<QByteArray>{a, b}));
    EXPECT_EQ(second.paths, QList<QByteArray>{c});
}

// The loader's end waits for nothing, also with a lookup stuck in the kernel.
TEST_F(StalledLoader, EndsAtOnceWithALookupStuck) {
    Received received;
    auto loader = std::make_unique<TrackLoader>();
    loader->Start(JobInto(received, {m_asleep, Touch(QStringLiteral("a.mp3"))}));
    ASSERT_TRUE(RunUntil([&] { return m_fs.HeldLookups("asleep.mp3") == 1; }, 5s));
    loader.reset();
    RunUntil([] { return false; }, 100ms);
    EXPECT_TRUE(received.paths.isEmpty());
    EXPECT_EQ(received.finished, 0);
}

} // namespace
