// The properties sheet, driven through its real controls.
#include "bartestaccess.h"
#include "controlids.h"
#include "controllookup.h"
#include "layoutchecks.h"
#include "propertypage.h"
#include "settingkeys.h"
#include "sources_support.h"
#include "utf8text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

using namespace sourcestest;

namespace {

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

class Properties : public testing::Test {
protected:
    void SetUp() override {
        // The folders as a profile gives them; the flags and the play mode are the defaults (0).
        m_rig.WriteSetting(SettingKeys::kPath,
                           MakeDir(m_rig.m_dir.filePath(QStringLiteral("last"))));
        m_rig.WriteSetting(SettingKeys::kInitPath1,
                           MakeDir(m_rig.m_dir.filePath(QStringLiteral("one"))));
        m_rig.WriteSetting(SettingKeys::kInitPath3,
                           MakeDir(m_rig.m_dir.filePath(QStringLiteral("three"))));
        m_rig.Start();
    }

    // Changes one setting in the profile and has the bar read its settings again.
    template <typename Value> void ChangeSetting(QLatin1StringView key, const Value& value) {
        m_rig.WriteSetting(key, value);
        m_rig.m_bar->LoadSettings();
    }

    // Runs the properties command; body gets the sheet while it is open and must close it.
    void WithSheet(const std::function<void(const Sheet&)>& body) {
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
            if (sheet.dialog->isVisible()) {
                ADD_FAILURE() << "the sheet was left open";
                sheet.dialog->reject();
            }
        });
        m_rig.m_bar->OnProperties();
        EXPECT_TRUE(watch.Answered()) << "the command showed no sheet";
        EXPECT_EQ(BarTestAccess::PropertySheetOpen(*m_rig.m_bar), 0);
    }

    // Presses a browse button; the folder picker that opens is answered with folder, or
    // cancelled when folder is empty. Returns the picker's title.
    QString Browse(const Sheet& sheet, int page, int buttonId, const QString& folder) {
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

    // A check box of the settings page for a 0/1 setting: it shows exactly 1 as checked, a click
    // changes the setting only on OK, and a value outside 0 and 1 is kept when it is not clicked.
    // setting() reads the bar's value back.
    void CheckFlagBox(QLatin1StringView key, int boxId, const std::function<int()>& setting) {
        struct Case {
            int before;
            bool checked; // as shown
            bool click;
            bool ok;
            int after;
        };
        const Case cases[] = {
            {0, false, true, true, 1}, {1, true, true, true, 0},   {0, false, true, false, 0},
            {1, true, false, true, 1}, {5, false, false, true, 5}, {5, false, true, true, 1},
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << test.before << (test.click ? " clicked" : "")
                                            << (test.ok ? " OK" : " Cancel"));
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

    bool TopMost() const { return m_rig.m_bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    BarRig m_rig;
    int m_openDuringSheet = -1;
    QString m_pickerFolder; // where the last folder picker opened
};

TEST_F(Properties, ShowsThreePagesInOrderUnderTheCaption) {
    WithSheet([](const Sheet& sheet) {
        EXPECT_EQ(sheet.dialog->windowTitle(), Utf8("設定"));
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
        EXPECT_STREQ(control->metaObject()->className(), expected.kind);
        if (expected.text != nullptr) {
            EXPECT_EQ(ControlText(control), Utf8(expected.text));
        }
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
    const std::vector<PageRows> pages{
        {0, {{1005}, {1006}, {1011, 1012}, {1007}, {1008}, {1009}, {1010}, {1020}, {1033}, {1031}}},
        {1, {{1011, 1012}, {1014, 1018}, {1016, 1019}}},
    };
    WithSheet([&](const Sheet& sheet) {
        for (const PageRows& page : pages) {
            SCOPED_TRACE(page.page);
            QWidget* pageWidget = sheet.Page(page.page);
            std::vector<QWidget*> controls;
            int previousBottom = -1;
            for (const std::vector<int>& row : page.rows) {
                QRect previous;
                int rowBottom = -1;
                for (const int id : row) {
                    QWidget* control = sheet.Control<QWidget>(page.page, id);
                    ASSERT_NE(control, nullptr) << id;
                    controls.push_back(control);
                    const QRect rect = RectIn(*pageWidget, *control);
                    EXPECT_GT(rect.top(), previousBottom) << id << " is not below the row above";
                    if (!previous.isNull()) {
                        EXPECT_GT(rect.left(), previous.right())
                            << id << " is not right of its field";
                        EXPECT_TRUE(rect.top() <= previous.bottom() &&
                                    previous.top() <= rect.bottom())
                            << id << " is not beside its field";
                    }
                    previous = rect;
                    rowBottom = std::max(rowBottom, rect.bottom());
                }
                previousBottom = rowBottom;
            }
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
        EXPECT_EQ(sheet.Control<QLineEdit>(0, 1011)->text(),
                  QFile::decodeName(BarTestAccess::LastFolder(*m_rig.m_bar)));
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
        for (int id : {1007, 1008, 1009, 1010})
            EXPECT_EQ(sheet.Control<QRadioButton>(0, id)->isChecked(), id == GetParam().checkedId)
                << id;
        sheet.Ok();
    });
    EXPECT_EQ(m_rig.m_bar->PlayMode(), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, PropertiesPlayMode,
                         testing::Values(ModeCase{0, 1009}, ModeCase{1, 1007}, ModeCase{2, 1008},
                                         ModeCase{3, 1010}, ModeCase{7, 0}, ModeCase{-1, 0}));

TEST_F(Properties, TheNotifyBoxShowsTheSettingAndOnlyOkTakesItsChange) {
    CheckFlagBox(SettingKeys::kNotifyMode, 1031, [this] { return m_rig.m_bar->NotifyMode(); });
}

TEST_F(Properties, OutOfRangeFlagsShowUncheckedAndAreKeptOnOk) {
    ChangeSetting(SettingKeys::kWindowposMode, 2);
    ChangeSetting(SettingKeys::kDragAndDropPlayMode, 5);
    const bool topMostBefore = TopMost();
    WithSheet([](const Sheet& sheet) {
        EXPECT_FALSE(sheet.Control<QPushButton>(0, 1005)->isChecked());
        EXPECT_FALSE(sheet.Control<QCheckBox>(0, 1006)->isChecked());
        sheet.Ok();
    });
    EXPECT_EQ(BarTestAccess::AlwaysOnTop(*m_rig.m_bar), 2);
    EXPECT_EQ(BarTestAccess::PlayAfterDrop(*m_rig.m_bar), 5);
    EXPECT_EQ(TopMost(), topMostBefore);
}

TEST_F(Properties, CancelDiscardsEverything) {
    const QString elsewhere = MakeDir(m_rig.m_dir.filePath(QStringLiteral("elsewhere")));
    WithSheet([&](const Sheet& sheet) {
        sheet.Control<QPushButton>(0, 1005)->click();
        sheet.Control<QCheckBox>(0, 1006)->click();
        sheet.Control<QCheckBox>(0, 1020)->click();
        sheet.Control<QRadioButton>(0, 1010)->click();
        Browse(sheet, 0, 1012, elsewhere);
        Browse(sheet, 1, 1012, elsewhere);
        Browse(sheet, 1, 1018, elsewhere);
        EXPECT_EQ(sheet.Control<QLineEdit>(1, 1014)->text(), elsewhere);
        sheet.Cancel();
    });
    const CPlayerDialog& bar = *m_rig.m_bar;
    EXPECT_EQ(BarTestAccess::AlwaysOnTop(bar), 0);
    EXPECT_EQ(BarTestAccess::PlayAfterDrop(bar), 0);
    EXPECT_EQ(BarTestAccess::SubfolderMode(bar), 0);
    EXPECT_EQ(bar.PlayMode(), 0);
    EXPECT_EQ(BarTestAccess::LastFolder(bar),
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("last"))));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[0],
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("one"))));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[1], QByteArray());
    EXPECT_FALSE(TopMost());
}

// Ends of the sheet other than OK and Cancel.
struct OtherEndCase {
    const char* label;
    void (*end)(const Sheet&);
};

class PropertiesOtherEnd : public Properties, public testing::WithParamInterface<OtherEndCase> {};

TEST_P(PropertiesOtherEnd, DiscardsEverythingAndAllowsTheNextSheet) {
    WithSheet([](const Sheet& sheet) {
        sheet.Control<QPushButton>(0, 1005)->click();
        sheet.Control<QCheckBox>(0, 1006)->click();
        sheet.Control<QRadioButton>(0, 1007)->click();
        GetParam().end(sheet);
    });
    EXPECT_EQ(BarTestAccess::AlwaysOnTop(*m_rig.m_bar), 0);
    EXPECT_EQ(BarTestAccess::PlayAfterDrop(*m_rig.m_bar), 0);
    EXPECT_EQ(m_rig.m_bar->PlayMode(), 0);
    EXPECT_FALSE(TopMost());

    // The flag was cleared: the next command opens the sheet again.
    WithSheet([](const Sheet& sheet) { sheet.Cancel(); });
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PropertiesOtherEnd,
    testing::Values(OtherEndCase{"CloseBox", [](const Sheet& sheet) { sheet.dialog->close(); }},
                    OtherEndCase{"Escape",
                                 [](const Sheet& sheet) {
                                     QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier);
                                     QApplication::sendEvent(sheet.dialog, &escape);
                                 }}),
    [](const testing::TestParamInfo<OtherEndCase>& param) { return param.param.label; });

TEST_F(Properties, OkCopiesBackAndAppliesAlwaysOnTop) {
    const QString folder = MakeDir(m_rig.m_dir.filePath(QStringLiteral("picked")));
    const QString second = MakeDir(m_rig.m_dir.filePath(QStringLiteral("second")));
    WithSheet([&](const Sheet& sheet) {
        sheet.Control<QPushButton>(0, 1005)->click();
        sheet.Control<QCheckBox>(0, 1006)->click();
        sheet.Control<QCheckBox>(0, 1020)->click();
        sheet.Control<QRadioButton>(0, 1008)->click();
        EXPECT_EQ(Browse(sheet, 0, 1012, folder), Utf8("どのフォルダを選びますか？"));
        EXPECT_EQ(sheet.Control<QLineEdit>(0, 1011)->text(), folder);
        EXPECT_EQ(Browse(sheet, 1, 1018, second), Utf8("起動時読み込みフォルダ"));
        EXPECT_EQ(Browse(sheet, 1, 1019, folder), Utf8("起動時読み込みフォルダ"));
        EXPECT_FALSE(TopMost()) << "applied before OK";
        sheet.Ok();
    });
    const CPlayerDialog& bar = *m_rig.m_bar;
    EXPECT_EQ(BarTestAccess::AlwaysOnTop(bar), 1);
    EXPECT_TRUE(TopMost());
    EXPECT_EQ(BarTestAccess::PlayAfterDrop(bar), 1);
    EXPECT_EQ(BarTestAccess::SubfolderMode(bar), 1);
    EXPECT_EQ(bar.PlayMode(), 2);
    EXPECT_EQ(BarTestAccess::LastFolder(bar), QFile::encodeName(folder));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[0],
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("one"))));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[1], QFile::encodeName(second));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[2], QFile::encodeName(folder));
    EXPECT_EQ(m_rig.Tracks().size(), 0u) << "new startup folders load at the next start";

    // Unchecking and OK takes the bar out of the top band again.
    WithSheet([](const Sheet& sheet) {
        sheet.Control<QPushButton>(0, 1005)->click();
        sheet.Ok();
    });
    EXPECT_EQ(BarTestAccess::AlwaysOnTop(*m_rig.m_bar), 0);
    EXPECT_FALSE(TopMost());
}

// Folders changed on the sheet during the run are what the exit writes.
TEST_F(Properties, FoldersChangedOnTheSheetAreWrittenAtExit) {
    const QString second = MakeDir(m_rig.m_dir.filePath(QStringLiteral("second")));
    WithSheet([&](const Sheet& sheet) {
        EXPECT_EQ(Browse(sheet, 1, 1018, second), Utf8("起動時読み込みフォルダ"));
        sheet.Control<QCheckBox>(0, 1020)->click();
        sheet.Ok();
    });
    m_rig.m_bar->SaveSettings();
    ASSERT_TRUE(m_rig.m_profile->Save());
    Profile reread(m_rig.m_profile->FilePath());
    EXPECT_EQ(reread.ReadBytes(QString(SettingKeys::kMainSection), QString(SettingKeys::kInitPath2),
                               QByteArray("none")),
              QFile::encodeName(second));
    EXPECT_EQ(reread.ReadBytes(QString(SettingKeys::kMainSection), QString(SettingKeys::kInitPath1),
                               QByteArray("none")),
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("one"))));
    EXPECT_EQ(reread.ReadInt(QString(SettingKeys::kMainSection),
                             QString(SettingKeys::kSubfolderMode), -1),
              1);
}

TEST_F(Properties, TheResumeBoxShowsTheSettingAndOkTakesIt) {
    CheckFlagBox(SettingKeys::kResumeMode, 1033,
                 [this] { return BarTestAccess::ResumeMode(*m_rig.m_bar); });
}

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

TEST_F(Properties, UnopenedPagesGiveBackWhatTheyWereGiven) {
    ChangeSetting(SettingKeys::kInitPath2, QStringLiteral("/not/a/folder"));
    WithSheet([](const Sheet& sheet) { sheet.Ok(); });
    EXPECT_EQ(BarTestAccess::InitPaths(*m_rig.m_bar)[1], QByteArray("/not/a/folder"));
    EXPECT_EQ(BarTestAccess::InitPaths(*m_rig.m_bar)[0],
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("one"))));
}

TEST_F(Properties, ASecondCommandWhileOpenDoesNothing) {
    WithSheet([&](const Sheet& sheet) {
        m_rig.m_bar->OnProperties(); // returns at once: no second sheet
        EXPECT_EQ(QApplication::activeModalWidget(), sheet.dialog);
        EXPECT_EQ(BarTestAccess::PropertySheetOpen(*m_rig.m_bar), 1);
        sheet.Cancel();
    });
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
