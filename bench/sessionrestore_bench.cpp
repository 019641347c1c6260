// A list of 100,000 tracks kept across runs: creates 100 folders of 1,000 empty MP3 files, a
// session file listing all of them, and times, in the same run and on a warm cache,
// `find DIR -name '*.mp3' | sort` on the tree, the session file's read and parse
// (sessionfile::Load), the exit's write of it (Format, then the atomic replace), and a whole
// start-up of a real bar (offscreen) with Resume mode 1: InitializeBar until the loader has
// handed over every track and the saved current track is shown. Each figure is the median of
// several runs; every start-up gets a fresh bar.
#include "mediadevice.h"
#include "playerdialog.h"
#include "profile.h"
#include "sessionfile.h"
#include "settingkeys.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A restore of a stopped track sends no command but the probe; every command is refused.
class NullDevice : public MediaDevice {
public:
    int SendString(std::string_view, std::string*, int, QObject*) override { return 263; }
};

double MedianMs(int runs, const std::function<void()>& setUp, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setUp();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The tracks' paths, in the order the session lists them (the folders' own order: by name).
bool MakeTree(const QString& root, int folders, int tracks, QList<QByteArray>& paths) {
    for (int f = 0; f < folders; ++f) {
        const QString folder =
            root + QStringLiteral("/Artist %1 - Album").arg(f, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder))
            return false;
        for (int t = 0; t < tracks; ++t) {
            const QString path =
                folder +
                QStringLiteral("/%1 Title of the track.mp3").arg(t, 4, 10, QLatin1Char('0'));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            paths.append(QFile::encodeName(path));
        }
    }
    return true;
}

void RunFindSort(const QString& root) {
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("find \"$1\" -name '*.mp3' | sort"),
                 QStringLiteral("bash"), root});
    shell.waitForFinished(-1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_STATE_HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    QTemporaryDir work;
    const QString root = work.filePath(QStringLiteral("library"));
    sessionfile::Session session;
    if (!MakeTree(root, 100, 1000, session.paths)) {
        std::fprintf(stderr, "cannot create the tree in %s\n", qPrintable(work.path()));
        return 1;
    }
    session.current = 50000;
    const QByteArray bytes = sessionfile::Format(session);
    const QString sessionPath = sessionfile::DefaultPath();
    QString reason;
    if (!sessionfile::Save(sessionPath, bytes, reason)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(sessionPath), qPrintable(reason));
        return 1;
    }
    constexpr int kRuns = 5;

    RunFindSort(root); // warm the cache
    const double find = MedianMs(
        kRuns, [] {}, [&] { RunFindSort(root); });
    int parsed = 0;
    const double load = MedianMs(
        kRuns, [] {},
        [&] { parsed = static_cast<int>(sessionfile::Load(sessionPath)->paths.size()); });
    const double save = MedianMs(
        kRuns, [] {},
        [&] { sessionfile::Save(sessionPath, sessionfile::Format(session), reason); });

    NullDevice device;
    Profile profile(home.filePath(QStringLiteral("lumbra.ini")));
    profile.WriteInt(QString(SettingKeys::kMainSection), QString(SettingKeys::kResumeMode), 1);
    std::unique_ptr<CPlayerDialog> bar;
    int restored = 0;
    int shown = -1;
    const double start = MedianMs(
        kRuns, [&] { bar = std::make_unique<CPlayerDialog>(device, profile); },
        [&] {
            bar->InitializeBar();
            while (bar->TracksLoading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            restored = bar->Tracks().Count();
            shown = bar->View().ComboGetCurSel();
        });

    std::printf("session: %d tracks in 100 folders, %lld bytes; restored %d, shown %d\n", parsed,
                static_cast<long long>(bytes.size()), restored, shown);
    std::printf("%-44s %10.1f ms\n", "find DIR -name '*.mp3' | sort", find);
    std::printf("%-44s %10.1f ms   %.2fx find\n", "sessionfile::Load (read and parse)", load,
                load / find);
    std::printf("%-44s %10.1f ms   %.2fx find\n", "the exit's write (Format, atomic replace)", save,
                save / find);
    std::printf("%-44s %10.1f ms   %.2fx find\n", "start-up with Resume mode 1, list restored",
                start, start / find);
    return 0;
}
