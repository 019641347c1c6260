// What the properties sheet hands back to the bar: OK takes its changes (always-on-top applied
// at once, the folders written at exit), Cancel and the sheet's other ends discard them, and a
// second command while it is open does nothing.
#include "properties_support.h"

#include "bartestaccess.h"
#include "settingkeys.h"
#include "utf8text.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace sourcestest;

namespace {

// The getter reads the value the bar holds, so each row checks what OK handed back and not what
// stands in the profile.
TEST_F(Properties, TheNotifyBoxShowsTheSettingAndOnlyOkTakesItsChange) {
    CheckFlagBox(SettingKeys::kNotifyMode, 1031, [this] { return m_rig.m_bar->NotifyMode(); });
}

TEST_F(Properties, OutOfRangeFlagsShowUncheckedAndAreKeptOnOk) {
    ChangeSetting(SettingKeys::kWindowposMode, 2);
    ChangeSetting(SettingKeys::kDragAndDropPlayMode, 5);
    // Compared with its own earlier value and not with a fixed one: the rule tested is that OK
    // leaves the window flag alone when the box was not touched.
    const bool topMostBefore = TopMost();
    WithSheet([](const Sheet& sheet) {
        // Control 1005 is a checkable push button, not a check box; looked up as a QCheckBox the
        // cast would give null.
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
        // Id 1012 exists on both pages, so the page index is what tells the two browse buttons
        // apart.
        Browse(sheet, 0, 1012, elsewhere);
        Browse(sheet, 1, 1012, elsewhere);
        Browse(sheet, 1, 1018, elsewhere);
        // Shows that a picked folder did reach the sheet, so the unchanged values below are the
        // work of Cancel and not of a pick that failed.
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
    // SetUp leaves startup folder 2 unset, so the discarded pick from button 1018 must leave this
    // slot empty.
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[1], QByteArray());
    EXPECT_FALSE(TopMost());
}

// Ends of the sheet other than OK and Cancel.
struct OtherEndCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* label;
    // A plain function pointer: a lambda given here cannot capture and gets all it needs from the
    // sheet.
    void (*end)(const Sheet&);
};

// Properties already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PropertiesOtherEnd : public Properties, public testing::WithParamInterface<OtherEndCase> {};

TEST_P(PropertiesOtherEnd, DiscardsEverythingAndAllowsTheNextSheet) {
    // GetParam() is static, which is why this lambda can call it without capturing the fixture.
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
                                     // sendEvent delivers at once and does not take ownership, so
                                     // the event can live on the stack and the sheet has handled
                                     // it before the body returns to WithSheet, which checks that
                                     // the sheet is closed.
                                     QApplication::sendEvent(sheet.dialog, &escape);
                                 }}),
    [](const testing::TestParamInfo<OtherEndCase>& param) { return param.param.label; });

TEST_F(Properties, OkCopiesBackAndAppliesAlwaysOnTop) {
    // Two different folders, so that a pick landing in the wrong slot shows: "second" goes to
    // startup folder 2, "picked" to the start folder and startup folder 3.
    const QString folder = MakeDir(m_rig.m_dir.filePath(QStringLiteral("picked")));
    const QString second = MakeDir(m_rig.m_dir.filePath(QStringLiteral("second")));
    WithSheet([&](const Sheet& sheet) {
        sheet.Control<QPushButton>(0, 1005)->click();
        sheet.Control<QCheckBox>(0, 1006)->click();
        sheet.Control<QCheckBox>(0, 1020)->click();
        // Radio button 1008 stands for play mode 2, as the check after OK shows.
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
    // Not browsed on the sheet, so OK must hand startup folder 1 back as it was.
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[0],
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("one"))));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[1], QFile::encodeName(second));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[2], QFile::encodeName(folder));
    EXPECT_EQ(m_rig.Tracks().size(), 0u) << "new startup folders load at the next start";

    // Unchecking and OK takes the bar out of the top band again.
    WithSheet([](const Sheet& sheet) {
        // The bar now holds 1, so the button comes up pressed and this click releases it.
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
    // Two steps as at exit: SaveSettings puts the bar's values into the profile object, and Save
    // writes that to its file. Without the second, the fresh Profile below would read the old
    // file.
    m_rig.m_bar->SaveSettings();
    ASSERT_TRUE(m_rig.m_profile->Save());
    Profile reread(m_rig.m_profile->FilePath());
    // The fallback "none" differs from both an empty value and a real folder, so a key that was
    // not written fails the check. The -1 for the subfolder mode serves the same end.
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

// The body never calls Control, so the page of the startup folders is not shown and its controls
// are not initialised. OK must then return the given values, even a path that names no folder, and
// not the contents of blank fields.
TEST_F(Properties, UnopenedPagesGiveBackWhatTheyWereGiven) {
    ChangeSetting(SettingKeys::kInitPath2, QStringLiteral("/not/a/folder"));
    WithSheet([](const Sheet& sheet) { sheet.Ok(); });
    EXPECT_EQ(BarTestAccess::InitPaths(*m_rig.m_bar)[1], QByteArray("/not/a/folder"));
    EXPECT_EQ(BarTestAccess::InitPaths(*m_rig.m_bar)[0],
              QFile::encodeName(m_rig.m_dir.filePath(QStringLiteral("one"))));
}

TEST_F(Properties, ASecondCommandWhileOpenDoesNothing) {
    WithSheet([&](const Sheet& sheet) {
        // Called from inside the first command, which is still waiting for its sheet. The inner
        // call must also leave the open flag at 1, since the outer one still needs it.
        m_rig.m_bar->OnProperties(); // returns at once: no second sheet
        EXPECT_EQ(QApplication::activeModalWidget(), sheet.dialog);
        EXPECT_EQ(BarTestAccess::PropertySheetOpen(*m_rig.m_bar), 1);
        sheet.Cancel();
    });
}

} // namespace
