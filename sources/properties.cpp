// The properties command: the modal sheet "設定" with its three pages. Values travel by copy
// and come back only when the sheet ends with OK.
#include "cpathdialog.h"
#include "csettingspage.h"
#include "playerdialog.h"
#include "propertysheet.h"
#include "properversion.h"
#include "texts.h"

void CPlayerDialog::OnProperties() {
    if (m_propertySheetOpen != 0)
        return;
    m_propertySheetOpen = 1;
    {
        CPropertySheet sheet(QString::fromUtf8(texts::kSheetCaption), this);
        CSettingsPage settingsPage;
        settingsPage.m_lastFolder = m_lastFolder;
        settingsPage.m_alwaysOnTop = m_alwaysOnTop;
        settingsPage.m_playMode = PlayMode();
        settingsPage.m_playAfterDrop = m_playAfterDrop;
        CPathDialog pathPage;
        pathPage.m_initPaths = m_initPaths;
        Properversion versionPage(m_appIcon);
        sheet.AddPage(&settingsPage);
        sheet.AddPage(&pathPage);
        sheet.AddPage(&versionPage);

        if (sheet.exec() == QDialog::Accepted) {
            m_alwaysOnTop = settingsPage.m_alwaysOnTop;
            SetAlwaysOnTop(m_alwaysOnTop);
            SetPlayMode(settingsPage.m_playMode);
            m_lastFolder = settingsPage.m_lastFolder;
            m_playAfterDrop = settingsPage.m_playAfterDrop;
            m_initPaths = pathPage.m_initPaths;
        }
    }
    m_propertySheetOpen = 0;
}
