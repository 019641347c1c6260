#pragma once

// The fixture of the properties sheet's tests: a bar with three folders set, the sheet opened by
// its command and handed to the test while it is open, and its folder pickers answered.
#include "controllookup.h"
#include "sources_support.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace sourcestest {

// The sheet as the test sees it while it runs.
struct Sheet {
    QDialog* dialog = nullptr;
    QTabWidget* tabs = nullptr;

    QWidget* Page(int index) const { return tabs->widget(index); }
    template <typename W> W* Control(int page, int id) const {
        tabs->setCurrentIndex(page); // shows, and so initialises, the page
        return qobject_cast<W*>(ControlById(Page(page), id));
    }
    void Ok() const { Button(QDialogButtonBox::Ok)->click(); }
    void Cancel() const { Button(QDialogButtonBox::Cancel)->click(); }
    QPushButton* Button(QDialogButtonBox::StandardButton which) const {
        return dialog->findChild<QDialogButtonBox*>()->button(which);
    }
};

// The bar with the start folder and startup folders 1 and 3 set (folders "last", "one" and
// "three" of the rig's folder), its flags and play mode the defaults (0).
class Properties : public testing::Test {
protected:
    void SetUp() override;

    // Changes one setting in the profile and has the bar read its settings again.
    template <typename Value> void ChangeSetting(QLatin1StringView key, const Value& value) {
        m_rig.WriteSetting(key, value);
        m_rig.m_bar->LoadSettings();
    }

    // Runs the properties command; body gets the sheet while it is open and must close it.
    void WithSheet(const std::function<void(const Sheet&)>& body);

    // Presses a browse button; the folder picker that opens is answered with folder, or
    // cancelled when folder is empty. Returns the picker's title.
    QString Browse(const Sheet& sheet, int page, int buttonId, const QString& folder);

    // A check box of the settings page for a 0/1 setting: it shows exactly 1 as checked, a click
    // changes the setting only on OK, and a value outside 0 and 1 is kept when it is not clicked.
    // setting() reads the bar's value back.
    void CheckFlagBox(QLatin1StringView key, int boxId, const std::function<int()>& setting);

    bool TopMost() const { return m_rig.m_bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    BarRig m_rig;
    int m_openDuringSheet = -1;
    QString m_pickerFolder; // where the last folder picker opened
};

} // namespace sourcestest
