// The track list's operations: adding tracks, the combo-box mirror, the transport enabling.
#include "playercore.h"

#include "controlids.h"
#include "devicecommands.h"
#include "playerview.h"

#include <QFile>

int PlayerCore::AddTrack(const QByteArray& fileName, const QByteArray& path) {
    // The name shown is the file name without its extension; a name without any "." is kept whole.
    // A "." byte is never part of a multi-byte character, in UTF-8 or in the legacy Japanese
    // encodings, so the search is made on the bytes.
    const qsizetype dot = fileName.lastIndexOf('.');
    const CTrackEntry& entry =
        m_trackList.Append(QFile::decodeName(dot < 0 ? fileName : fileName.left(dot)), path);
    // The combo box gets a view of the entry's own name in the list's storage.
    m_view.ComboAddString(entry.DisplayName());
    m_view.ComboSetCurSel(m_view.ComboGetCount() - 1);
    return 1;
}

int PlayerCore::AddTrack(const QString& fileName, const QString& path) {
    return AddTrack(QFile::encodeName(fileName), QFile::encodeName(path));
}

void PlayerCore::RebuildTrackCombo() {
    m_view.ComboResetContent();
    for (const CTrackEntry& entry : m_trackList)
        m_view.ComboAddString(entry.DisplayName());
    m_view.EnableControl(IDC_STOP, false);
    m_view.EnableControl(IDC_PLAY, false);
    m_view.EnableControl(IDC_PAUSE, false);
    m_view.EnableControl(IDC_TRACKS, !m_trackList.IsEmpty());
    m_view.EnableControl(IDCANCEL, true);
    if (!m_trackList.IsEmpty())
        m_view.ComboSetCurSel(m_view.ComboGetCount() - 1);
}

void PlayerCore::EnableTransport(int ready) {
    const bool on = ready == 1;
    m_view.EnableControl(IDC_STOP, false);
    m_view.EnableControl(IDC_PLAY, on);
    m_view.EnableControl(IDC_PAUSE, false);
    m_view.EnableControl(IDC_TRACKS, on);
    m_view.EnableControl(IDCANCEL, on);
}

void PlayerCore::ClearTracks() {
    PlainSend(devicecmd::kStop);
    PlainSend(devicecmd::kClose);
    m_deviceOpened = 0;
    m_openedPath.clear();
    m_paused = 0;
    m_currentName.clear();
    m_previousIndex = -1;
    m_currentIndex = -1;
    // The combo box shows views of the list's names: it lets go of them before they go.
    m_view.ComboResetContent();
    m_trackList.Clear();
    EnableTransport(0);
}
