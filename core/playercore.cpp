// Construction and the helpers that the track list, transport and track advance share.
#include "playercore.h"

#include "controlids.h"
#include "mediadevice.h"
#include "playerview.h"

PlayerCore::PlayerCore(PlayerView& view, MediaDevice& device)
    : m_view(view), m_device(device), m_random(std::random_device{}()) {}

PlayerCore::~PlayerCore() = default;

void PlayerCore::ShowStateTitle(CoreText prefix) {
    m_view.SetTitle(m_view.Text(prefix) + m_currentName);
}

void PlayerCore::ShowStateTitle(CoreText prefix, CoreText suffix) {
    m_view.SetTitle(m_view.Text(prefix) + m_currentName + m_view.Text(suffix));
}

void PlayerCore::ShowOpenedTrackStopped() {
    if (m_openedPath.isEmpty())
        return;
    // m_openedName goes with m_openedPath; m_currentName is not used here because it need not name
    // the same track.
    m_view.SetTitle(m_view.Text(CoreText::TitleLower) + m_openedName +
                    m_view.Text(CoreText::SuffixStop));
    SetPlayingControls(false);
}

void PlayerCore::SetPlayMode(int playMode) {
    // Stored before the view is told, so a PlayModeChanged that reads PlayMode() sees the new
    // value. There is no range check: with an unknown mode, OnTrackEnd starts no further track.
    m_playMode = playMode;
    m_view.PlayModeChanged();
}

void PlayerCore::SetPlayingControls(bool playing) {
    m_view.EnableControl(IDC_STOP, playing);
    m_view.EnableControl(IDC_PLAY, !playing);
    m_view.EnableControl(IDC_PAUSE, playing);
}
