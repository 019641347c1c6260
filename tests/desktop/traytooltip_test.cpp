// The tray icon's tooltip: its first line, and what the second says of the open track.
#include "traytooltip.h"
#include "utf8text.h"

#include <gtest/gtest.h>

namespace {

using traytooltip::OpenTrack;
using traytooltip::TrackState;

} // namespace

// Without a track the tip is the first line alone; with one, a second line holds the name and then
// the state in full-width brackets. The title decides the name: if it is blank, the artist is
// dropped too and the bar's name stands alone. Whitespace runs shrink to one space, so "c\r\n  d"
// reads "c d".
TEST(TrayToolTip, SaysWhatIsOpenAndInWhichState) {
    struct Case {
        const char* name;
        std::optional<OpenTrack> open;
        const char* tip;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing open", std::nullopt, "Lum-Bra♪"},
        {"artist and title, playing",
         OpenTrack{Utf8("宇多田ヒカル"), Utf8("First Love"), Utf8("01 first love"), TrackState::Playing},
         "Lum-Bra♪\n宇多田ヒカル – First Love（再生中）"},
        {"paused", OpenTrack{Utf8("a"), Utf8("b"), Utf8("c"), TrackState::Paused},
         "Lum-Bra♪\na – b（一時停止）"},
        {"stopped", OpenTrack{Utf8("a"), Utf8("b"), Utf8("c"), TrackState::Stopped},
         "Lum-Bra♪\na – b（停止）"},
        {"a title without an artist", OpenTrack{{}, Utf8("b"), Utf8("c"), TrackState::Playing},
         "Lum-Bra♪\nb（再生中）"},
        {"no title: the bar's name, not the artist",
         OpenTrack{Utf8("a"), {}, Utf8("track 03"), TrackState::Playing},
         "Lum-Bra♪\ntrack 03（再生中）"},
        {"a blank title counts as none", OpenTrack{Utf8("a"), Utf8("  "), Utf8("c"), TrackState::Paused},
         "Lum-Bra♪\nc（一時停止）"},
        {"line breaks in the tags stay on the line",
         OpenTrack{Utf8("a\nb"), Utf8("c\r\n  d"), Utf8("e"), TrackState::Playing},
         "Lum-Bra♪\na b – c d（再生中）"},
    };
    // clang-format on
    for (const Case& test : cases) {
        // All cases share one check, so the trace tells which of them failed.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(traytooltip::ToolTip(test.open), Utf8(test.tip));
    }
}

// The limit is on the UTF-8 bytes of the name, not its characters: 22 kana are 66 bytes and get
// cut. The ellipsis and the state come on top of the 63 bytes.
TEST(TrayToolTip, ALongNameIsCutBetweenCharactersAndTheStateStays) {
    struct Case {
        const char* name;
        QString title;
        const char* line;
    };
    const Case cases[] = {
        {"63 bytes stay whole", QString(63, QLatin1Char('x')),
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx（再生中）"},
        {"64 bytes are cut", QString(64, QLatin1Char('x')),
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…（再生中）"},
        // 21 characters of three bytes each fill 63 bytes; the 22nd goes whole.
        {"three-byte characters", Utf8("あいうえおかきくけこさしすせそたちつてとなに"),
         "あいうえおかきくけこさしすせそたちつてとな…（再生中）"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // With no artist the second line's name is the title alone, so its bytes are exactly those
        // counted in the table.
        const OpenTrack open{{}, test.title, Utf8("name"), TrackState::Playing};
        EXPECT_EQ(traytooltip::ToolTip(open), Utf8("Lum-Bra♪\n") + Utf8(test.line));
    }
}

TEST(TrayToolTip, TheTracksNameIsUncut) {
    // At 200 bytes this is far beyond the tooltip's limit, which shows that the cut belongs to
    // ToolTip and not to TrackName.
    const QString title(200, QLatin1Char('t'));
    EXPECT_EQ(traytooltip::TrackName(Utf8("a"), title, Utf8("n")), Utf8("a – ") + title);
    // With neither artist nor title the third argument is used, its double space reduced to one.
    EXPECT_EQ(traytooltip::TrackName({}, {}, Utf8("n  m")), Utf8("n m"));
}
