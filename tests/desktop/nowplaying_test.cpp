// What the desktop is told of the open track as it changes: the tooltip, the notifications a
// notification server of the test's own receives, and the inhibitions its portal holds.
#include "desktopservers_support.h"
#include "nowplaying.h"
#include "privatebus_support.h"
#include "sleepinhibitor.h"
#include "tracknotifier.h"
#include "utf8text.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using traytooltip::TrackState;

// Track n of the list, in a state, with its tags read or not yet.
NowPlaying::Open Track(int index, TrackState state, bool tagsRead = true) {
    // Index 0 gives the file /music/a.mp3, the name "a" and the title "Title A"; index 3 gives "d"
    // and "Title D".
    const QString letter(QChar(u'a' + index));
    NowPlaying::Open open{index, "/music/" + letter.toUtf8() + ".mp3", letter, state, {}};
    if (tagsRead)
        open.tags =
            NowPlaying::Tags{Utf8("Title ") + letter.toUpper(), Utf8("Artist"), Utf8("Album"), {}};
    return open;
}

// The order of the members matters. The server and the portal own their names before the notifier
// and the inhibitor exist, nowPlaying is destroyed before the two it was given, and the bus,
// declared first, ends last.
class NowPlayingTest : public testing::Test {
protected:
    // A fatal failure here keeps the test's body from running without a bus.
    void SetUp() override { ASSERT_FALSE(bus.Address().isEmpty()); }

    // Waits until the server has the notices and the portal the inhibitions given.
    bool Settled(const QStringList& summaries, const std::vector<QString>& reasons) {
        // Notifications and inhibitions travel over separate connections, so neither can be taken
        // as a sign that the other has arrived; both are checked together. Both lists must match
        // exactly, so a surplus notice fails too.
        return WaitUntil(
            [&] { return server.Summaries() == summaries && portal.OpenReasons() == reasons; },
            kBusWait);
    }

    PrivateBus bus;
    NotificationServer server{bus.Connect()};
    Portal portal{bus.Connect()};
    TrackNotifier notifier{bus.Connect()};
    SleepInhibitor inhibitor{bus.Connect(), [] { return QDBusConnection(QString()); }};
    QStringList toolTips;
    // The lambda given to nowPlaying reads this at each call, so a test can switch notifications
    // on or off midway.
    bool notify = true;
    NowPlaying nowPlaying{notifier, inhibitor, [this](const QString& tip) { toolTips.append(tip); },
                          [this] { return notify; }};
};

} // namespace

// One NowPlaying goes through all the steps, so each row depends on those before it and its
// notifications add up. Pausing and resuming show nothing new, but playing after a stop shows
// Title D again: four tracks, five notifications.
TEST_F(NowPlayingTest, ThreeAdvancesAndAPauseShowFourNotificationsAndHoldWhilePlaying) {
    struct Step {
        const char* name;
        std::optional<NowPlaying::Open> open;
        const char* toolTip;
        QStringList shown;            // every notification so far
        std::vector<QString> holding; // the portal's inhibitions
    };
    // The inhibition's reason follows the tags: it is the bare name "a" until they are read, then
    // artist and title, although the track is the same.
    const QString playingA = Utf8("Artist – Title A");
    // clang-format off
    const Step steps[] = {
        {"nothing open", std::nullopt, "Lum-Bra♪", {}, {}},
        {"a starts, its tags not read yet", Track(0, TrackState::Playing, false),
         "Lum-Bra♪\na（再生中）", {}, {Utf8("a")}},
        {"a's tags", Track(0, TrackState::Playing), "Lum-Bra♪\nArtist – Title A（再生中）",
         {Utf8("Title A")}, {playingA}},
        {"advance to b", Track(1, TrackState::Playing), "Lum-Bra♪\nArtist – Title B（再生中）",
         {Utf8("Title A"), Utf8("Title B")}, {Utf8("Artist – Title B")}},
        {"advance to c", Track(2, TrackState::Playing), "Lum-Bra♪\nArtist – Title C（再生中）",
         {Utf8("Title A"), Utf8("Title B"), Utf8("Title C")}, {Utf8("Artist – Title C")}},
        {"advance to d", Track(3, TrackState::Playing), "Lum-Bra♪\nArtist – Title D（再生中）",
         {Utf8("Title A"), Utf8("Title B"), Utf8("Title C"), Utf8("Title D")},
         {Utf8("Artist – Title D")}},
        {"pause", Track(3, TrackState::Paused), "Lum-Bra♪\nArtist – Title D（一時停止）",
         {Utf8("Title A"), Utf8("Title B"), Utf8("Title C"), Utf8("Title D")}, {}},
        {"resume", Track(3, TrackState::Playing), "Lum-Bra♪\nArtist – Title D（再生中）",
         {Utf8("Title A"), Utf8("Title B"), Utf8("Title C"), Utf8("Title D")},
         {Utf8("Artist – Title D")}},
        {"stop", Track(3, TrackState::Stopped), "Lum-Bra♪\nArtist – Title D（停止）",
         {Utf8("Title A"), Utf8("Title B"), Utf8("Title C"), Utf8("Title D")}, {}},
        {"play after the stop", Track(3, TrackState::Playing), "Lum-Bra♪\nArtist – Title D（再生中）",
         {Utf8("Title A"), Utf8("Title B"), Utf8("Title C"), Utf8("Title D"), Utf8("Title D")},
         {Utf8("Artist – Title D")}},
        {"nothing open again", std::nullopt, "Lum-Bra♪",
         {Utf8("Title A"), Utf8("Title B"), Utf8("Title C"), Utf8("Title D"), Utf8("Title D")}, {}},
    };
    // clang-format on
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        nowPlaying.Update(step.open);
        // Fatal, because the steps after this one build on its state.
        ASSERT_TRUE(Settled(step.shown, step.holding));
        ASSERT_FALSE(toolTips.isEmpty());
        EXPECT_EQ(toolTips.last(), Utf8(step.toolTip));
    }
    // The wait above ends as soon as the expected state is seen, so a surplus call would only show
    // up in this extra time.
    RunEventsFor(200ms);
    // Title A to Title D, then Title D once more after the stop. The server answers 17 to each of
    // them, its default id.
    EXPECT_EQ(server.notices.size(), 5U);
    // Even when the track changes, the old inhibition is closed before the next one opens.
    EXPECT_EQ(portal.mostOpen, 1U);
    // One notification, replaced by each track after it.
    for (size_t notice = 1; notice < server.notices.size(); ++notice)
        EXPECT_EQ(server.notices[notice].replacesId, 17U);
}

// Four updates give two tooltips, as the repeated ones change nothing. No events are run here: the
// callback has filled the list by the time Update returns.
TEST_F(NowPlayingTest, TheToolTipIsSetOnlyWhenItChanges) {
    nowPlaying.Update(Track(0, TrackState::Playing));
    nowPlaying.Update(Track(0, TrackState::Playing));
    nowPlaying.Update(Track(0, TrackState::Paused));
    nowPlaying.Update(Track(0, TrackState::Paused));
    EXPECT_EQ(toolTips, QStringList({Utf8("Lum-Bra♪\nArtist – Title A（再生中）"),
                                     Utf8("Lum-Bra♪\nArtist – Title A（一時停止）")}));
}

TEST_F(NowPlayingTest, ATrackLeftBeforeItsTagsWereReadIsNotShown) {
    // Left for a track that does not play (its open failed), then for one that does.
    nowPlaying.Update(Track(0, TrackState::Playing, false));
    nowPlaying.Update(Track(2, TrackState::Stopped, false));
    // The tags of c arrive while it is stopped, and a stopped track that never played is not
    // announced.
    nowPlaying.Update(Track(2, TrackState::Stopped));
    // There is no state to wait for when nothing should come, so events run for a fixed time.
    RunEventsFor(200ms);
    EXPECT_TRUE(server.notices.empty());
    nowPlaying.Update(Track(0, TrackState::Playing, false));
    nowPlaying.Update(Track(1, TrackState::Playing, false));
    // Only b is announced now; a was left without its tags, and nothing of it may appear later.
    nowPlaying.Update(Track(1, TrackState::Playing));
    nowPlaying.Update(Track(1, TrackState::Playing)); // the tags told twice
    ASSERT_TRUE(Settled({Utf8("Title B")}, {Utf8("Artist – Title B")}));
    // Leaves time for a second notification of b, which the repeated update could have caused
    // after the wait was over.
    RunEventsFor(200ms);
    EXPECT_EQ(server.Summaries(), QStringList({Utf8("Title B")}));
}

// The notification falls due when the track starts playing and waits only for the tags, so a pause
// in between does not cancel it. The inhibition does end with the pause, hence the empty list of
// reasons.
TEST_F(NowPlayingTest, ATrackPausedBeforeItsTagsWereReadIsShownOnceTheyAre) {
    nowPlaying.Update(Track(0, TrackState::Playing, false));
    nowPlaying.Update(Track(0, TrackState::Paused, false));
    nowPlaying.Update(Track(0, TrackState::Paused));
    ASSERT_TRUE(Settled({Utf8("Title A")}, {}));
}

TEST_F(NowPlayingTest, WithNotificationsOffOnlyTheToolTipAndTheInhibitionFollow) {
    notify = false;
    nowPlaying.Update(Track(0, TrackState::Playing));
    nowPlaying.Update(Track(1, TrackState::Playing));
    // The empty list of summaries alone would not catch a late notification, but the exact list
    // {"Title C"} below would.
    ASSERT_TRUE(Settled({}, {Utf8("Artist – Title B")}));
    EXPECT_EQ(toolTips.last(), Utf8("Lum-Bra♪\nArtist – Title B（再生中）"));

    // Turned on, it shows the next track that starts.
    notify = true;
    // Switching on does not announce b, which is already playing; only the start of c does.
    nowPlaying.Update(Track(2, TrackState::Playing));
    ASSERT_TRUE(Settled({Utf8("Title C")}, {Utf8("Artist – Title C")}));
}

TEST_F(NowPlayingTest, ATrackWithoutATitleTagIsShownByItsName) {
    NowPlaying::Open open = Track(0, TrackState::Playing);
    // Track() fills the tags unless told otherwise, so there is a value here to change.
    open.tags->title.clear();
    open.tags->coverPath = Utf8("/covers/a.png");
    nowPlaying.Update(open);
    // Without a title the name stands alone as summary, reason and tooltip, with no artist before
    // it; artist and album still make up the body.
    ASSERT_TRUE(Settled({Utf8("a")}, {Utf8("a")}));
    EXPECT_EQ(server.notices[0].body, Utf8("Artist\nAlbum"));
    // The cover is given as a plain path and reaches the server as a file URL.
    EXPECT_EQ(server.notices[0].hints.value(Utf8("image-path")).toString(),
              Utf8("file:///covers/a.png"));
    EXPECT_EQ(toolTips.last(), Utf8("Lum-Bra♪\na（再生中）"));
}
