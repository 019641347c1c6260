// The bar's four settings operations with a real bar, a real profile file and the offscreen
// platform.
#include "bartestaccess.h"
#include "controlids.h"
#include "playerdialog.h"
#include "profile.h"
#include "profile_support.h"
#include "recordingdevice.h"
#include "settingkeys.h"
#include "windowframe.h"

#include <memory>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The lines stand in the order the bar writes them, as the tests compare whole files. The size is
// given as width and height, not as the right and bottom edges.
std::string PositionLines(const QRect& frame) {
    return "[Brovisca Section]\nwinposX=" + std::to_string(frame.left()) +
           "\nwinposY=" + std::to_string(frame.top()) +
           "\nwinposW=" + std::to_string(frame.width()) +
           "\nwinposH=" + std::to_string(frame.height()) + "\n";
}

// Holds at most one bar with the profile it works on, over one file that lasts for the test. The
// bar is declared after the device and the profile it is given, so it is destroyed before them.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("lumbra.ini"));
    }

    // A bar on a fresh profile object over the file, as the next start would make it.
    CPlayerDialog& NewBar() {
        // The old bar has to go first, since the next line destroys the profile it was given. A
        // reference from an earlier call is dead from here on, and writes the old profile had not
        // saved are lost with it.
        m_bar.reset();
        m_profile = std::make_unique<Profile>(m_path);
        m_bar = std::make_unique<CPlayerDialog>(m_device, *m_profile);
        m_bar->resize(300, 30);
        return *m_bar;
    }

    // The exit command's two settings steps, in its order, then its one save of the file.
    void Exit(CPlayerDialog& bar) {
        // Both steps only fill the profile. Their order puts [Lumbra Section] above [Brovisca
        // Section] in a new file.
        bar.SaveSettings();
        bar.SaveWindowPosition();
        ASSERT_TRUE(m_profile->Save());
    }

    QTemporaryDir m_dir;
    QString m_path;
    RecordingDevice m_device;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<CPlayerDialog> m_bar;
};

TEST_F(SettingsTest, StartWithoutAProfileGivesAllDefaults) {
    CPlayerDialog& bar = NewBar();
    // A folder the bar holds from an earlier read, whose value has since gone empty: the load
    // replaces it. The profile is changed in memory only; nothing is saved.
    ASSERT_TRUE(m_profile->WriteBytes(QString(SettingKeys::kMainSection),
                                      QString(SettingKeys::kInitPath1), "stale"));
    bar.LoadSettings();
    // Proves that the first load took the folder; otherwise the check for an empty one further
    // down could pass without any replacing.
    ASSERT_EQ(BarTestAccess::InitPaths(bar)[0], QByteArray("stale"));
    ASSERT_TRUE(m_profile->WriteBytes(QString(SettingKeys::kMainSection),
                                      QString(SettingKeys::kInitPath1), QByteArray()));
    // 9 and the moved place are set so that the checks below mean something: PlayMode() must
    // return to 0 through the load, while the place must stay because the profile has no position
    // keys.
    bar.SetPlayMode(9);
    bar.move(120, 80); // where the window manager put the bar
    const QPoint placed = bar.frameGeometry().topLeft();
    bar.LoadSettings();
    bar.RestoreWindowPosition();
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[0], QByteArray());
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[1], QByteArray());
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[2], QByteArray());
    EXPECT_EQ(BarTestAccess::LastFolder(bar), QByteArray());
    EXPECT_EQ(BarTestAccess::AlwaysOnTop(bar), 0);
    EXPECT_EQ(BarTestAccess::PlayAfterDrop(bar), 0);
    EXPECT_EQ(bar.PlayMode(), 0);
    EXPECT_EQ(bar.NotifyMode(), 0);
    EXPECT_EQ(BarTestAccess::SubfolderMode(bar), 0);
    EXPECT_EQ(BarTestAccess::ResumeMode(bar), 0);
    EXPECT_EQ(bar.frameGeometry().topLeft(), placed);
    EXPECT_FALSE(QFileInfo::exists(m_path)); // reading creates nothing
}

// Numbers are taken without limits, and the different values 2, 5, 7 and 6 would show a key loaded
// into another key's member. Init Path 3 is present but empty and gives an empty folder.
TEST_F(SettingsTest, LoadTakesEveryValueAsRead) {
    WriteBytes(m_path, "[Lumbra Section]\n"
                       "Init Path 1=/music/a\nInit Path 2=/music/\xE3\x81\x82\nInit Path 3=\n"
                       "Path=/home/u\nwindowpos mode=2\nDragAndDropPlay mode=5\nPlay mode=7\n"
                       "Notify mode=1\nSubfolder mode=1\nResume mode=6\n");
    CPlayerDialog& bar = NewBar();
    bar.LoadSettings();
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[0], QByteArray("/music/a"));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[1], QByteArray("/music/あ"));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[2], QByteArray());
    EXPECT_EQ(BarTestAccess::LastFolder(bar), QByteArray("/home/u"));
    EXPECT_EQ(BarTestAccess::AlwaysOnTop(bar), 2);
    EXPECT_EQ(BarTestAccess::PlayAfterDrop(bar), 5);
    EXPECT_EQ(bar.PlayMode(), 7);
    EXPECT_EQ(bar.NotifyMode(), 1);
    EXPECT_EQ(BarTestAccess::SubfolderMode(bar), 1);
    EXPECT_EQ(BarTestAccess::ResumeMode(bar), 6);
}

TEST_F(SettingsTest, ExitWritesEveryKeyAndThePosition) {
    CPlayerDialog& bar = NewBar();
    bar.LoadSettings();
    // The bar is shown because one that never was has no position to save, and the second section
    // would be missing.
    bar.show();
    bar.move(40, 60);
    Exit(bar);
    EXPECT_EQ(ReadBytes(m_path), "[Lumbra Section]\n"
                                 "Init Path 1=\nInit Path 2=\nInit Path 3=\nPath=\n"
                                 "windowpos mode=0\nPlay mode=0\nDragAndDropPlay mode=0\n"
                                 "Notify mode=0\n"
                                 "Subfolder mode=0\n"
                                 "Resume mode=0\n"
                                 "\n" +
                                     PositionLines(bar.frameGeometry()));
    EXPECT_EQ(bar.frameGeometry().topLeft(), QPoint(40, 60));
}

TEST_F(SettingsTest, ExitCommandSavesTheSettingsAndThePosition) {
    WriteBytes(m_path, "[Lumbra Section]\nPath=/home/u/music\n");
    CPlayerDialog& bar = NewBar();
    bar.LoadSettings();
    bar.SetPlayMode(2);
    bar.show();
    // The saved place is the frame as it stands, even with the left edge off the screen; bringing
    // a bar back onto the screen is the work of RestoreWindowPosition.
    bar.move(-20, 50);
    // The one command runs the whole exit, the save included, so the test calls none of the steps
    // itself. Path was in the file already and keeps its place at the top; the missing keys are
    // added below it.
    bar.OnCommand(IDOK);
    EXPECT_EQ(ReadBytes(m_path), "[Lumbra Section]\nPath=/home/u/music\n"
                                 "Init Path 1=\nInit Path 2=\nInit Path 3=\n"
                                 "windowpos mode=0\nPlay mode=2\nDragAndDropPlay mode=0\n"
                                 "Notify mode=0\n"
                                 "Subfolder mode=0\n"
                                 "Resume mode=0\n"
                                 "\n" +
                                     PositionLines(bar.frameGeometry()));
}

// The file already has all ten keys, so the save replaces values and adds no line. Loading and
// saving must not correct a number such as -3 or 7, and the comment and [Other] are not the bar's
// to change.
TEST_F(SettingsTest, ValuesOutsideTheListedOnesSurviveARun) {
    const std::string original = "; by hand\n[Lumbra Section]\nInit Path 1=/a\nInit Path 2=\n"
                                 "Init Path 3=/c\nPath=/p\nwindowpos mode=2\nPlay mode=7\n"
                                 "DragAndDropPlay mode=-3\nNotify mode=4\nSubfolder mode=4\n"
                                 "Resume mode=4\n[Other]\nk=v\n";
    WriteBytes(m_path, original);
    CPlayerDialog& bar = NewBar();
    bar.LoadSettings();
    bar.SaveSettings();
    ASSERT_TRUE(m_profile->Save());
    EXPECT_EQ(ReadBytes(m_path), original);
}

// Folders named in Shift-JIS (日本, 音楽) on an otherwise UTF-8 profile: read as those bytes, and
// written back unchanged.
TEST_F(SettingsTest, FoldersThatAreNotUtf8SurviveARunByteForByte) {
    // 93 FA and 89 B9 are not valid UTF-8. Passed through a QString they would come back as
    // replacement characters and the folder names would be lost, so they have to stay bytes all
    // the way from the file to the bar and back.
    const std::string original = "[Lumbra Section]\nInit Path 1=/m/\x93\xfa\x96\x7b\n"
                                 "Init Path 2=/m/\xe3\x81\x82\nInit Path 3=/m/\x89\xb9\x8a\x79\n"
                                 "Path=/p/\x89\xb9\x8a\x79\nwindowpos mode=0\nPlay mode=0\n"
                                 "DragAndDropPlay mode=0\n";
    WriteBytes(m_path, original);
    CPlayerDialog& bar = NewBar();
    bar.LoadSettings();
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[0], QByteArray("/m/\x93\xfa\x96\x7b"));
    EXPECT_EQ(BarTestAccess::InitPaths(bar)[2], QByteArray("/m/\x89\xb9\x8a\x79"));
    EXPECT_EQ(BarTestAccess::LastFolder(bar), QByteArray("/p/\x89\xb9\x8a\x79"));
    // One value changes and three keys are missing, so the file is really rewritten and the
    // folders do not survive merely because nothing was saved.
    bar.SetPlayMode(1);
    bar.SaveSettings();
    ASSERT_TRUE(m_profile->Save());
    EXPECT_EQ(ReadBytes(m_path), "[Lumbra Section]\nInit Path 1=/m/\x93\xfa\x96\x7b\n"
                                 "Init Path 2=/m/\xe3\x81\x82\nInit Path 3=/m/\x89\xb9\x8a\x79\n"
                                 "Path=/p/\x89\xb9\x8a\x79\nwindowpos mode=0\nPlay mode=1\n"
                                 "DragAndDropPlay mode=0\nNotify mode=0\nSubfolder mode=0\n"
                                 "Resume mode=0\n");
}

TEST_F(SettingsTest, ChangedMembersAreWrittenWithTheOthers) {
    WriteBytes(m_path, "[Lumbra Section]\nPlay mode=1\nPath=/p\nInit Path 2=/kept\n");
    CPlayerDialog& bar = NewBar();
    bar.LoadSettings();
    bar.SetPlayMode(3); // the only change of the run
    // SaveSettings writes each key whether it changed or not. Play mode, Path and Init Path 2 are
    // replaced where they stand, and the missing ones follow in its own writing order, from Init
    // Path 1 to Resume mode.
    bar.SaveSettings();
    ASSERT_TRUE(m_profile->Save());
    EXPECT_EQ(ReadBytes(m_path), "[Lumbra Section]\nPlay mode=3\nPath=/p\nInit Path 2=/kept\n"
                                 "Init Path 1=\nInit Path 3=\n"
                                 "windowpos mode=0\nDragAndDropPlay mode=0\nNotify mode=0\n"
                                 "Subfolder mode=0\nResume mode=0\n");
}

// Minimised, or never shown (an exit while the start-up's message is open), the bar has no place
// of its own on the screen: the position saved by an earlier run stays.
TEST_F(SettingsTest, AnExitWithoutAPlaceOnTheScreenWritesNoPosition) {
    const std::string earlier = "[Brovisca Section]\nwinposX=11\nwinposY=22\nwinposW=33\n"
                                "winposH=44\n";
    for (const bool minimised : {true, false}) {
        SCOPED_TRACE(minimised ? "minimised" : "never shown");
        WriteBytes(m_path, earlier);
        CPlayerDialog& bar = NewBar();
        bar.LoadSettings();
        // The restore puts the bar at 11, 22 but ignores the saved size, so a position written by
        // mistake would show in winposW and winposH instead of 33 and 44.
        bar.RestoreWindowPosition();
        if (minimised) {
            bar.showMinimized();
            ASSERT_TRUE(bar.isMinimized());
        } else {
            ASSERT_FALSE(bar.isVisible());
        }
        Exit(bar);
        EXPECT_EQ(ReadBytes(m_path), earlier + "\n[Lumbra Section]\nInit Path 1=\nInit Path 2=\n"
                                               "Init Path 3=\nPath=\nwindowpos mode=0\n"
                                               "Play mode=0\nDragAndDropPlay mode=0\n"
                                               "Notify mode=0\nSubfolder mode=0\n"
                                               "Resume mode=0\n");
    }
}

// What is saved of a window: its frame, unless the frame does not hold the window. Qt reads a
// window manager's frame once and keeps it; read while the frame was not yet laid out (just made
// at 1 x 1 pixel), it gave winposW=1 winposH=1. Then the window's own rectangle is saved. The
// end-to-end case t_a_frame_read_before_its_layout_is_not_saved_as_the_bar builds that frame.
TEST(SavedFrameTest, IsTheFrameOnlyWhenItHoldsTheWindow) {
    struct Case {
        const char* name;
        QRect frame;
        QRect window;
        QRect saved;
    };
    // The frame is saved only if the whole window lies in it. The frame at 96, 180 covers columns
    // 96 to 381 and rows 180 to 223, which hold the window's 100 to 377 and 200 to 219. The frame
    // beside has the window's size but starts at column 400, so comparing sizes would not do. An
    // empty rectangle contains nothing and leads to the window as well.
    const Case cases[] = {
        {"no frame", {100, 200, 278, 20}, {100, 200, 278, 20}, {100, 200, 278, 20}},
        {"a frame around", {96, 180, 286, 44}, {100, 200, 278, 20}, {96, 180, 286, 44}},
        {"a frame of 1 x 1", {100, 200, 1, 1}, {100, 200, 278, 20}, {100, 200, 278, 20}},
        {"a frame of 1 x 1 elsewhere", {0, 0, 1, 1}, {40, 60, 278, 20}, {40, 60, 278, 20}},
        {"a frame beside", {400, 200, 278, 20}, {100, 200, 278, 20}, {100, 200, 278, 20}},
        {"no frame read", {}, {100, 200, 278, 20}, {100, 200, 278, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavedFrame(c.frame, c.window), c.saved) << c.name;
}

TEST_F(SettingsTest, SavedPositionIsRestoredWhereSomeScreenShowsIt) {
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        std::string keys;
        QPoint saved; // where the bar goes, if restored
        bool restored;
    };
    const QPoint far(screen.right() + 5000, screen.bottom() + 5000);
    // A coordinate without a key is taken from where the bar is: winposX=70 alone gives 70, 80,
    // the 80 coming from the move(120, 80) below. A place that no screen shows is not corrected
    // but ignored, and the bar stays where it was.
    const Case cases[] = {
        {"on screen", "winposX=100\nwinposY=200\n", {100, 200}, true},
        {"negative left edge: moved onto the screen", "winposX=-50\nwinposY=100\n", {0, 100}, true},
        {"only X saved", "winposX=70\n", {70, 80}, true},
        {"right of every screen",
         "winposX=" + std::to_string(far.x()) + "\nwinposY=100\n",
         {far.x(), 100},
         false},
        {"above every screen", "winposX=10\nwinposY=-5000\n", {10, -5000}, false},
        {"left of every screen", "winposX=-5000\nwinposY=10\n", {-5000, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_path, "[Brovisca Section]\n" + c.keys + "winposW=1\nwinposH=1\n");
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(shown ? "shown" : "not shown");
            CPlayerDialog& bar = NewBar();
            bar.move(120, 80);
            if (shown)
                bar.show();
            const QRect before = bar.frameGeometry();
            bar.RestoreWindowPosition();
            const QRect after = bar.frameGeometry();
            EXPECT_EQ(after.topLeft(), c.restored ? c.saved : before.topLeft());
            EXPECT_EQ(after.size(), before.size()); // the saved size has no effect
        }
    }
}

TEST_F(SettingsTest, PositionsAtTheIntegerLimitsAreIgnoredAndTheEdgesOfTheScreenHold) {
    // The rows work out their edges from one screen that starts at 0, 0. With a second one, a
    // place just right of the first could be visible and would rightly be restored.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.topLeft(), QPoint(0, 0));
    CPlayerDialog& sizer = NewBar();
    sizer.show();
    // The size is copied here, as the first NewBar in the loop destroys this bar.
    const QSize size = sizer.frameGeometry().size(); // the size the bar keeps
    ASSERT_FALSE(size.isEmpty());
    const auto text = [](int value) { return std::to_string(value); };
    struct Case {
        const char* name;
        std::string x; // as the file holds them
        std::string y;
        bool restored;
        QPoint at{}; // where a restored bar goes: wholly on the screen
    };
    const int lastX = screen.width() - size.width(); // the bar's right edge on the screen's
    // One row and column of the bar on the screen is enough to restore it, and it is then moved
    // wholly on. With a width of 300, X=-300 covers -300 to -1 and is ignored, while -299 reaches
    // column 0 and ends at 0. 2147483600 fits an int, but adding the width passes 2147483647, so
    // an edge worked out in plain int would overflow. Numbers beyond int are read as its limits
    // and end like those.
    const Case cases[] = {
        {"largest X", "2147483647", "10", false},
        {"largest Y", "10", "2147483647", false},
        {"smallest X", "-2147483648", "10", false},
        {"smallest Y", "10", "-2147483648", false},
        {"both largest", "2147483647", "2147483647", false},
        {"both smallest", "-2147483648", "-2147483648", false},
        {"X beyond the int range", "99999999999", "10", false},
        {"Y below the int range", "10", "-99999999999", false},
        {"X where the right edge passes the limit", "2147483600", "10", false},
        {"one column left of the screen", text(-size.width()), "10", false},
        {"its last column on the screen", text(1 - size.width()), "10", true, {0, 10}},
        {"its first column on the screen's last",
         text(screen.width() - 1),
         "10",
         true,
         {lastX, 10}},
        {"just right of the screen", text(screen.width()), "10", false},
        {"one row above the screen", "10", text(-size.height()), false},
        {"its last row on the screen", "10", text(1 - size.height()), true, {10, 0}},
        {"just below the screen", "10", text(screen.height()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_path, "[Brovisca Section]\nwinposX=" + c.x + "\nwinposY=" + c.y + "\n");
        CPlayerDialog& bar = NewBar();
        bar.move(120, 80);
        bar.show();
        const QPoint before = bar.frameGeometry().topLeft();
        bar.RestoreWindowPosition();
        const QPoint expected = c.restored ? c.at : before;
        EXPECT_EQ(bar.frameGeometry().topLeft(), expected);
        // What the exit saves is where the bar is, never a number at the limits.
        bar.SaveWindowPosition();
        ASSERT_TRUE(m_profile->Save());
        Profile reread(m_path);
        EXPECT_EQ(reread.ReadInt(QStringLiteral("Brovisca Section"), QStringLiteral("winposX"), 0),
                  expected.x());
        EXPECT_EQ(reread.ReadInt(QStringLiteral("Brovisca Section"), QStringLiteral("winposY"), 0),
                  expected.y());
    }
}

// A position saved at another scale or screen size puts the bar partly off the screen: it is moved
// as little as needed for the whole bar to lie on the screen.
TEST_F(SettingsTest, ARestoredBarLiesWhollyOnTheScreen) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    CPlayerDialog& sizer = NewBar();
    sizer.show();
    const QSize size = sizer.frameGeometry().size();
    // right() is the last column inside the area, hence the + 1: for columns 0 to 799 and a bar
    // 300 wide this is 800 - 300 = 500.
    const int lastX = area.right() + 1 - size.width();
    const int lastY = area.bottom() + 1 - size.height();
    struct Case {
        const char* name;
        QPoint saved;
        QPoint at;
    };
    // Each axis is handled by itself and moved just by what sticks out: lastX + 100 comes back by
    // 100 while Y stays at 40. The rows at lastX, lastY and one pixel beyond test the limit from
    // both sides.
    const Case cases[] = {
        {"inside stays", {30, 40}, {30, 40}},
        {"at the far corner stays", {lastX, lastY}, {lastX, lastY}},
        {"over the left edge", {-60, 40}, {0, 40}},
        {"over the top edge", {30, -3}, {30, 0}},
        {"over the right edge: the exit button comes back", {lastX + 100, 40}, {lastX, 40}},
        {"over the bottom edge", {30, lastY + 7}, {30, lastY}},
        {"over the top-left corner", {-10, -10}, {0, 0}},
        {"over the bottom-right corner", {lastX + 1, lastY + 1}, {lastX, lastY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_path, "[Brovisca Section]\nwinposX=" + std::to_string(c.saved.x()) +
                               "\nwinposY=" + std::to_string(c.saved.y()) + "\n");
        CPlayerDialog& bar = NewBar();
        bar.move(120, 80);
        bar.show();
        bar.RestoreWindowPosition();
        EXPECT_EQ(bar.frameGeometry().topLeft(), c.at);
        EXPECT_TRUE(area.contains(bar.frameGeometry()));
    }
}

TEST_F(SettingsTest, ASavedPositionIsAskedForEvenWhereTheBarAlreadyIs) {
    // A bar that was never moved sits where its window was made; a position saved there must
    // still be asked for, or the window manager places the bar somewhere else.
    struct Case {
        const char* name;
        bool samePlace; // the keys hold the bar's current place
        std::string keys;
        bool asked;
    };
    const Case cases[] = {
        {"saved where the bar is", true, "", true},
        {"no position keys", false, "", false},
        {"empty values", false, "winposX=\nwinposY=\n", false},
        {"only the size", false, "winposW=300\nwinposH=30\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayerDialog& bar = NewBar();
        const QPoint placed = bar.frameGeometry().topLeft();
        std::string keys = c.keys;
        if (c.samePlace)
            keys = "winposX=" + std::to_string(placed.x()) +
                   "\nwinposY=" + std::to_string(placed.y()) + "\n";
        // The file is written after NewBar has made the Profile, so the test relies on the profile
        // not reading the file before the first value is asked for.
        WriteBytes(m_path, "[Lumbra Section]\nPlay mode=0\n[Brovisca Section]\n" + keys);
        // Qt sets WA_Moved on a call of move(), also to the place the window has already, and a
        // window without it is left for the window manager to place. The flag therefore shows what
        // the position cannot: a restore that skips a move to the same place would fail the first
        // row.
        ASSERT_FALSE(bar.testAttribute(Qt::WA_Moved));
        bar.RestoreWindowPosition();
        EXPECT_EQ(bar.testAttribute(Qt::WA_Moved), c.asked);
        EXPECT_EQ(bar.frameGeometry().topLeft(), placed);
    }
}

TEST_F(SettingsTest, PositionSurvivesARun) {
    {
        CPlayerDialog& bar = NewBar();
        bar.show();
        bar.move(40, 333);
        Exit(bar);
        EXPECT_NE(ReadBytes(m_path).find("winposX=40\nwinposY=333\n"), std::string::npos);
    }
    CPlayerDialog& bar = NewBar();
    bar.show();
    bar.LoadSettings();
    bar.RestoreWindowPosition();
    // 40, 333 comes back exactly because the whole bar fits on the screen there; otherwise the
    // restore would have shifted it.
    EXPECT_EQ(bar.frameGeometry().topLeft(), QPoint(40, 333));
}

} // namespace
