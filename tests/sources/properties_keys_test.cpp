// The keyboard on the properties sheet's settings page: Tab, the arrow keys in the play-mode
// group, and Return.
#include "properties_support.h"

#include "bartestaccess.h"
#include "settingkeys.h"
#include "utf8text.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace sourcestest;

namespace {

// The keyboard on the settings page, as in the desktop's own dialogs: Tab enters the play-mode
// group at its checked radio, an arrow key checks the radio it moves to, Return presses OK.
struct ModeKeysCase {
    const char* name;
    int mode;                  // before
    std::vector<Qt::Key> keys; // after Tab from the browse button
    int entered;               // the radio Tab reaches
    int modeAfterReturn;
};

const ModeKeysCase kModeKeysCases[] = {
    {"once, down", 0, {Qt::Key_Down}, 1009, 3},
    {"once, up", 0, {Qt::Key_Up}, 1009, 2},
    {"in order, down twice", 2, {Qt::Key_Down, Qt::Key_Down}, 1008, 3},
    {"random, left", 3, {Qt::Key_Left}, 1010, 0},
    {"repeat, right", 1, {Qt::Key_Right}, 1007, 2},
    {"repeat, nothing", 1, {}, 1007, 1},
    {"repeat, up: round to the last", 1, {Qt::Key_Up}, 1007, 3},
    {"random, down: round to the first", 3, {Qt::Key_Down}, 1010, 1},
    // None checked: the group is entered at its first radio, and the arrow key checks the next.
    {"none checked, down", 7, {Qt::Key_Down}, 1007, 2},
};

class PropertiesModeKeys : public Properties, public testing::WithParamInterface<ModeKeysCase> {};

TEST_P(PropertiesModeKeys, TabEntersAtTheCheckedRadioArrowsCheckAndReturnPressesOk) {
    const ModeKeysCase& c = GetParam();
    m_rig.m_bar->SetPlayMode(c.mode);
    WithSheet([&](const Sheet& sheet) {
        sheet.Control<QPushButton>(0, 1012)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheet.dialog->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(sheet.dialog->focusWidget(), sheet.Control<QWidget>(0, c.entered));
        for (const Qt::Key key : c.keys)
            QTest::keyClick(sheet.dialog->focusWidget(), key);
        auto* focused = qobject_cast<QRadioButton*>(sheet.dialog->focusWidget());
        ASSERT_NE(focused, nullptr);
        if (!c.keys.empty()) {
            EXPECT_TRUE(focused->isChecked()) << "the arrow keys check as they move";
        }
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_FALSE(sheet.dialog->isVisible());
        EXPECT_EQ(sheet.dialog->result(), QDialog::Accepted);
    });
    EXPECT_EQ(m_rig.m_bar->PlayMode(), c.modeAfterReturn);
}

INSTANTIATE_TEST_SUITE_P(Keys, PropertiesModeKeys, testing::ValuesIn(kModeKeysCases),
                         [](const testing::TestParamInfo<ModeKeysCase>& param) {
                             std::string name = param.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name;
                         });

// Return presses OK wherever the focus is, except on a plain push button, which it presses: the
// always-on-top toggle is a check box drawn as a button, and keeps its state.
TEST_F(Properties, ReturnPressesOkUnlessTheFocusIsOnAPlainPushButton) {
    for (const int id : {1005, 1006, 1011}) {
        SCOPED_TRACE(id);
        WithSheet([&](const Sheet& sheet) {
            QWidget* control = sheet.Control<QWidget>(0, id);
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control, Qt::Key_Return);
            EXPECT_FALSE(sheet.dialog->isVisible());
            EXPECT_EQ(sheet.dialog->result(), QDialog::Accepted);
        });
        EXPECT_EQ(BarTestAccess::AlwaysOnTop(*m_rig.m_bar), 0);
        EXPECT_FALSE(TopMost());
    }
    // The browse button opens its picker; the sheet stays.
    WithSheet([&](const Sheet& sheet) {
        auto* browse = sheet.Control<QPushButton>(0, 1012);
        browse->setFocus(Qt::TabFocusReason);
        ModalAnswer picker([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); },
                           sheet.dialog);
        QTest::keyClick(browse, Qt::Key_Return);
        EXPECT_TRUE(picker.Answered());
        EXPECT_TRUE(sheet.dialog->isVisible());
        sheet.Cancel();
    });
}

} // namespace
