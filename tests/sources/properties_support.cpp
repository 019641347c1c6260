/*
 * Drives the bar's properties sheet as a user would and checks how it ends. A test gives WithSheet
 * a body, which runs from a watcher while the modal command is still on the stack; the body finds
 * controls through Sheet and may call Browse, which nests a second watcher for the folder picker.
 * CheckFlagBox puts a table of flag values through that path. Each watcher has to be set up before
 * the call that opens its dialog, because the checks after that call expect an answer already
 * given.
 */
#include "properties_support.h"

#include "bartestaccess.h"
#include "settingkeys.h"

#include <QCheckBox>
#include <QFileDialog>

namespace sourcestest {

void Properties::SetUp() {
    // The folders as a profile gives them; the flags and the play mode are the defaults (0).
    m_rig.WriteSetting(SettingKeys::kPath, MakeDir(m_rig.m_dir.filePath(QStringLiteral("last"))));
    m_rig.WriteSetting(SettingKeys::kInitPath1,
                       MakeDir(m_rig.m_dir.filePath(QStringLiteral("one"))));
    m_rig.WriteSetting(SettingKeys::kInitPath3,
                       MakeDir(m_rig.m_dir.filePath(QStringLiteral("three"))));
    m_rig.Start();
}

void Properties::WithSheet(const std::function<void(const Sheet&)>& body) {
    ModalAnswer watch([&](QWidget* modal) {
        Sheet sheet{qobject_cast<QDialog*>(modal), modal->findChild<QTabWidget*>()};
        if (sheet.dialog == nullptr || sheet.tabs == nullptr) {
            ADD_FAILURE() << "not the sheet";
            if (sheet.dialog != nullptr)
                sheet.dialog->reject();
            return;
        }
        m_openDuringSheet = BarTestAccess::PropertySheetOpen(*m_rig.m_bar);
        body(sheet);
        // An ASSERT that fails in body leaves only the body, with the sheet still open; rejecting
        // it here lets OnProperties return.
        if (sheet.dialog->isVisible()) {
            ADD_FAILURE() << "the sheet was left open";
            sheet.dialog->reject();
        }
    });
    m_rig.m_bar->OnProperties();
    EXPECT_TRUE(watch.Answered()) << "the command showed no sheet";
    // The open flag must be back at 0, or the next OnProperties would return without a sheet.
    EXPECT_EQ(BarTestAccess::PropertySheetOpen(*m_rig.m_bar), 0);
}

QString Properties::Browse(const Sheet& sheet, int page, int buttonId, const QString& folder) {
    QString title;
    ModalAnswer picker(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) {
                ADD_FAILURE() << "no folder picker";
                return;
            }
            title = dialog->windowTitle();
            m_pickerFolder = dialog->directory().absolutePath();
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            if (folder.isEmpty())
                dialog->reject();
            else
                AnswerFileDialog(dialog, folder, {folder});
        },
        sheet.dialog);
    sheet.Control<QPushButton>(page, buttonId)->click();
    EXPECT_TRUE(picker.Answered());
    return title;
}

void Properties::CheckFlagBox(QLatin1StringView key, int boxId,
                              const std::function<int()>& setting) {
    struct Case {
        int before;
        bool checked; // as shown
        bool click;
        bool ok;
        int after;
    };
    // The rows with 5 cover a value outside 0 and 1: it shows unchecked, OK alone keeps 5, and a
    // click checks the box, so OK then stores 1.
    const Case cases[] = {
        {0, false, true, true, 1}, {1, true, true, true, 0},   {0, false, true, false, 0},
        {1, true, false, true, 1}, {5, false, false, true, 5}, {5, false, true, true, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.before << (test.click ? " clicked" : "")
                                        << (test.ok ? " OK" : " Cancel"));
        // Set anew for each row, so no row starts from what the one before it stored.
        ChangeSetting(key, test.before);
        WithSheet([&](const Sheet& sheet) {
            auto* box = sheet.Control<QCheckBox>(0, boxId);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), test.checked);
            if (test.click)
                box->click();
            if (test.ok)
                sheet.Ok();
            else
                sheet.Cancel();
        });
        EXPECT_EQ(setting(), test.after);
    }
}

} // namespace sourcestest
