// The player's hot paths under Google Benchmark: appending tracks to a real bar (offscreen),
// scanning a folder of names, opening a file on the media device (SDL's dummy output unless
// SDL_AUDIODRIVER says otherwise), and decoding a minute of MP3. The files are made at start in
// a temporary folder with sox and lame.
#include "mediadevice.h"
#include "mp3decoder.h"
#include "mp3names.h"
#include "mpg123mediadevice.h"
#include "offscreenwidgets.h"
#include "playerdialog.h"
#include "profile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Appending sends no device command; any that came would be refused.
class NullDevice : public MediaDevice {
public:
    int SendString(std::string_view, std::string*, int, QObject*) override { return 263; }
};

struct Files {
    QTemporaryDir dir;
    QByteArray names10k; // a folder of 10,000 empty "*.mp3" files and a few others
    QByteArray minute;   // a 60 s 128 kbps tone
    QByteArray profile;
};

Files* g_files = nullptr;

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool MakeFiles(Files& files) {
    const QString names = files.dir.filePath(QStringLiteral("names"));
    if (!QDir().mkpath(names))
        return false;
    for (int n = 0; n < 10000; ++n) {
        QFile file(names + QStringLiteral("/Track %1 - Title.%2")
                               .arg(n, 5, 10, QLatin1Char('0'))
                               .arg(n % 3 == 0 ? QStringLiteral("MP3") : QStringLiteral("mp3")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    for (int n = 0; n < 100; ++n) {
        QFile other(names + QStringLiteral("/cover %1.jpg").arg(n));
        if (!other.open(QIODevice::WriteOnly))
            return false;
    }
    const QString wav = files.dir.filePath(QStringLiteral("minute.wav"));
    const QString mp3 = files.dir.filePath(QStringLiteral("minute.mp3"));
    if (!Run(QStringLiteral("sox"),
             {QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("-r"),
              QStringLiteral("44100"), QStringLiteral("-c"), QStringLiteral("2"),
              QStringLiteral("-b"), QStringLiteral("16"), wav, QStringLiteral("synth"),
              QStringLiteral("60"), QStringLiteral("sine"), QStringLiteral("440")}) ||
        !Run(QStringLiteral("lame"),
             {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, mp3}))
        return false;
    files.names10k = QFile::encodeName(names);
    files.minute = QFile::encodeName(mp3);
    files.profile = QFile::encodeName(files.dir.filePath(QStringLiteral("lumbra.ini")));
    return true;
}

// AddTrack on a fresh bar, as a startup folder or a drop appends: the list, the combo box and
// its selection.
void AppendTracks(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    NullDevice device;
    Profile profile(QFile::decodeName(g_files->profile));
    std::vector<QByteArray> names;
    std::vector<QByteArray> paths;
    for (int n = 0; n < count; ++n) {
        names.push_back("Track " + QByteArray::number(n) + " - Title.mp3");
        paths.push_back("/home/user/music/" + names.back());
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto bar = std::make_unique<CPlayerDialog>(device, profile);
        state.ResumeTiming();
        for (int n = 0; n < count; ++n)
            bar->AddTrack(names[static_cast<size_t>(n)], paths[static_cast<size_t>(n)]);
        benchmark::DoNotOptimize(bar->Tracks().Count());
        state.PauseTiming();
        bar.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AppendTracks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One listing of the 10,000-name folder, in name order, on a warm cache.
void ScanFolder(benchmark::State& state) {
    for (auto _ : state) {
        int found = 0;
        mp3names::VisitFolder(g_files->names10k,
                              [&found](QByteArrayView, QByteArrayView) { ++found; });
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(ScanFolder)->Unit(benchmark::kMillisecond);

// Open and close of the minute file under the player's alias, as every track start does.
void OpenOnDevice(benchmark::State& state) {
    Mpg123MediaDevice device;
    const std::string open =
        "open \"" + g_files->minute.toStdString() + "\" type MPEGVideo alias mp_dev";
    for (auto _ : state) {
        if (device.SendString(open, nullptr, 0, nullptr) != 0) {
            state.SkipWithError("the device refused the open");
            break;
        }
        device.SendString("close mp_dev", nullptr, 0, nullptr);
    }
}
BENCHMARK(OpenOnDevice)->Unit(benchmark::kMicrosecond);

// Decoding the whole minute to samples, in the blocks the device reads.
void DecodeMinute(benchmark::State& state) {
    std::vector<std::int16_t> block(4096 * 2);
    for (auto _ : state) {
        Mp3Decoder decoder;
        std::string error;
        if (decoder.Open(g_files->minute.toStdString(), &error) != 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::size_t frames = 0;
        for (;;) {
            const Mp3Decoder::ReadResult result = decoder.Read(block.data(), 4096);
            frames += result.frames;
            if (result.status != Mp3Decoder::ReadStatus::Data)
                break;
        }
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(DecodeMinute)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir configHome;
    PrepareOffscreenWidgets(configHome);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Files files;
    if (!files.dir.isValid() || !MakeFiles(files)) {
        std::fprintf(stderr, "cannot make the benchmark's files (needs sox and lame)\n");
        return 1;
    }
    g_files = &files;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
