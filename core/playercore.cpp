// Construction and the helpers that the track list, transport and track advance share.
#include "playercore.h"

#include "controlids.h"
#include "mediadevice.h"
#include "playerview.h"

PlayerCore::PlayerCore(PlayerView& view, MediaDevice& device)
    : m_view(view), m_device(device), m_random(std::random_device{}()) {}

PlayerCore::~PlayerCore() = default;

void PlayerCore::ShowStateTitle(const char* prefix, const char* suffix) {
    m_view.SetTitle(QString::fromUtf8(prefix) + m_currentName + QString::fromUtf8(suffix));
}

void PlayerCore::SetPlayingControls(bool playing) {
    m_view.EnableControl(IDC_STOP, playing);
    m_view.EnableControl(IDC_PLAY, !playing);
    m_view.EnableControl(IDC_PAUSE, playing);
}
