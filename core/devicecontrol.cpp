// Sending commands to the media device and opening a track under the alias "mp_dev".
#include "playercore.h"

#include "devicecommands.h"
#include "mcierror.h"
#include "mediadevice.h"
#include "playerview.h"

#include <QFile>

int PlayerCore::PlainSend(const std::string& command) {
    return m_device.SendString(command, nullptr, 0, nullptr);
}

int PlayerCore::SendDeviceCommand(const std::string& command) {
    // The reply is only ever asked for; no caller reads it.
    std::string reply;
    return m_device.SendString(command, &reply, 255, m_view.NotifyWindow());
}

std::string PlayerCore::OpenCommand(const QByteArray& path) {
    // Quoted so that blanks and words such as "alias" inside the path stay part of it; a quote
    // inside the path is written twice. The bytes go as they are, so that a name that is not
    // UTF-8 still names its file.
    std::string command = devicecmd::kOpenPrefix;
    for (const char c : path) {
        command += c;
        if (c == '"')
            command += '"';
    }
    command += devicecmd::kOpenSuffix;
    return command;
}

bool PlayerCore::OpenTrack(const QByteArray& path) {
    PlainSend(devicecmd::kStop);
    if (m_deviceOpened)
        PlainSend(devicecmd::kClose);
    m_deviceOpened = 1;
    // Whatever played is stopped and closed now; a failure below leaves nothing playing, and the
    // title says so before the message is shown.
    if (const int error = SendDeviceCommand(OpenCommand(path)); error != 0) {
        ShowOpenedTrackStopped();
        // Without an audio output every file fails alike: that is said, and not the file
        // blamed.
        if (error == mcierror::kHardware || error == mcierror::kCannotLoadDriver)
            m_view.ShowMessage(m_view.Text(CoreText::NoAudioOutput),
                               m_view.Text(CoreText::NoAudioOutputCaption));
        else
            ShowCannotRead(path);
        return false;
    }
    if (SendDeviceCommand(devicecmd::kCapability) != 0) {
        ShowOpenedTrackStopped();
        m_view.ShowMessage(m_view.Text(CoreText::WaitError), m_view.Text(CoreText::WaitError));
        return false;
    }
    m_openedPath = path;
    m_openedName = m_currentName;
    ShowStateTitle(CoreText::TitleLower);
    return true;
}

void PlayerCore::ShowCannotRead(const QByteArray& path) {
    m_view.ShowMessage(QFile::decodeName(path) + m_view.Text(CoreText::CannotReadSuffix),
                       m_view.Text(CoreText::CannotReadCaption));
}
