#include "playerapp.h"

#include "appicons.h"
#include "controlids.h"
#include "deadleftovers.h"
#include "mediaremote.h"
#include "mpg123mediadevice.h"
#include "mpris.h"
#include "nowplayingfeed.h"
#include "playerdialog.h"
#include "profile.h"
#include "qttexts.h"
#include "sessionfile.h"
#include "singleinstance.h"
#include "terminationwatcher.h"
#include "texts.h"

CPlayerApp::CPlayerApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt gives it to the desktop as the tray item's title and the window class. The settings
    // file is named after the executable, and message boxes take the executable's name.
    setApplicationName(QString::fromUtf8(texts::kProgramName));
    setApplicationVersion(QStringLiteral(LUMBRA_VERSION));
    setDesktopFileName(QStringLiteral(LUMBRA_APP_ID));
    setWindowIcon(appicons::LoadIconGroup(appicons::kProgram));
    // The bar is a dialog; its modal run, not the last window closing, ends the program.
    setQuitOnLastWindowClosed(false);
    if (qttexts::LoadJapanese(m_qtTexts))
        installTranslator(&m_qtTexts);
}

CPlayerApp::~CPlayerApp() = default;

int CPlayerApp::Run(SingleInstance& instance, Mpg123MediaDevice& device, Profile& profile,
                    const QList<QByteArray>& paths) {
    // What players of this user that were killed left in the memory-backed runtime folder and
    // beside the settings file.
    deadleftovers::RemoveCoverFolders(qgetenv("XDG_RUNTIME_DIR"));
    deadleftovers::RemoveProfileTemporaries(profile.FilePath());
    // The session file is written the same way.
    deadleftovers::RemoveProfileTemporaries(sessionfile::DefaultPath());

    // The bar, which holds everything else.
    CPlayerDialog bar(device, profile);

    // A termination signal or the end of the session leaves through the exit command, so the
    // settings are saved as when the user exits.
    // Every running modal loop is ended too, so that an open dialog (add files, the
    // properties sheet) does not keep the program alive; a second request changes nothing.
    TerminationWatcher watcher;
    bool leaving = false;
    const auto leave = [&bar, &leaving] {
        if (leaving)
            return;
        leaving = true;
        bar.OnCommand(IDOK);
        QCoreApplication::exit(0);
    };
    connect(&watcher, &TerminationWatcher::TerminationRequested, &bar, leave);
    connect(&watcher, &TerminationWatcher::SessionEnding, &bar, leave);

    // Media keys and the desktop's media widgets; without a session bus the bar runs alone.
    MediaRemote remote(bar);
    MprisService mpris(remote);
    connect(&mpris, &MprisService::QuitRequested, &bar, leave);
    // The tray icon's tooltip, the notification of a new track and no suspend while one plays.
    // Suspending is released when this ends, after the exit command has stopped the device.
    NowPlayingFeed nowPlaying(bar, remote, mpris.Tags(), QDBusConnection::sessionBus(),
                              [] { return QDBusConnection::systemBus(); });

    // Window creation and initialisation come before the bar is shown, then the modal run;
    // its result (1 after the exit command) is not looked at.
    bar.OnCreate();
    bar.InitializeBar();
    // An exit command during the initialisation (a signal while its message box was open)
    // has already ended the bar.
    if (bar.result() != IDOK) {
        TakeOpenRequests(instance, remote, paths);
        instance.StartAccepting();
        mpris.Register();
        if (bar.result() != IDOK)
            bar.exec();
    }
    instance.StopAccepting();
    return 0;
}

void CPlayerApp::TakeOpenRequests(SingleInstance& instance, MediaRemote& remote,
                                  const QList<QByteArray>& commandLine) {
    remote.Open(commandLine);
    // The bar comes to the front, also for a later start without paths, before a file message
    // can open over it.
    connect(&instance, &SingleInstance::PathsArrived, &remote,
            [&remote](const QList<QByteArray>& handed) {
                remote.Raise();
                remote.Open(handed);
            });
}
