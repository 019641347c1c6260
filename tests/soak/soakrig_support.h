#pragma once

#include "mpg123mediadevice.h"
#include "playerdialog.h"
#include "profile.h"
#include "soakchecks_support.h"
#include "soakdevicelog_support.h"
#include "soakmusic_support.h"

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <string>

// How long and from where a soak runs. "--seed S" and "--steps N" on the command line override
// the defaults.
struct SoakOptions {
    unsigned seed;
    int steps;

    static SoakOptions FromArguments(const QStringList& arguments, unsigned defaultSeed,
                                     int defaultSteps);
};

// The real bar on the real device, started from a folder of real tracks, driven by random
// steps as a user, the desktop and the disk would drive it: the transport commands through
// the bar's one command dispatch, drops, play-mode changes, files changed under the player
// (also the long track while it plays, so that the device fails part-way), time for tracks to
// end by themselves, and late notices. Every message box is recorded and
// closed as soon as it shows. After every step the checks run.
class SoakRig : public QObject {
public:
    explicit SoakRig(const SoakOptions& options);
    ~SoakRig() override;

    // Starts the bar, runs the steps up to the first that breaks an invariant, and ends with
    // the exit command.
    void Run();

    const SoakChecks& Checks() const { return m_checks; }
    // The seed, what the steps did, what the bar received and showed, and the memory used.
    std::string Summary() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Action {
        PlayShown,
        Play,
        Stop,
        Pause,
        Next,
        Previous,
        AnyCommand,
        Drop,
        PlayMode,
        PlayAfterDrop,
        ChangeFile,
        Wait,
        LateNotice,
        BreakPlaying,
    };

    Action Pick();
    void Perform(Action action);
    void PlayShown();
    void Drop();
    static const char* NameOf(Action action);

    const SoakOptions m_options;
    std::mt19937 m_random;
    QTemporaryDir m_dir;
    const QString m_startDirectory;
    SoakMusic m_music;
    Mpg123MediaDevice m_device;
    SoakDeviceLog m_log{m_device, [this](const QByteArray& path) {
                            m_seen.changesAtOpen[QFile::decodeName(path)] = m_music.Changes();
                        }};
    Profile m_profile;
    CPlayerDialog m_bar{m_log, m_profile};
    SoakSeen m_seen;
    SoakChecks m_checks;
    std::atomic<int> m_step{0};

    std::map<std::string, int> m_actions;
    std::map<int, int> m_notices; // by code
    int m_messageCount = 0;
    int m_playingChanges = 0; // file changes made to the file that was playing
    long m_startRssKb = 0;
};
