// The properties command: the modal sheet "設定" with its three pages. Values travel by copy
// and come back only when the sheet ends with OK.
#include "cpathdialog.h"
#include "csettingspage.h"
#include "propertysheet.h"
#include "properversion.h"
#include "texts.h"
#include "trackhost.h"
#include "tracksources.h"

namespace {

// Each setting the sheet edits beside the page field that shows it; copy(setting, field) is
// called for every pair, so one list serves both directions (SETTINGS is const on the way out).
template <typename Settings, typename Copy>
void EachField(Settings& settings, CSettingsPage& settingsPage, CPathDialog& pathPage, Copy copy) {
    copy(settings.lastFolder, settingsPage.m_lastFolder);
    copy(settings.alwaysOnTop, settingsPage.m_alwaysOnTop);
    copy(settings.playMode, settingsPage.m_playMode);
    copy(settings.playAfterDrop, settingsPage.m_playAfterDrop);
    copy(settings.notifyMode, settingsPage.m_notifyMode);
    copy(settings.subfolderMode, settingsPage.m_subfolderMode);
    copy(settings.resumeMode, settingsPage.m_resumeMode);
    copy(settings.initPaths, pathPage.m_initPaths);
}

} // namespace

std::optional<SheetSettings> TrackSources::OnProperties(const SheetSettings& current,
                                                        const QIcon& programIcon) {
    CPropertySheet sheet(QString::fromUtf8(texts::kSheetCaption), &m_bar.Window());
    CSettingsPage settingsPage;
    CPathDialog pathPage;
    EachField(current, settingsPage, pathPage,
              [](const auto& setting, auto& field) { field = setting; });
    Properversion versionPage(programIcon);
    sheet.AddPage(&settingsPage);
    sheet.AddPage(&pathPage);
    sheet.AddPage(&versionPage);

    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    SheetSettings chosen;
    EachField(chosen, settingsPage, pathPage,
              [](auto& setting, const auto& field) { setting = field; });
    return chosen;
}
