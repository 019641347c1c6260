#include "audioidentity.h"
#include "commandline.h"
#include "mpg123mediadevice.h"
#include "openahead.h"
#include "playerapp.h"
#include "profile.h"
#include "pulseclientconfig.h"
#include "qtplatform.h"
#include "singleinstance.h"

#include <QtGlobal>

#include <csignal>
#include <cstdio>

#include <malloc.h>

#include <memory>

namespace {

// One malloc arena for every thread, unless MALLOC_ARENA_MAX says otherwise. The player's few
// threads allocate little, and rarely; an arena of each one's own keeps what it freed resident
// (some 0.3 MB while playing).
void ShareOneMallocArena() {
#ifdef M_ARENA_MAX
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 1);
#endif
}

// Blocks of 128 KiB and more in mappings of their own, unless MALLOC_MMAP_THRESHOLD_ says
// otherwise. glibc otherwise raises the threshold to the size of the first such block freed, and
// from then on the decode buffer of each top-up (a few hundred KB) and the file's read-ahead
// window come from the heap, whose top stays resident after they are freed (0.4 MB while
// playing). A top-up's buffer is then mapped and unmapped every two seconds or so.
void MapLargeBlocks() {
#ifdef M_MMAP_THRESHOLD
    if (qEnvironmentVariableIsEmpty("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace

int main(int argc, char** argv) {
    ShareOneMallocArena(); // before any thread starts
    MapLargeBlocks();
    // A reader of standard error that has gone, or a peer that left, is an error of that write,
    // not the end of the player.
    std::signal(SIGPIPE, SIG_IGN);
    QList<QByteArray> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(QByteArray(argv[i]));
    // Help and version need no display, so they are answered before Qt starts.
    const commandline::Request request = commandline::Parse(args);
    if (!request.runBar) {
        std::fputs(request.text.toLocal8Bit().constData(), request.exitCode == 0 ? stdout : stderr);
        return request.exitCode;
    }
    // Every line the player writes to standard error starts with its name, whatever part of it
    // or of Qt writes it (QT_MESSAGE_PATTERN, when set, is taken instead).
    qSetMessagePattern(QStringLiteral("lumbra: %{message}"));
    qtplatform::Choose();
    audioidentity::Announce();
    // Without it libpulse uses shared memory, as it would for any client.
    static_cast<void>(pulseclientconfig::UseWithoutSharedMemory());
    // One player per session: a later start hands its paths over and ends, before it opens a
    // device or reads the settings.
    SingleInstance instance;
    switch (instance.Claim(request.paths)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Failed:
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }
    // The settings file, read when first asked: here when the command line has a file to play
    // ahead, else by the bar. Either way once, and the bar is built on what was read.
    Profile profile(Profile::DefaultPath());
    // The device's worker connects to the audio server, and the command line's first file
    // starts playing, while Qt loads its platform plugin and fonts and the bar is built. The
    // bar's own open and play of that file take the play over.
    auto device = std::make_unique<Mpg123MediaDevice>();
    if (const QByteArray first = commandline::FirstFileTrack(request.paths);
        !first.isEmpty() && !openahead::StartupOpensATrackFirst(profile))
        device->OpenAhead(first.toStdString());
    CPlayerApp app(argc, argv);
    const int exitCode = app.Run(instance, *device, profile, request.paths);
    device.reset(); // with the application object still there, as the device's events need it
    return exitCode;
}
