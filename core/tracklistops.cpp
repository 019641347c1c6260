// The track list's operations: adding tracks, the combo-box mirror, the transport enabling.
#include "playercore.h"

#include "controlids.h"
#include "devicecommands.h"
#include "playerview.h"

#include <QFile>

int PlayerCore::AddTrack(const QByteArray& fileName, const QByteArray& path) {
    // The name shown is the file name without its extension (CTrackEntry::DisplayName). A path
    // that ends in its file name shares its folder with the tracks before it.
    const qsizetype folderLength = path.size() - fileName.size();
    if (path.endsWith(fileName) && (folderLength == 0 || path[folderLength - 1] == '/'))
        m_trackList.AppendFile(QByteArrayView(path).first(folderLength), fileName);
    else
        m_trackList.AppendNamed(fileName, path);
    ShowAddedTracks();
    return 1;
}

int PlayerCore::AddTrack(const QString& fileName, const QString& path) {
    return AddTrack(QFile::encodeName(fileName), QFile::encodeName(path));
}

void PlayerCore::AppendTrack(QByteArrayView folder, QByteArrayView fileName,
                             const QByteArray& storage) {
    m_trackList.AppendFile(folder, fileName, storage);
}

void PlayerCore::ShowAddedTracks() {
    // The combo box reads the names from the list.
    if (m_view.ComboGetCount() >= m_trackList.Count())
        return;
    m_view.ComboAddTracks(m_trackList);
    m_view.ComboSetCurSel(m_view.ComboGetCount() - 1);
}

void PlayerCore::RebuildTrackCombo() {
    m_view.ComboResetContent();
    m_view.ComboAddTracks(m_trackList);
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
    // The combo box reads the list's names: it lets go of them before they go.
    m_view.ComboResetContent();
    m_trackList.Clear();
    EnableTransport(0);
}
