// Folder loading against listing: creates folders of 10,000 and 100,000 empty MP3 files, times
// LoadFolder on a real bar (offscreen), until the last track is in the list, and `find DIR -name
// '*.mp3'` on the same folder, and prints the figures and their ratios. Each figure is the median
// of several runs on a warm cache; every LoadFolder run gets a fresh bar, so that the list starts
// empty.
#include "benchtree.h"
#include "mediadevice.h"
#include "mp3names.h"
#include "playerdialog.h"
#include "profile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Loading a folder sends no device command; any that came would be refused.
class NullDevice : public MediaDevice {
public:
    int SendString(std::string_view, std::string*, int, QObject*) override { return 263; }
};

bool MakeFolder(const QString& folder, int count) {
    // Names in no particular order, mixed case, as a real collection has them.
    return benchtree::MakeFiles(folder, count, [count](int i) {
        const int n = static_cast<int>((static_cast<long long>(i) * 7919) % count);
        return QStringLiteral("Track %1 - Title.%2")
            .arg(n, 6, 10, QLatin1Char('0'))
            .arg(n % 3 == 0 ? QStringLiteral("MP3") : QStringLiteral("mp3"));
    });
}

void RunFind(const QString& folder) {
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {folder, QStringLiteral("-name"), QStringLiteral("*.mp3")});
    find.waitForFinished(-1);
}

struct Figures {
    double find = 0;
    double scan = 0;
    double load = 0;
    int tracks = 0;
};

Figures Measure(const QString& folder, int runs, const QString& profilePath) {
    Figures figures;
    NullDevice device;
    Profile profile(profilePath);
    const QString home = QDir::currentPath();
    RunFind(folder); // warm the cache
    figures.find = benchtree::MedianMs(runs, [&] { RunFind(folder); });
    figures.scan = benchtree::MedianMs(runs, [&] {
        int found = 0;
        mp3names::VisitFolder(QFile::encodeName(folder),
                              [&found](QByteArrayView, QByteArrayView) { ++found; });
    });
    std::unique_ptr<CPlayerDialog> bar;
    figures.load = benchtree::MedianMs(
        runs, [&] { bar = std::make_unique<CPlayerDialog>(device, profile); },
        [&] {
            // The load runs on the loader's thread; the tracks reach the bar from the event loop.
            bar->LoadFolder(QFile::encodeName(folder));
            while (bar->TracksLoading())
                QCoreApplication::processEvents(
                    QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        });
    figures.tracks = bar->Tracks().Count();
    QDir::setCurrent(home);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QApplication app(argc, argv);

    QTemporaryDir work;
    const QString profilePath = work.filePath(QStringLiteral("lumbra.ini"));
    const QString small = work.filePath(QStringLiteral("10k"));
    const QString large = work.filePath(QStringLiteral("100k"));
    if (!MakeFolder(small, 10000) || !MakeFolder(large, 100000)) {
        std::fprintf(stderr, "cannot create the folders in %s\n", qPrintable(work.path()));
        return 1;
    }

    const Figures s = Measure(small, 7, profilePath);
    const Figures l = Measure(large, 3, profilePath);
    std::printf("%-8s %10s %12s %14s %8s\n", "names", "find ms", "scan ms", "LoadFolder ms",
                "tracks");
    std::printf("%-8s %10.1f %12.1f %14.1f %8d\n", "10000", s.find, s.scan, s.load, s.tracks);
    std::printf("%-8s %10.1f %12.1f %14.1f %8d\n", "100000", l.find, l.scan, l.load, l.tracks);
    std::printf("LoadFolder / find, 10000:   %.2f (limit 2)\n", s.load / s.find);
    std::printf("LoadFolder / find, 100000:  %.2f\n", l.load / l.find);
    std::printf("LoadFolder 100000 / 10000:  %.2f (limit about 10)\n", l.load / s.load);
    std::printf("find 100000 / 10000:        %.2f (the listing's own growth)\n", l.find / s.find);
    return 0;
}
