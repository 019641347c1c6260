// The properties sheet as it opens: its pages, their controls' kinds, texts and places, and the
// bar's values shown on them.
#include "properties_support.h"

#include "bartestaccess.h"
#include "layoutchecks.h"
#include "settingkeys.h"
#include "utf8text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace sourcestest;

namespace {

// Opens the properties sheet through WithSheet and checks, inside the callback, its tabs, the
// controls' classes, texts and places, and the values it took from the bar. Controls are looked up
// by page and id together, since ids such as 1011 and 1012 occur on both of the first two pages.
// Tests that need certain settings or a play mode set them before WithSheet, so that the sheet
// opens with them. Each callback closes the sheet itself: with Ok where the stored value matters,
// otherwise with Cancel.
TEST_F(Properties, ShowsThreePagesInOrderUnderTheCaption) {
    WithSheet([](const Sheet& sheet) {
        EXPECT_EQ(sheet.dialog->windowTitle(), Utf8("設定"));
        // The tab checks below need all three tabs. An ASSERT in a lambda returns from the lambda
        // alone, not from the test.
        ASSERT_EQ(sheet.tabs->count(), 3);
        EXPECT_EQ(sheet.tabs->tabText(0), Utf8("ﾀﾞｲｱﾛｸﾞ"));
        EXPECT_EQ(sheet.tabs->tabText(1), Utf8("起動時読み込み"));
        EXPECT_EQ(sheet.tabs->tabText(2), Utf8("バージョン情報"));
        EXPECT_EQ(sheet.tabs->currentIndex(), 0);
        EXPECT_TRUE(sheet.dialog->isModal());
        sheet.Cancel();
    });
    EXPECT_EQ(m_openDuringSheet, 1);
}

// One control of a page: its id, kind and text.
struct ControlCase {
    int page;
    int id;
    const char* kind; // class name
    const char* text; // null: not checked
};

class PropertiesControl : public Properties, public testing::WithParamInterface<ControlCase> {};

// Other kinds give a null string, which compares equal to an empty expected text.
QString ControlText(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    return {};
}

TEST_P(PropertiesControl, HasItsKindAndText) {
    const ControlCase& expected = GetParam();
    WithSheet([&](const Sheet& sheet) {
        QWidget* control = sheet.Control<QWidget>(expected.page, expected.id);
        ASSERT_NE(control, nullptr) << expected.id;
        // Compares the exact class, where qobject_cast would also accept a subclass.
        EXPECT_STREQ(control->metaObject()->className(), expected.kind);
        // Null and "" differ: null skips the check for fields that show a temporary folder's path,
        // which changes with each run, while "" demands an empty field, as for 1014.
        if (expected.text != nullptr) {
            EXPECT_EQ(ControlText(control), Utf8(expected.text));
        }
        // The folder fields take no typing; a folder is chosen with the browse button beside the
        // field.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            EXPECT_TRUE(edit->isReadOnly());
        }
        sheet.Cancel();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PropertiesControl,
    testing::Values(
        ControlCase{0, 1005, "QPushButton", "LUM-BRAを一番上にする"},
        ControlCase{0, 1006, "QCheckBox", "ドラッグアンドドロップ直後に再生する"},
        ControlCase{0, 1020, "QCheckBox", "サブフォルダも読み込む"},
        ControlCase{0, 1011, "QLineEdit", nullptr}, ControlCase{0, 1012, "QPushButton", "参照"},
        ControlCase{0, 1007, "QRadioButton", "一つのMP3ファイルを演奏しまくる"},
        ControlCase{0, 1008, "QRadioButton", "順番どおり演奏"},
        ControlCase{0, 1009, "QRadioButton", "一回だけしか演奏しない。"},
        ControlCase{0, 1010, "QRadioButton", "適当に演奏する（ランダムモード）"},
        ControlCase{0, 1031, "QCheckBox", "曲が変わったら通知する"},
        ControlCase{0, 1033, "QCheckBox", "前回の曲リストを次回も使う"},
        ControlCase{1, 1011, "QLineEdit", nullptr}, ControlCase{1, 1012, "QPushButton", "参照"},
        ControlCase{1, 1014, "QLineEdit", ""}, ControlCase{1, 1018, "QPushButton", "参照"},
        ControlCase{1, 1016, "QLineEdit", nullptr}, ControlCase{1, 1019, "QPushButton", "参照"}));

// The pages' controls as rows from top to bottom, each row left to right: a folder's field
// with its browse button beside it.
struct PageRows {
    int page;
    std::vector<std::vector<int>> rows;
};

TEST_F(Properties, EachPageShowsItsControlsInRowsInsideThePageWithoutOverlap) {
    // The version page has no rows here; its texts are checked in PagesShowTheirStaticTexts.
    const std::vector<PageRows> pages{
        {0, {{1005}, {1006}, {1011, 1012}, {1007}, {1008}, {1009}, {1010}, {1020}, {1033}, {1031}}},
        {1, {{1011, 1012}, {1014, 1018}, {1016, 1019}}},
    };
    WithSheet([&](const Sheet& sheet) {
        for (const PageRows& page : pages) {
            SCOPED_TRACE(page.page);
            QWidget* pageWidget = sheet.Page(page.page);
            std::vector<QWidget*> controls;
            // Lets the first row begin at the page's top edge, since 0 is greater than -1.
            int previousBottom = -1;
            for (const std::vector<int>& row : page.rows) {
                // Stays null for the first control of a row, which has no neighbour to be compared
                // with.
                QRect previous;
                int rowBottom = -1;
                for (const int id : row) {
                    QWidget* control = sheet.Control<QWidget>(page.page, id);
                    ASSERT_NE(control, nullptr) << id;
                    controls.push_back(control);
                    // Measured in the page's coordinates, so controls with different parents can
                    // be compared.
                    const QRect rect = RectIn(*pageWidget, *control);
                    EXPECT_GT(rect.top(), previousBottom) << id << " is not below the row above";
                    if (!previous.isNull()) {
                        // QRect::right() is the last column inside the rectangle: a field at 10
                        // with width 100 ends at 109, and a button starting at 110 passes.
                        EXPECT_GT(rect.left(), previous.right())
                            << id << " is not right of its field";
                        // The vertical spans only have to overlap, so heights may differ: a field
                        // from 20 to 41 and a button from 18 to 43 are beside each other.
                        EXPECT_TRUE(rect.top() <= previous.bottom() &&
                                    previous.top() <= rect.bottom())
                            << id << " is not beside its field";
                    }
                    previous = rect;
                    // The next row must clear the lowest control of this one: with bottoms 41 and
                    // 43 it may start at 44.
                    rowBottom = std::max(rowBottom, rect.bottom());
                }
                previousBottom = rowBottom;
            }
            // The checks above compare only neighbours and successive rows; this one takes the
            // page's controls together.
            ExpectInsideAndApart(*pageWidget, controls);
        }
        sheet.Cancel();
    });
}

TEST_F(Properties, PagesShowTheirStaticTexts) {
    WithSheet([](const Sheet& sheet) {
        auto labels = [&](int page) {
            sheet.tabs->setCurrentIndex(page);
            QStringList texts;
            for (auto* label : sheet.Page(page)->findChildren<QLabel*>())
                texts.push_back(label->text());
            // Joined into one string, so a fragment is found whichever label holds it. A newline
            // at a fragment's edge may lie inside a label or be the joint between two.
            return texts.join(QLatin1Char('\n'));
        };
        auto* group = sheet.Page(0)->findChild<QGroupBox*>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), Utf8("プレイモード"));
        const QString paths = labels(1);
        for (const char* text :
             {"起動時に読み込むフォルダを設定します。\n起動時に設定フォルダを読み込みます\n"
              "おすすめはデスクトップなんかをやっておくと楽しいです。",
              "起動時読み込みフォルダ"})
            EXPECT_TRUE(paths.contains(Utf8(text))) << text;
        const QString version = labels(2);
        for (const char* text :
             {"LUM-BRA     version β",
              "βバージョンです\n最新版はアナウンスするかもってコレが\n"
              "最終バージョンかも（汁）",
              "また、バグレポートご意見ご要望は\n", "にお願いします。\n",
              "\n本プログラムを使用した結果、生じた如何なる損害も保証しません。"})
            EXPECT_TRUE(version.contains(Utf8(text))) << text;
        sheet.Cancel();
    });
}

TEST_F(Properties, PagesShowTheBarsValues) {
    ChangeSetting(SettingKeys::kWindowposMode, 1);
    ChangeSetting(SettingKeys::kDragAndDropPlayMode, 1);
    ChangeSetting(SettingKeys::kSubfolderMode, 1);
    WithSheet([&](const Sheet& sheet) {
        EXPECT_TRUE(sheet.Control<QPushButton>(0, 1005)->isChecked());
        EXPECT_TRUE(sheet.Control<QCheckBox>(0, 1006)->isChecked());
        EXPECT_TRUE(sheet.Control<QCheckBox>(0, 1020)->isChecked());
        // The bar keeps folders as encoded file-name bytes, so they are decoded for comparison
        // with the field's text.
        EXPECT_EQ(sheet.Control<QLineEdit>(0, 1011)->text(),
                  QFile::decodeName(BarTestAccess::LastFolder(*m_rig.m_bar)));
        // Fields 1011, 1014 and 1016 on this page show InitPaths 0, 1 and 2. The second is not set
        // here, so its field must be empty.
        EXPECT_EQ(sheet.Control<QLineEdit>(1, 1011)->text(),
                  QFile::decodeName(BarTestAccess::InitPaths(*m_rig.m_bar)[0]));
        EXPECT_EQ(sheet.Control<QLineEdit>(1, 1014)->text(), QString());
        EXPECT_EQ(sheet.Control<QLineEdit>(1, 1016)->text(),
                  QFile::decodeName(BarTestAccess::InitPaths(*m_rig.m_bar)[2]));
        sheet.Cancel();
    });
}

struct ModeCase {
    int mode;
    int checkedId; // 0: none
};

class PropertiesPlayMode : public Properties, public testing::WithParamInterface<ModeCase> {};

TEST_P(PropertiesPlayMode, ChecksOneRadioButtonOrNoneAndKeepsTheValue) {
    m_rig.m_bar->SetPlayMode(GetParam().mode);
    WithSheet([&](const Sheet& sheet) {
        // Looks at all four radios, so a second checked one fails too; with checkedId 0 none may
        // be checked.
        for (int id : {1007, 1008, 1009, 1010})
            EXPECT_EQ(sheet.Control<QRadioButton>(0, id)->isChecked(), id == GetParam().checkedId)
                << id;
        // Ok and not Cancel, because storing is the point: with mode 7 no radio is checked, and
        // the bar must still hold 7 afterwards.
        sheet.Ok();
    });
    EXPECT_EQ(m_rig.m_bar->PlayMode(), GetParam().mode);
}

// The ids do not follow the modes: mode 0 is 1009, the third radio, while mode 1 is 1007, the
// first. 7 and -1 lie above and below the range 0 to 3 that has radios.
INSTANTIATE_TEST_SUITE_P(Modes, PropertiesPlayMode,
                         testing::Values(ModeCase{0, 1009}, ModeCase{1, 1007}, ModeCase{2, 1008},
                                         ModeCase{3, 1010}, ModeCase{7, 0}, ModeCase{-1, 0}));

} // namespace
