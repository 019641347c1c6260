// The properties command: the modal sheet "設定" with its three pages. Values travel by copy
// and come back only when the sheet ends with OK.
#include "cpathdialog.h"
#include "csettingspage.h"
#include "propertysheet.h"
#include "properversion.h"
#include "texts.h"
#include "trackhost.h"
#include "tracksources.h"

std::optional<SheetSettings> TrackSources::OnProperties(const SheetSettings& current,
                                                        const QIcon& programIcon) {
    CPropertySheet sheet(QString::fromUtf8(texts::kSheetCaption), &m_bar.Window());
    CSettingsPage settingsPage;
    settingsPage.m_lastFolder = current.lastFolder;
    settingsPage.m_alwaysOnTop = current.alwaysOnTop;
    settingsPage.m_playMode = current.playMode;
    settingsPage.m_playAfterDrop = current.playAfterDrop;
    settingsPage.m_notifyMode = current.notifyMode;
    settingsPage.m_subfolderMode = current.subfolderMode;
    settingsPage.m_resumeMode = current.resumeMode;
    CPathDialog pathPage;
    pathPage.m_initPaths = current.initPaths;
    Properversion versionPage(programIcon);
    sheet.AddPage(&settingsPage);
    sheet.AddPage(&pathPage);
    sheet.AddPage(&versionPage);

    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    SheetSettings chosen;
    chosen.lastFolder = settingsPage.m_lastFolder;
    chosen.alwaysOnTop = settingsPage.m_alwaysOnTop;
    chosen.playMode = settingsPage.m_playMode;
    chosen.playAfterDrop = settingsPage.m_playAfterDrop;
    chosen.notifyMode = settingsPage.m_notifyMode;
    chosen.subfolderMode = settingsPage.m_subfolderMode;
    chosen.resumeMode = settingsPage.m_resumeMode;
    chosen.initPaths = pathPage.m_initPaths;
    return chosen;
}
