// The transport commands: play the shown track, play, stop, pause.
#include "playercore.h"

#include "controlids.h"
#include "devicecommands.h"
#include "playerview.h"

void PlayerCore::PlayEntry(int index) {
    const CTrackEntry* entry = m_trackList.Find(index);
    if (entry == nullptr)
        return;
    m_currentIndex = index;
    m_currentName = entry->DisplayName();
    // A failed open has shown its message already; the commands below then fail by themselves.
    OpenTrack(entry->Path());
    m_paused = 0;
    EnableTransport(1);
    if (SendDeviceCommand(devicecmd::kCapability) != 0)
        return;
    if (SendDeviceCommand(devicecmd::kPlay) != 0)
        return;
    ShowStateTitle(CoreText::TitleUpper, CoreText::SuffixPlay);
    SetPlayingControls(true);
}

void PlayerCore::OnPlayShown() {
    // With a single track the selection does not matter.
    const int count = m_view.ComboGetCount();
    const int index = count == 1 ? 0 : m_view.ComboGetCurSel();
    if (m_trackList.Find(index) == nullptr)
        return;
    m_previousIndex = m_currentIndex;
    PlayEntry(index);
}

void PlayerCore::OnPlay() {
    if (m_paused) {
        // Resumes at the paused position.
        if (SendDeviceCommand(devicecmd::kPlay) != 0)
            return;
        ShowStateTitle(CoreText::TitleLower, CoreText::SuffixPlay);
        m_paused = 0;
        SetPlayingControls(true);
        return;
    }
    // A play still going on is ended by the close or open below. When the new play then does
    // not start, the bar shows the track stopped instead of "-PLAY" over a silent device; the
    // failure itself stays silent, as every failure of this command.
    const bool playEnded = m_view.IsControlEnabled(IDC_PAUSE);
    const auto showEndedPlayStopped = [this, playEnded] {
        if (playEnded)
            ShowOpenedTrackStopped();
    };
    const CTrackEntry* named = m_trackList.Find(m_currentIndex);
    if (named != nullptr && !named->HasPath(m_openedPath)) {
        // The track the title names could not be opened when it was started: play tries that
        // track again, and says so again if it still cannot be opened, rather than playing the
        // previous file under its name.
        if (!OpenTrack(named->Path()))
            return;
    } else {
        // Plays the last opened file from its start. A file that played to its end still holds
        // the alias, and the device refuses a second open under it: free the alias first.
        PlainSend(devicecmd::kClose);
        if (SendDeviceCommand(OpenCommand(m_openedPath)) != 0 ||
            SendDeviceCommand(devicecmd::kCapability) != 0) {
            showEndedPlayStopped();
            return;
        }
    }
    if (SendDeviceCommand(devicecmd::kPlay) != 0) {
        showEndedPlayStopped();
        return;
    }
    ShowStateTitle(CoreText::TitleLower, CoreText::SuffixPlay);
    SetPlayingControls(true);
}

void PlayerCore::OnStop() {
    PlainSend(devicecmd::kStop);
    if (PlainSend(devicecmd::kClose) != 0)
        return;
    ShowStateTitle(CoreText::TitleLower, CoreText::SuffixStop);
    SetPlayingControls(false);
}

void PlayerCore::OnPause() {
    // Stopping without closing keeps the file open at its position; play resumes there.
    if (SendDeviceCommand(devicecmd::kStop) != 0)
        return;
    ShowStateTitle(CoreText::TitleLower, CoreText::SuffixPause);
    SetPlayingControls(false);
    m_paused = 1;
}

void PlayerCore::ResumeEntry(int index, qint64 positionMs, bool paused) {
    const CTrackEntry* entry = m_trackList.Find(index);
    if (entry == nullptr)
        return;
    m_previousIndex = m_currentIndex;
    m_currentIndex = index;
    m_currentName = entry->DisplayName();
    m_view.ComboSetCurSel(index);
    // As PlayEntry, with the seek between the open and the play, so that the first sound heard
    // is the saved place's. A failed open has shown its message; the commands then fail.
    OpenTrack(entry->Path());
    m_paused = 0;
    EnableTransport(1);
    if (SendDeviceCommand(devicecmd::kCapability) != 0)
        return;
    // A seek the device refuses starts the track from its beginning.
    if (positionMs > 0)
        PlainSend(devicecmd::kSeekPrefix + std::to_string(positionMs));
    if (paused) {
        // What OnPause leaves: the file open at its place, play resumes there.
        ShowStateTitle(CoreText::TitleLower, CoreText::SuffixPause);
        SetPlayingControls(false);
        m_paused = 1;
        return;
    }
    if (SendDeviceCommand(devicecmd::kPlay) != 0)
        return;
    ShowStateTitle(CoreText::TitleUpper, CoreText::SuffixPlay);
    SetPlayingControls(true);
}
