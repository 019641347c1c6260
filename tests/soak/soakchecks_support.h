#pragma once

#include <QString>

#include <map>
#include <string>
#include <vector>

class CPlayerDialog;
class Mpg123MediaDevice;
class SoakDeviceLog;
class SoakMusic;

// The enabled state of stop, play, pause, the combo box and play-shown, as '1' and '0'.
std::string SoakButtons(const CPlayerDialog& bar);

// A message box the bar showed during a step.
struct SoakMessage {
    QString caption;
    QString text;
};

// What the soak saw besides the bar's own state.
struct SoakSeen {
    // SoakDeviceLog::PlaysStarted() when the last failure notice arrived: equal to it now when
    // no play has started since.
    int playsAtLastFailure = -1;
    // SoakMusic::Changes() when the bar last opened each path. A message names the file of its
    // own open, which a later open of another file does not make newer: a play's failure may
    // arrive after the next open.
    std::map<QString, int> changesAtOpen;
    int playsAtLastUnfollowedEnd = -1; // an end of track under a mode that chooses nothing
    std::vector<SoakMessage> messages; // shown during the current step
};

// The invariants the bar keeps after every step, checked on the real widgets and the real
// device: the enabling table, the title forms and what they say of the device, the index
// ranges, the combo box mirroring the list, and which files may be refused. The device plays
// while its last play goes on (DeviceTestAccess::IsPlaying): the tail that still sounds after
// an end notice, or after a stop, is no longer the play.
//
// Two states that break the plain invariants are what the bar is meant to do, and are checked
// exactly: after a refused open the title keeps the previous track's text (and may read "-PLAY"
// over a closed device) with the buttons at ready, play off after a drop; and under a play mode
// that only a hand-edited profile gives, a track that ends keeps its "-PLAY" title. Every other
// broken invariant fails the run.
class SoakChecks {
public:
    SoakChecks(CPlayerDialog& bar, Mpg123MediaDevice& device, const SoakDeviceLog& log,
               const SoakMusic& music, const SoakSeen& seen);

    // Checks everything after one step. A "-PLAY" title over a device that has just stopped
    // by itself gets the events that carry its notice before it counts as broken.
    void AfterStep(int step, const char* stepName);
    // A check of one step's own outcome, made by the step itself.
    void Expect(bool holds, const char* invariant, const std::string& detail = {});

    const std::vector<std::string>& Failures() const { return m_failures; }
    int Checked() const { return m_checked; }

private:
    void Fail(const char* invariant, const std::string& detail = {});
    void CheckTransportAndTitle();
    void CheckIndexesAndCombo();
    void CheckMessages();
    bool DevicePlaying();
    // Whether a failure notice arrived after the last play the device accepted.
    bool FailedSincePlay() const;
    // Whether the last play ended under a play mode that chooses nothing to follow: then
    // nothing changes, and the title keeps its "-PLAY".
    bool EndedUnfollowed() const;
    std::string State() const;

    CPlayerDialog& m_bar;
    Mpg123MediaDevice& m_device;
    const SoakDeviceLog& m_log;
    const SoakMusic& m_music;
    const SoakSeen& m_seen;
    int m_step = 0;
    const char* m_stepName = "";
    bool m_devicePlaying = false; // read by AfterStep before the checks
    int m_mirrored = 0;           // combo items already compared with the list
    int m_checked = 0;
    std::vector<std::string> m_failures;
};
