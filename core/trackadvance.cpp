// What follows the end of a track, and the next and previous commands, by the play mode.
#include "playercore.h"

#include "devicecommands.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "playerview.h"
#include "playmode.h"

int PlayerCore::OnMciNotify(int code, int /*deviceId*/, int error) {
    // Superseded and aborted plays (pause, stop, a new open) were ended by the player itself.
    if (code == mcinotify::kSuccessful)
        OnTrackEnd();
    else if (code == mcinotify::kFailure)
        OnPlayFailed(error);
    return 0;
}

void PlayerCore::OnPlayFailed(int error) {
    // Nothing sounds any more: the bar shows the stopped state, as after the stop command, and
    // never a play in silence. A lost audio output is no fault of the file; the device has
    // logged why, and the next play opens a new output.
    OnStop();
    if (error != mcierror::kHardware)
        ShowCannotRead(m_openedPath);
}

void PlayerCore::OnTrackEnd() {
    m_previousIndex = m_currentIndex;
    switch (m_playMode) {
    case PlayOnce:
        // The ended file stays open under the alias; the play command frees it.
        ShowStateTitle(CoreText::TitleUpper, CoreText::SuffixEnd);
        SetPlayingControls(false);
        break;
    case RepeatOne:
        // No second capability query and no EnableTransport: the same file, again. When it
        // cannot be opened or played any more, the controls say so.
        if (OpenTrack(m_openedPath) && SendDeviceCommand(devicecmd::kPlay) == 0) {
            ShowStateTitle(CoreText::TitleUpper, CoreText::SuffixPlay);
            SetPlayingControls(true);
        } else {
            SetPlayingControls(false);
        }
        break;
    case InOrder: {
        // After the last entry, the first.
        const int last = m_view.ComboGetCount() - 1;
        int index = m_currentIndex + 1;
        if (index > last)
            index = 0;
        if (m_trackList.Find(index) != nullptr)
            PlayEntry(index);
        break;
    }
    case Random: {
        const int index = RandomPick();
        if (m_trackList.Find(index) != nullptr)
            PlayEntry(index);
        break;
    }
    default:
        break;
    }
}

void PlayerCore::OnNextTrack() {
    m_previousIndex = m_currentIndex;
    int index = -1;
    if (m_playMode == InOrder)
        index = m_currentIndex + 1; // no wrap to the first entry
    else if (m_playMode == Random)
        index = RandomPick();
    if (m_trackList.Find(index) != nullptr)
        PlayEntry(index);
}

void PlayerCore::OnPrevTrack() {
    const int saved = m_previousIndex;
    m_previousIndex = m_currentIndex;
    int index = -1;
    if (m_playMode == InOrder)
        index = m_currentIndex - 1; // no wrap to the last entry
    else if (m_playMode == Random)
        index = saved; // back to the track that was current before this one
    if (m_trackList.Find(index) != nullptr)
        PlayEntry(index);
}

int PlayerCore::RandomPick() {
    const int count = m_trackList.Count();
    if (count == 0)
        return -1;
    std::uniform_int_distribution<int> pick(0, count - 1);
    return pick(m_random);
}
