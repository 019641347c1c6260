// The bar's track sources, handed on to TrackSources (sources/): drops, opens from outside,
// startup folders, add files, and the properties sheet, whose OK hands the settings back here.
#include "playerdialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>

void CPlayerDialog::OnDropFiles(const QList<QByteArray>& paths) {
    m_sources.OnDropFiles(paths);
}

void CPlayerDialog::OnOpenFiles(const QList<QByteArray>& paths) {
    m_sources.OnOpenFiles(paths);
}

// The flag is only ever raised here, so one folder that adds tracks is enough: if just the second
// of three does, it stays 1. InitializeBar zeroes it before the loads, and FinishStartup reads it
// after them.
void CPlayerDialog::LoadFolder(const QByteArray& folder) {
    m_sources.LoadFolder(folder, [this](bool added) {
        if (added)
            m_startupTracksLoaded = 1;
    });
}

bool CPlayerDialog::TracksLoading() const {
    return m_sources.Loading();
}

void CPlayerDialog::ApplyAfterAdding() {
    m_sources.ApplyAfterAdding();
}

void CPlayerDialog::OnAddFiles() {
    m_sources.OnAddFiles(m_lastFolder);
}

void CPlayerDialog::OnProperties() {
    // A second request while the sheet is open is dropped.
    if (m_propertySheetOpen != 0)
        return;
    // While the sheet is open the exported tray menu offers nothing.
    m_propertySheetOpen = 1;
    // The flag changes before each notice, so that a menu queried in response sees the new state.
    m_trayIcon.MenuMayHaveChanged();
    // Without a result every setting stays as it was.
    if (const std::optional<SheetSettings> chosen =
            m_sources.OnProperties(CurrentSheetSettings(), m_appIcon))
        ApplySheetSettings(*chosen);
    m_propertySheetOpen = 0;
    m_trayIcon.MenuMayHaveChanged();
}

// The play mode comes through PlayMode(), as in SaveSettings; the other values are copied from
// members.
SheetSettings CPlayerDialog::CurrentSheetSettings() const {
    SheetSettings current;
    current.lastFolder = m_lastFolder;
    current.alwaysOnTop = m_alwaysOnTop;
    current.playMode = PlayMode();
    current.playAfterDrop = m_playAfterDrop;
    current.subfolderMode = m_subfolderMode;
    current.initPaths = m_initPaths;
    return current;
}

// Changes the running bar only: the profile gets these values when ExitBar calls SaveSettings. New
// startup folders are just stored here, not loaded.
void CPlayerDialog::ApplySheetSettings(const SheetSettings& chosen) {
    m_alwaysOnTop = chosen.alwaysOnTop;
    SetAlwaysOnTop(m_alwaysOnTop);
    SetPlayMode(chosen.playMode);
    m_lastFolder = chosen.lastFolder;
    m_playAfterDrop = chosen.playAfterDrop;
    m_subfolderMode = chosen.subfolderMode;
    m_initPaths = chosen.initPaths;
}

void CPlayerDialog::dragEnterEvent(QDragEnterEvent* event) {
    TrackSources::OnDragMove(*event);
}

void CPlayerDialog::dragMoveEvent(QDragMoveEvent* event) {
    TrackSources::OnDragMove(*event);
}

// An empty list from TakeDrop ends the drop here; otherwise it takes the same path as OnDropFiles.
void CPlayerDialog::dropEvent(QDropEvent* event) {
    if (const QList<QByteArray> paths = TrackSources::TakeDrop(*event); !paths.isEmpty())
        OnDropFiles(paths);
}
