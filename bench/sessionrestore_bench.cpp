// A list of 100,000 tracks kept across runs: creates 100 folders of 1,000 empty MP3 files, a
// session file listing all of them, and times, in the same run and on a warm cache,
// `find DIR -name '*.mp3' | sort` on the tree, the session file's read and parse
// (sessionfile::Load), the exit's write of it (Format, then the atomic replace), and a whole
// start-up of a real bar (offscreen) with Resume mode 1: InitializeBar until the loader has
// handed over every track and the saved current track is shown. Each figure is the median of
// several runs; every start-up gets a fresh bar.
#include "benchtree.h"
#include "mediadevice.h"
#include "playerdialog.h"
#include "profile.h"
#include "sessionfile.h"
#include "settingkeys.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// A restore of a stopped track sends no command but the probe; every command is refused.
class NullDevice : public MediaDevice {
public:
    int SendString(std::string_view, std::string*, int, QObject*) override { return 263; }
};

// The tracks' paths, in the order the session lists them (the folders' own order: by name).
bool MakeTree(const QString& root, int folders, int tracks, QList<QByteArray>& paths) {
    for (int f = 0; f < folders; ++f) {
        const QString folder =
            root + QStringLiteral("/Artist %1 - Album").arg(f, 3, 10, QLatin1Char('0'));
        const auto name = [](int t) {
            return QStringLiteral("%1 Title of the track.mp3").arg(t, 4, 10, QLatin1Char('0'));
        };
        if (!benchtree::MakeFiles(folder, tracks, name, &paths))
            return false;
    }
    return true;
}

} // namespace

using benchtree::MedianMs;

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

    benchtree::RunFindSort(root); // warm the cache
    const double find = MedianMs(kRuns, [&] { benchtree::RunFindSort(root); });
    int parsed = 0;
    const double load = MedianMs(
        kRuns, [&] { parsed = static_cast<int>(sessionfile::Load(sessionPath)->paths.size()); });
    const double save = MedianMs(
        kRuns, [&] { sessionfile::Save(sessionPath, sessionfile::Format(session), reason); });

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
    constexpr int kLabels = 44;
    benchtree::PrintFind(kLabels, find);
    benchtree::PrintAgainstFind(kLabels, "sessionfile::Load (read and parse)", load, find);
    benchtree::PrintAgainstFind(kLabels, "the exit's write (Format, atomic replace)", save, find);
    benchtree::PrintAgainstFind(kLabels, "start-up with Resume mode 1, list restored", start, find);
    return 0;
}
