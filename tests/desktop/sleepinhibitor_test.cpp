// The inhibition of suspending while a track plays, as a desktop portal and a logind of the
// test's own on private buses see it.
#include "desktopservers_support.h"
#include "privatebus_support.h"
#include "sleepinhibitor.h"
#include "utf8text.h"

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// No socket exists at this path, so the connection comes back unconnected, as on a machine without
// a system bus.
QDBusConnection NoBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                         QStringLiteral("no-bus"));
}

// Portals are served on the session bus and logind on the system bus, and each test starts only
// the services it needs. The inhibitors are local to the tests, so they end before the buses do.
class SleepInhibitorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(session.Address().isEmpty());
        ASSERT_FALSE(system.Address().isEmpty());
    }

    // Waits until the portal's open inhibitions are the reasons given.
    static bool PortalHolds(const Portal& portal, const std::vector<QString>& reasons) {
        return WaitUntil([&] { return portal.OpenReasons() == reasons; }, kBusWait);
    }

    PrivateBus session;
    PrivateBus system;
    int systemOpened = 0;
    // Counts its calls, so that a test can tell whether, and how often, the inhibitor turned to
    // the system bus.
    SleepInhibitor::BusOpener openSystem = [this] {
        ++systemOpened;
        return system.Connect();
    };
};

} // namespace

TEST_F(SleepInhibitorTest, ThePortalInhibitsSuspendingWhilePlayingForWhatIsPlaying) {
    Portal portal(session.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);

    inhibitor.Hold(Utf8("宮城道雄 – 春の海"));
    ASSERT_TRUE(PortalHolds(portal, {Utf8("宮城道雄 – 春の海")}));
    ASSERT_EQ(portal.inhibitions.size(), 1U);
    EXPECT_EQ(portal.inhibitions[0].flags, 4U); // suspend only

    inhibitor.Release();
    ASSERT_TRUE(PortalHolds(portal, {}));
    EXPECT_EQ(portal.closes, 1);
    EXPECT_EQ(portal.unknownCloses, 0);
    // As long as the portal answers, the system bus is not even opened.
    EXPECT_EQ(systemOpened, 0);
}

TEST_F(SleepInhibitorTest, TenPlayAndPauseChangesHoldOneInhibitionOnlyWhilePlaying) {
    Portal portal(session.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);
    // Each change waits until the portal shows it, then all ten come at once, each before the
    // previous call is answered.
    for (int change = 0; change < 10; ++change) {
        SCOPED_TRACE(change);
        // Changes 0, 2, 4, 6 and 8 play and the odd ones pause, so each round of ten ends
        // released.
        const bool playing = change % 2 == 0;
        if (playing)
            inhibitor.Hold(QStringLiteral("track %1").arg(change));
        else
            inhibitor.Release();
        ASSERT_TRUE(PortalHolds(
            portal, playing ? std::vector<QString>{QStringLiteral("track %1").arg(change)}
                            : std::vector<QString>{}));
    }
    // This loop runs no events itself, so the changes pile up faster than the portal's answers can
    // be handled.
    for (int change = 0; change < 10; ++change) {
        if (change % 2 == 0)
            inhibitor.Hold(QStringLiteral("fast %1").arg(change));
        else
            inhibitor.Release();
    }
    // The portal was already empty before the fast round, so this can hold before any of those
    // calls arrive. The hold that follows gives the sequence an end that can be waited for.
    ASSERT_TRUE(PortalHolds(portal, {}));
    inhibitor.Hold(Utf8("last"));
    ASSERT_TRUE(PortalHolds(portal, {Utf8("last")}));
    RunEventsFor(100ms);
    EXPECT_EQ(portal.mostOpen, 1U);
    EXPECT_EQ(portal.unknownCloses, 0);
    // How many of the fast holds reach the portal depends on timing, but all except "last" must be
    // closed. If one gets through, there are 5 + 1 + 1 = 7 inhibitions and 6 closes.
    EXPECT_EQ(portal.closes, static_cast<int>(portal.inhibitions.size()) - 1);
}

TEST_F(SleepInhibitorTest, AnInhibitionAnsweredAfterItsReleaseIsClosedOnceAnswered) {
    Portal portal(session.Connect());
    portal.holdAnswers = true;
    SleepInhibitor inhibitor(session.Connect(), openSystem);

    inhibitor.Hold(Utf8("a"));
    // The portal records the inhibition before it answers, so this shows that the call arrived
    // while its answer is still held.
    ASSERT_TRUE(WaitUntil([&] { return portal.inhibitions.size() == 1; }, kBusWait));
    inhibitor.Release();
    inhibitor.Hold(Utf8("b"));
    inhibitor.Release();
    RunEventsFor(100ms);
    EXPECT_EQ(portal.inhibitions.size(), 1U); // nothing more is asked while one is unanswered

    portal.AnswerHeld();
    // The released inhibition stays open at the portal until its answer arrives; only then does
    // the inhibitor close it.
    ASSERT_TRUE(PortalHolds(portal, {}));
    RunEventsFor(100ms);
    // The hold for "b" came and went while "a" was unanswered, so it is dropped and never reaches
    // the portal.
    EXPECT_EQ(portal.inhibitions.size(), 1U);
    EXPECT_EQ(portal.closes, 1);
}

TEST_F(SleepInhibitorTest, ANewTrackReplacesTheReasonAfterTheOldOneIsClosed) {
    Portal portal(session.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);
    inhibitor.Hold(Utf8("one"));
    ASSERT_TRUE(PortalHolds(portal, {Utf8("one")}));
    // Holding for the same reason again must ask nothing: "one" twice and then "two" make two
    // inhibitions, not three.
    inhibitor.Hold(Utf8("one"));
    inhibitor.Hold(Utf8("two"));
    ASSERT_TRUE(PortalHolds(portal, {Utf8("two")}));
    EXPECT_EQ(portal.inhibitions.size(), 2U);
    // Two inhibitions but never two at once, so "one" was closed before "two" was asked for.
    EXPECT_EQ(portal.mostOpen, 1U);
}

TEST_F(SleepInhibitorTest, WithoutAPortalLogindIsAskedAndItsDescriptorKeptWhileItHolds) {
    Login login(system.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);

    inhibitor.Hold(Utf8("宮城道雄 – 春の海"));
    ASSERT_TRUE(WaitUntil([&] { return login.Open() == 1; }, kBusWait));
    ASSERT_EQ(login.inhibitions.size(), 1U);
    EXPECT_EQ(login.inhibitions[0].arguments,
              QStringList(
                  {Utf8("sleep:idle"), Utf8("Lumbra"), Utf8("宮城道雄 – 春の海"), Utf8("block")}));
    // Gives a descriptor closed too early time to show; the wait above would have passed in the
    // short moment it was open.
    RunEventsFor(200ms);
    EXPECT_EQ(login.Open(), 1U); // still held

    inhibitor.Hold(Utf8("next"));
    // Open() is already 1 from the first inhibition, so the count of inhibitions is needed to show
    // that the second one arrived.
    ASSERT_TRUE(
        WaitUntil([&] { return login.inhibitions.size() == 2 && login.Open() == 1; }, kBusWait));
    EXPECT_EQ(login.inhibitions[1].arguments.at(2), Utf8("next"));
    inhibitor.Release();
    ASSERT_TRUE(WaitUntil([&] { return login.Open() == 0; }, kBusWait));
    EXPECT_EQ(login.mostOpen, 1U);
    // The second hold went over the system connection opened for the first.
    EXPECT_EQ(systemOpened, 1);
}

TEST_F(SleepInhibitorTest, WhenThePortalLeavesItsInhibitionIsAskedOfLogind) {
    auto portal = std::make_unique<Portal>(session.Connect());
    Login login(system.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);
    inhibitor.Hold(Utf8("a"));
    // The portal must have the inhibition before it leaves, or the test would only show the case
    // of no portal at all.
    ASSERT_TRUE(PortalHolds(*portal, {Utf8("a")}));
    EXPECT_EQ(login.Open(), 0U);

    // Only the name is given up. The object and its records stay, so its closes can still be read
    // at the end.
    portal->Leave();
    // No new Hold is made here: losing the portal's name is enough for the inhibitor to ask logind
    // for the same inhibition.
    ASSERT_TRUE(WaitUntil([&] { return login.Open() == 1; }, kBusWait));
    inhibitor.Release();
    ASSERT_TRUE(WaitUntil([&] { return login.Open() == 0; }, kBusWait));
    EXPECT_EQ(portal->closes, 0); // its requests went with it
}

TEST_F(SleepInhibitorTest, TheInhibitorsEndReleasesWhatItHoldsAndWhatItAsksFor) {
    struct Case {
        const char* name;
        bool answered; // the inhibitor has the answer before it ends
    };
    for (const Case test : {Case{"held", true}, Case{"asked for", false}}) {
        SCOPED_TRACE(test.name);
        Portal portal(session.Connect());
        portal.holdAnswers = !test.answered;
        {
            SleepInhibitor inhibitor(session.Connect(), openSystem);
            inhibitor.Hold(Utf8("a"));
            // The portal counts an inhibition as open before it answers, so this also passes in
            // the "asked for" case, where the answer is held.
            ASSERT_TRUE(PortalHolds(portal, {Utf8("a")}));
            // A second hold goes only once the first is answered, then releases it: its
            // arrival says the inhibitor had that answer; its own answer follows at once.
            if (test.answered) {
                inhibitor.Hold(Utf8("b"));
                ASSERT_TRUE(PortalHolds(portal, {Utf8("b")}));
                RunEventsFor(200ms);
            }
        }
        // The inhibitor is gone by now. In the "asked for" case the held answer is never sent, so
        // the request has to be closed without it.
        ASSERT_TRUE(PortalHolds(portal, {}));
        EXPECT_EQ(portal.unknownCloses, 0);
        // The portal's connection lives as long as the bus and would keep the name, so it is freed
        // for the portal of the next round.
        portal.Leave();
    }
    Login login(system.Connect());
    {
        // A session bus without a portal sends this inhibitor to logind, where its end shows as
        // the closing of the descriptor.
        PrivateBus noPortal;
        SleepInhibitor inhibitor(noPortal.Connect(), openSystem);
        inhibitor.Hold(Utf8("a"));
        ASSERT_TRUE(WaitUntil([&] { return login.Open() == 1; }, kBusWait));
    }
    EXPECT_TRUE(WaitUntil([&] { return login.Open() == 0; }, kBusWait));
}

namespace {

// Qt takes a plain function as its message handler, which can capture nothing, so the lines are
// kept in a global.
std::vector<QString> g_desktopLines;

void RecordDesktopLines(QtMsgType, const QMessageLogContext& context, const QString& text) {
    // Messages of other categories are dropped, so that only the inhibitor's own lines are
    // counted.
    if (QLatin1String(context.category) == QLatin1String("lumbra.desktop"))
        g_desktopLines.push_back(text);
}

} // namespace

TEST_F(SleepInhibitorTest, WithNeitherServiceNothingHappensBeyondOneDebugLine) {
    struct Case {
        const char* name;
        bool systemBus; // a system bus without logind, or none at all
    };
    for (const Case test : {Case{"no logind", true}, Case{"no system bus", false}}) {
        SCOPED_TRACE(test.name);
        QLoggingCategory::setFilterRules(QStringLiteral("lumbra.desktop.debug=true"));
        g_desktopLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(RecordDesktopLines);
        {
            SleepInhibitor inhibitor(session.Connect(), [&] {
                ++systemOpened;
                return test.systemBus ? system.Connect() : NoBus();
            });
            // Three holds and three releases, each given time to fail before the next, so a line
            // logged for each failure would make more than one.
            for (int change = 0; change < 6; ++change) {
                if (change % 2 == 0)
                    inhibitor.Hold(QStringLiteral("track %1").arg(change));
                else
                    inhibitor.Release();
                RunEventsFor(100ms);
            }
        }
        // Restored only after the inhibitor has ended, so a line logged by its destructor would be
        // counted too.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules({});
        EXPECT_EQ(g_desktopLines.size(), 1U);
    }
    // One opening for each case, though each held three times: the inhibitor does not try the
    // system bus again after it failed.
    EXPECT_EQ(systemOpened, 2);
}
