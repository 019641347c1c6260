// Adding tracks, the combo-box mirror and the enabling of the transport controls.
#include "coretestbed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row feeds the raw bytes of fileName to AddTrack; displayName is the expected text as UTF-8,
// since the result is compared after toStdString.
struct NameCase {
    const char* fileName;
    const char* displayName;
};

// Only the last dot cuts: "a.b.mp3" keeps "a.b", "trailing." loses just its dot, and ".mp3" leaves
// an empty name that still counts as an entry. In the Shift-JIS row 0x93, 0xFA and 0x96 each turn
// into U+FFFD, while 0x7B is ASCII for "{" and stays.
const NameCase kNameCases[] = {
    {"song.mp3", "song"},
    {"a.b.mp3", "a.b"},
    {"曲名.MP3", "曲名"},
    {"no extension", "no extension"},
    {"trailing.", "trailing"},
    {".mp3", ""},
    {"", ""},
    // 日本.mp3 in Shift-JIS: shown with a replacement character for each byte that is not UTF-8.
    {"\x93\xfa\x96\x7b.mp3", "\uFFFD\uFFFD\uFFFD{"},
};

TEST(AddTrackTest, ShowsTheNameUpToTheLastDot) {
    // Each row needs its own bed, because the count of 1 and the selection of 0 hold only for the
    // first track added.
    for (const NameCase& c : kNameCases) {
        CoreTestbed bed;
        const QByteArray path = QByteArray("/music/") + c.fileName;
        EXPECT_EQ(bed.core.AddTrack(QByteArray(c.fileName), path), 1);
        ASSERT_EQ(bed.core.Tracks().Count(), 1);
        EXPECT_EQ(bed.core.Tracks().Find(0)->DisplayName().toStdString(), c.displayName);
        // The path is compared byte for byte: it keeps the Shift-JIS bytes that the display name
        // has lost.
        EXPECT_EQ(bed.core.Tracks().Find(0)->Path().toStdString(), path.toStdString());
        EXPECT_EQ(bed.Items(), std::vector<std::string>{c.displayName});
        EXPECT_EQ(bed.view.ComboGetCurSel(), 0);
    }
}

// Paths are not checked for duplicates; the second add appends entry 1 and selects it, as any add
// would.
TEST(AddTrackTest, TheSamePathTwiceGivesTwoEntries) {
    CoreTestbed bed;
    bed.core.AddTrack(QStringLiteral("x.mp3"), QStringLiteral("/m/x.mp3"));
    bed.core.AddTrack(QStringLiteral("x.mp3"), QStringLiteral("/m/x.mp3"));
    EXPECT_EQ(bed.core.Tracks().Count(), 2);
    EXPECT_EQ(bed.Items(), (std::vector<std::string>{"x", "x"}));
    EXPECT_EQ(bed.view.ComboGetCurSel(), 1);
}

TEST(AddTrackTest, WhilePlayingSelectsTheNewItemAndChangesNothingElse) {
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3", "c.mp3"});
    bed.PlayShown({0, 1});
    // Forget drops what the two plays recorded, so anything in Sent or Titles below would come
    // from AddTrack.
    bed.Forget();
    const std::string controls = bed.Controls();
    bed.core.AddTrack(QStringLiteral("d.mp3"), QStringLiteral("/music/d.mp3"));
    // The combo's selection and the playing track part here: item 3 is selected while index 1 goes
    // on playing.
    EXPECT_EQ(bed.view.ComboGetCurSel(), 3);
    EXPECT_EQ(bed.Controls(), controls);
    EXPECT_EQ(bed.core.CurrentIndex(), 1);
    EXPECT_EQ(bed.core.PreviousIndex(), 0);
    EXPECT_EQ(bed.core.CurrentName(), QStringLiteral("b"));
    EXPECT_TRUE(bed.Sent().empty());
    EXPECT_TRUE(bed.Titles().empty());
}

TEST(AddTrackTest, EnablesNothing) {
    CoreTestbed bed;
    // Everything is switched off first, so a control that AddTrack enabled would show up.
    bed.core.EnableTransport(0);
    bed.core.AddTrack(QStringLiteral("a.mp3"), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(bed.Controls(), "off/off/off/off/off");
}

TEST(RebuildTrackComboTest, EmptyListLeavesOnlyPlayShownAndPlayShownDoesNothing) {
    CoreTestbed bed;
    // This item is in the view but not in the list, so it vanishes only if the rebuild clears the
    // combo first.
    bed.view.ComboAddString(QStringLiteral("stale"));
    bed.core.RebuildTrackCombo();
    EXPECT_TRUE(bed.Items().empty());
    EXPECT_EQ(bed.view.ComboGetCurSel(), -1);
    EXPECT_EQ(bed.Controls(), "off/off/off/off/on");
    bed.core.OnPlayShown();
    EXPECT_TRUE(bed.Sent().empty());
    EXPECT_TRUE(bed.Titles().empty());
    EXPECT_EQ(bed.core.PreviousIndex(), -1);
}

TEST(RebuildTrackComboTest, RefillsFromTheListAndSelectsTheLast) {
    CoreTestbed bed;
    bed.AddTracks({"a.mp3", "b.mp3", "c.mp3"});
    bed.PlayShown({0});
    bed.view.ComboResetContent();
    bed.view.ComboAddString(QStringLiteral("stale"));
    bed.core.RebuildTrackCombo();
    EXPECT_EQ(bed.Items(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(bed.view.ComboGetCurSel(), 2);
    // Starting a had left stop and pause enabled; the rebuild turns them off and, as the list has
    // entries, enables the combo as well as play-shown.
    EXPECT_EQ(bed.Controls(), "off/off/off/on/on");
}

struct EnableCase {
    int ready;
    const char* controls; // stop/play/pause/combo/play-shown
};

// Only exactly 1 counts as ready; 2 and -1 act like 0. Even then stop and pause end up off.
const EnableCase kEnableCases[] = {
    {1, "off/on/off/on/on"},
    {0, "off/off/off/off/off"},
    {2, "off/off/off/off/off"},
    {-1, "off/off/off/off/off"},
};

TEST(EnableTransportTest, SetsTheFiveControls) {
    for (const EnableCase& c : kEnableCases) {
        CoreTestbed bed;
        // From the opposite of what the playing state leaves, so that every control is set.
        bed.view.EnableControl(IDC_STOP, true);
        bed.view.EnableControl(IDC_PAUSE, true);
        bed.core.EnableTransport(c.ready);
        EXPECT_EQ(bed.Controls(), c.controls) << "ready " << c.ready;
    }
}

} // namespace
