// The notification of a new track, as a notification server of the test's own on a private
// session bus receives it.
#include "desktopservers_support.h"
#include "privatebus_support.h"
#include "tracknotifier.h"
#include "utf8text.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The hints as "key=value", in the keys' order.
QStringList Printed(const QVariantMap& hints) {
    QStringList printed;
    for (auto it = hints.cbegin(); it != hints.cend(); ++it)
        printed.append(it.key() + QLatin1Char('=') + it.value().toString());
    return printed;
}

class TrackNotifierTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.Address().isEmpty()); }

    // Shows the track and waits for the server to have it.
    void ShowAndWait(const TrackNotifier::Track& track) {
        const size_t before = server.notices.size();
        notifier.Show(track);
        ASSERT_TRUE(WaitUntil([&] { return server.notices.size() > before; }, kBusWait));
        RunEventsFor(50ms); // the answer back to the notifier
    }

    PrivateBus bus;
    NotificationServer server{bus.Connect()};
    TrackNotifier notifier{bus.Connect()};
};

} // namespace

TEST_F(TrackNotifierTest, OneNotificationSaysTitleArtistAlbumAndCover) {
    ShowAndWait(
        {Utf8("春の海"), Utf8("宮城道雄"), Utf8("箏曲集"), Utf8("/run/covers/front 1.jpg")});

    ASSERT_EQ(server.notices.size(), 1U);
    const NotificationServer::Notice& notice = server.notices[0];
    EXPECT_EQ(notice.appName, Utf8("Lumbra"));
    EXPECT_EQ(notice.replacesId, 0U);
    EXPECT_EQ(notice.appIcon, Utf8("io.github.lumbra.Lumbra"));
    EXPECT_EQ(notice.summary, Utf8("春の海"));
    EXPECT_EQ(notice.body, Utf8("宮城道雄\n箏曲集"));
    EXPECT_TRUE(notice.actions.isEmpty());
    EXPECT_EQ(notice.timeout, -1);
    EXPECT_EQ(
        Printed(notice.hints),
        QStringList({Utf8("category=x-gnome.music"), Utf8("desktop-entry=io.github.lumbra.Lumbra"),
                     Utf8("image-path=file:///run/covers/front%201.jpg")}));
}

TEST_F(TrackNotifierTest, TheBodyHasWhatTheTagsHaveEscapedWhereTheServerReadsMarkup) {
    struct Case {
        const char* name;
        bool markup;
        const char* artist;
        const char* album;
        const char* body;
    };
    const Case cases[] = {
        {"artist and album, markup", true, "Simon & Garfunkel", "<Bookends>",
         "Simon &amp; Garfunkel\n&lt;Bookends&gt;"},
        {"artist and album, plain", false, "Simon & Garfunkel", "<Bookends>",
         "Simon & Garfunkel\n<Bookends>"},
        {"artist only", true, "a", "", "a"},
        {"album only", true, "", "b", "b"},
        {"neither", true, "", "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PrivateBus ownBus;
        NotificationServer own(ownBus.Connect());
        if (!test.markup)
            own.capabilities = {QStringLiteral("body")};
        TrackNotifier ownNotifier(ownBus.Connect());
        ownNotifier.Show({Utf8("t"), Utf8(test.artist), Utf8(test.album), {}});
        ASSERT_TRUE(WaitUntil([&] { return !own.notices.empty(); }, kBusWait));
        EXPECT_EQ(own.notices[0].body, Utf8(test.body));
        EXPECT_FALSE(own.notices[0].hints.contains(Utf8("image-path")));
    }
}

TEST_F(TrackNotifierTest, EachTrackReplacesTheNotificationTheServerLastGaveAnIdFor) {
    // The server gives the first notification 17, keeps it, then gives the third a new id (the
    // listener had closed it).
    server.ids = {17, 17, 23};
    for (const char* title : {"one", "two", "three", "four"})
        ShowAndWait({Utf8(title), {}, {}, {}});

    std::vector<uint> replaced;
    QStringList summaries;
    for (const NotificationServer::Notice& notice : server.notices) {
        replaced.push_back(notice.replacesId);
        summaries.append(notice.summary);
    }
    EXPECT_EQ(replaced, (std::vector<uint>{0, 17, 17, 23}));
    EXPECT_EQ(summaries, QStringList({Utf8("one"), Utf8("two"), Utf8("three"), Utf8("four")}));
    EXPECT_EQ(server.capabilityCalls, 1);
}

TEST_F(TrackNotifierTest, TracksInARowShowOnlyTheLastOnesThatCame) {
    // Before the server has said what it reads, only the last of ten is shown.
    for (int track = 1; track <= 10; ++track)
        notifier.Show({QStringLiteral("track %1").arg(track), {}, {}, {}});
    ASSERT_TRUE(WaitUntil([&] { return !server.notices.empty(); }, kBusWait));
    RunEventsFor(200ms);
    ASSERT_EQ(server.notices.size(), 1U);
    EXPECT_EQ(server.notices[0].summary, Utf8("track 10"));

    // Then the first goes at once and the last once the first is answered.
    for (int track = 11; track <= 20; ++track)
        notifier.Show({QStringLiteral("track %1").arg(track), {}, {}, {}});
    ASSERT_TRUE(WaitUntil([&] { return server.notices.size() >= 3; }, kBusWait));
    RunEventsFor(200ms);
    ASSERT_EQ(server.notices.size(), 3U);
    EXPECT_EQ(server.notices[1].summary, Utf8("track 11"));
    EXPECT_EQ(server.notices[2].summary, Utf8("track 20"));
    EXPECT_EQ(server.notices[2].replacesId, 17U);
}

TEST_F(TrackNotifierTest, WithoutAServerNothingIsShownAndALaterServerGetsTheNextTrack) {
    PrivateBus emptyBus;
    TrackNotifier lonely(emptyBus.Connect());
    lonely.Show({Utf8("nobody"), {}, {}, {}});
    RunEventsFor(200ms);

    NotificationServer late(emptyBus.Connect());
    lonely.Show({Utf8("somebody"), {}, {}, {}});
    ASSERT_TRUE(WaitUntil([&] { return !late.notices.empty(); }, kBusWait));
    RunEventsFor(100ms);
    ASSERT_EQ(late.notices.size(), 1U);
    EXPECT_EQ(late.notices[0].summary, Utf8("somebody"));
}

TEST_F(TrackNotifierTest, AServerThatNeverAnswersHoldsNothingUpAndIsAskedAgainLater) {
    server.answers = false;
    QElapsedTimer elapsed;
    elapsed.start();
    for (const char* title : {"a", "b", "c"})
        notifier.Show({Utf8(title), {}, {}, {}});
    // A call that waited for the answer would wait for the call's whole timeout (5 s).
    EXPECT_LT(elapsed.elapsed(), 2500);
    RunEventsFor(500ms);
    EXPECT_EQ(server.capabilityCalls, 1);
    EXPECT_TRUE(server.notices.empty());
    // When that call times out, the tracks that waited for it are not shown late.
    RunEventsFor(std::chrono::milliseconds(TrackNotifier::kCallTimeoutMs + 1000));
    EXPECT_EQ(server.capabilityCalls, 1);

    // Once the unanswered call has timed out, a track shown then asks again; until then it waits
    // for the pending call and goes with it.
    server.answers = true;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (server.capabilityCalls < 2)
                notifier.Show({Utf8("d"), {}, {}, {}});
            return !server.notices.empty();
        },
        std::chrono::milliseconds(3 * TrackNotifier::kCallTimeoutMs)));
    RunEventsFor(100ms);
    ASSERT_EQ(server.notices.size(), 1U);
    EXPECT_EQ(server.notices[0].summary, Utf8("d"));
    EXPECT_EQ(server.capabilityCalls, 2);
}
