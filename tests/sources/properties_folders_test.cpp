// The properties sheet's folder fields: where each picker opens, a cancelled picker, and a field
// emptied by its keys or its menu.
#include "properties_support.h"

#include "bartestaccess.h"
#include "settingkeys.h"
#include "utf8text.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace sourcestest;

namespace {

// Each picker opens at its field's folder; at the user's home when the field is empty or its
// folder has gone.
TEST_F(Properties, AFolderPickerOpensAtItsFieldsFolderElseAtHome) {
    const QString gone = MakeDir(m_rig.m_dir.filePath(QStringLiteral("gone")));
    ChangeSetting(SettingKeys::kInitPath3, gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    struct Case {
        int page;
        int button;
        QString opensAt;
    };
    const Case cases[] = {
        {0, 1012, m_rig.m_dir.filePath(QStringLiteral("last"))},
        {1, 1012, m_rig.m_dir.filePath(QStringLiteral("one"))},
        {1, 1018, QDir::homePath()}, // empty
        {1, 1019, QDir::homePath()}, // gone
    };
    WithSheet([&](const Sheet& sheet) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            m_pickerFolder.clear();
            Browse(sheet, c.page, c.button, QString());
            EXPECT_EQ(m_pickerFolder, c.opensAt);
        }
        sheet.Cancel();
    });
}

TEST_F(Properties, ACancelledPickerKeepsTheFolder) {
    WithSheet([&](const Sheet& sheet) {
        Browse(sheet, 0, 1012, QString());
        Browse(sheet, 1, 1012, QString());
        sheet.Ok();
    });
    EXPECT_EQ(BarTestAccess::LastFolder(*m_rig.m_bar),
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("last"))));
    EXPECT_EQ(BarTestAccess::InitPaths(*m_rig.m_bar)[0],
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("one"))));
}

} // namespace

namespace {

enum class Clear { DeleteKey, BackspaceKey, MenuItem };

struct ClearCase {
    const char* name;
    int page;
    int field;
    Clear by;
};

// clang-format off
const ClearCase kClearCases[] = {
    {"start folder by Delete", 0, 1011, Clear::DeleteKey},
    {"start folder by Backspace", 0, 1011, Clear::BackspaceKey},
    {"start folder by its menu", 0, 1011, Clear::MenuItem},
    {"startup folder 1 by Delete", 1, 1011, Clear::DeleteKey},
    {"startup folder 2 by Backspace", 1, 1014, Clear::BackspaceKey},
    {"startup folder 3 by its menu", 1, 1016, Clear::MenuItem},
    {"startup folder 1 by its menu", 1, 1011, Clear::MenuItem},
};
// clang-format on

// Opens the field's context menu and chooses "消去" in it; gives the menu's items.
QStringList ClearByMenu(QLineEdit& field) {
    QStringList items;
    QTimer::singleShot(0, &field, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        for (QAction* action : menu->actions()) {
            items << action->text();
            if (action->text() == Utf8("消去"))
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(4, 4),
                              field.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&field, &request);
    return items;
}

} // namespace

// A folder once set can be emptied in its field, by a key or by the field's menu; OK stores the
// empty folder and leaves the others as they were.
TEST_F(Properties, AFolderFieldIsEmptiedByItsKeysOrItsMenu) {
    for (const ClearCase& test : kClearCases) {
        SCOPED_TRACE(test.name);
        CPlayerDialog& bar = *m_rig.m_bar;
        const QByteArray two =
            QFile::encodeName(MakeDir(m_rig.m_dir.filePath(QStringLiteral("two"))));
        // Every folder set, as the profile gives them (also after the last case's OK).
        ChangeSetting(SettingKeys::kInitPath2, QFile::decodeName(two));
        const std::vector<QByteArray> before{
            BarTestAccess::LastFolder(bar), BarTestAccess::InitPaths(bar)[0],
            BarTestAccess::InitPaths(bar)[1], BarTestAccess::InitPaths(bar)[2]};
        WithSheet([&](const Sheet& sheet) {
            QLineEdit* field = sheet.Control<QLineEdit>(test.page, test.field);
            ASSERT_NE(field, nullptr);
            ASSERT_FALSE(field->text().isEmpty());
            switch (test.by) {
            case Clear::DeleteKey:
            case Clear::BackspaceKey:
                field->setFocus(Qt::TabFocusReason);
                QTest::keyClick(field,
                                test.by == Clear::DeleteKey ? Qt::Key_Delete : Qt::Key_Backspace);
                break;
            case Clear::MenuItem:
                EXPECT_TRUE(ClearByMenu(*field).contains(Utf8("消去")));
                break;
            }
            EXPECT_EQ(field->text(), QString());
            sheet.Ok();
        });
        std::vector<QByteArray> expected = before;
        const int cleared = test.page == 0       ? 0
                            : test.field == 1011 ? 1
                            : test.field == 1014 ? 2
                                                 : 3;
        expected[cleared].clear();
        EXPECT_EQ((std::vector<QByteArray>{
                      BarTestAccess::LastFolder(bar), BarTestAccess::InitPaths(bar)[0],
                      BarTestAccess::InitPaths(bar)[1], BarTestAccess::InitPaths(bar)[2]}),
                  expected);
    }
}

// An emptied folder comes back with Cancel.
TEST_F(Properties, AFolderEmptiedAndCancelledStays) {
    const QByteArray one = BarTestAccess::InitPaths(*m_rig.m_bar)[0];
    WithSheet([&](const Sheet& sheet) {
        QLineEdit* field = sheet.Control<QLineEdit>(1, 1011);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Delete);
        EXPECT_EQ(field->text(), QString());
        sheet.Cancel();
    });
    EXPECT_EQ(BarTestAccess::InitPaths(*m_rig.m_bar)[0], one);
}
