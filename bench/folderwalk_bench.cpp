// A library tree walked with its subfolders, against listing it with find: creates 100 artist
// folders of 100 album folders of 10 empty MP3 files each (10,100 folders, 100,000 tracks), and
// times `find DIR -name '*.mp3' | sort`, the walk alone (folderwalk::Walk) and a whole job of
// the loader (the folder given, every track handed to the GUI thread's event loop) on the same
// tree, in the same run. Each figure is the median of several runs on a warm cache.
#include "benchtree.h"
#include "folderwalk.h"
#include "trackloader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

bool MakeTree(const QString& root, int artists, int albums, int tracks) {
    const auto name = [](int t) {
        return QStringLiteral("%1 Title.%2")
            .arg(t + 1, 2, 10, QLatin1Char('0'))
            .arg(t % 3 == 0 ? QStringLiteral("MP3") : QStringLiteral("mp3"));
    };
    for (int a = 0; a < artists; ++a) {
        for (int b = 0; b < albums; ++b) {
            const QString album =
                root + QStringLiteral("/Artist %1/Album %2").arg(a, 3, 10, QLatin1Char('0')).arg(b);
            if (!benchtree::MakeFiles(album, tracks, name))
                return false;
        }
    }
    return true;
}

} // namespace

using benchtree::MedianMs;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString root = work.filePath(QStringLiteral("library"));
    if (!MakeTree(root, 100, 100, 10)) {
        std::fprintf(stderr, "cannot create the tree in %s\n", qPrintable(work.path()));
        return 1;
    }
    const QByteArray folder = QFile::encodeName(root);
    constexpr int kRuns = 5;

    benchtree::RunFindSort(root); // warm the cache
    const double find = MedianMs(kRuns, [&] { benchtree::RunFindSort(root); });
    int walked = 0;
    const double walk = MedianMs(kRuns, [&] {
        walked = 0;
        folderwalk::Walk(folder, folderwalk::Depth::Recursive,
                         [&walked](QByteArrayView, QByteArrayView) { ++walked; });
    });
    int loaded = 0;
    const double load = MedianMs(kRuns, [&] {
        TrackLoader loader;
        QEventLoop loop;
        std::vector<LoadedTracks> kept; // what the bar would append
        LoadJob job;
        job.paths = {folder};
        job.options.folders = folderwalk::Depth::Recursive;
        job.onTracks = [&kept](const LoadedTracks& tracks) { kept.push_back(tracks); };
        job.onFinished = [&](const LoadSummary&) { loop.quit(); };
        loader.Start(std::move(job));
        loop.exec();
        loaded = 0;
        for (const LoadedTracks& tracks : kept)
            loaded += static_cast<int>(tracks.size());
    });

    std::printf("tree: 10,100 folders, %d tracks (walked), %d (loaded)\n", walked, loaded);
    constexpr int kLabels = 34;
    benchtree::PrintFind(kLabels, find);
    benchtree::PrintAgainstFind(kLabels, "folderwalk::Walk", walk, find);
    benchtree::PrintAgainstFind(kLabels, "TrackLoader job, tracks handed over", load, find);
    return 0;
}
