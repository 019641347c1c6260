// Placeholder bodies; the playback logic replaces them.
#include "playercore.h"

#include "mediadevice.h"
#include "playerview.h"

PlayerCore::PlayerCore(PlayerView& view, MediaDevice& device)
    : m_view(view), m_device(device), m_random(std::random_device{}()) {}
PlayerCore::~PlayerCore() = default;
int PlayerCore::AddTrack(const QString&, const QString&) { return 1; }
void PlayerCore::RebuildTrackCombo() {}
void PlayerCore::EnableTransport(int) {}
int PlayerCore::PlainSend(const std::string& command) {
    return m_device.SendString(command, nullptr, 0, nullptr);
}
int PlayerCore::SendDeviceCommand(const std::string& command) {
    std::string reply;
    return m_device.SendString(command, &reply, 255, m_view.NotifyWindow());
}
bool PlayerCore::OpenTrack(const QString&) { return false; }
std::string PlayerCore::OpenCommand(const QString&) { return {}; }
void PlayerCore::PlayEntry(int) {}
void PlayerCore::OnPlayShown() {}
void PlayerCore::OnPlay() {}
void PlayerCore::OnStop() {}
void PlayerCore::OnPause() {}
int PlayerCore::OnMciNotify(int, int) { return 0; }
void PlayerCore::OnTrackEnd() {}
void PlayerCore::OnNextTrack() {}
void PlayerCore::OnPrevTrack() {}
int PlayerCore::RandomPick() { return -1; }
