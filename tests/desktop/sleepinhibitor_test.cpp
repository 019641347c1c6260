// The inhibition of suspending while a track plays, as a desktop portal and a logind of the
// test's own on private buses see it.
#include "privatebus_support.h"
#include "sleepinhibitor.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>
#include <QObject>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// One request object of the portal: Close ends its inhibition.
class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    explicit PortalRequest(std::function<void()> closed) : m_closed(std::move(closed)) {}

public Q_SLOTS:
    void Close() { m_closed(); }

private:
    std::function<void()> m_closed;
};

// org.freedesktop.portal.Inhibit: records each inhibition, which are open, and the most that
// were open at once. Answers at once, or holds its answers until told.
class Portal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    struct Inhibition {
        uint flags;
        QString reason;
        QString handle;
    };

    explicit Portal(QDBusConnection bus) : m_bus(std::move(bus)) {
        ServeObject(m_bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                    this);
    }

    void Leave() { m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop")); }

    void AnswerHeld() {
        for (const QDBusMessage& answer : std::exchange(m_held, {}))
            m_bus.send(answer);
    }

    std::vector<Inhibition> inhibitions;
    std::map<QString, QString> open; // handle -> reason
    size_t mostOpen = 0;
    int closes = 0;
    int unknownCloses = 0;
    bool holdAnswers = false;

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        Q_UNUSED(window);
        const QString reason = options.value(QStringLiteral("reason")).toString();
        // Where the portal puts a caller's request: its unique name and its token.
        const QString handle =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(message().service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_')),
                     options.value(QStringLiteral("handle_token")).toString());
        inhibitions.push_back({flags, reason, handle});
        open[handle] = reason;
        mostOpen = std::max(mostOpen, open.size());
        auto request = std::make_unique<PortalRequest>([this, handle] {
            ++closes;
            if (open.erase(handle) == 0)
                ++unknownCloses;
        });
        m_bus.registerObject(handle, request.get(), QDBusConnection::ExportAllSlots);
        m_requests.push_back(std::move(request));
        if (holdAnswers) {
            setDelayedReply(true);
            m_held.append(message().createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        }
        return QDBusObjectPath(handle);
    }

private:
    QDBusConnection m_bus;
    std::vector<std::unique_ptr<PortalRequest>> m_requests;
    QList<QDBusMessage> m_held;
};

// org.freedesktop.login1.Manager's Inhibit: answers with one end of a pipe and keeps the other,
// which sees the end of the pipe once the caller has closed its descriptor.
class Login : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    struct Inhibition {
        QStringList arguments; // what, who, why, mode
        int readEnd;
    };

    explicit Login(QDBusConnection bus) : m_bus(std::move(bus)) {
        ServeObject(m_bus, "org.freedesktop.login1", "/org/freedesktop/login1", this);
    }
    ~Login() override {
        for (const Inhibition& inhibition : inhibitions)
            ::close(inhibition.readEnd);
    }

    // How many inhibitions the callers still hold.
    size_t Open() const {
        size_t count = 0;
        for (const Inhibition& inhibition : inhibitions) {
            pollfd watch{inhibition.readEnd, POLLIN, 0};
            if (::poll(&watch, 1, 0) == 0)
                ++count; // nothing to read and not closed
        }
        return count;
    }

    std::vector<Inhibition> inhibitions;
    size_t mostOpen = 0;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        inhibitions.push_back({{what, who, why, mode}, ends[0]});
        mostOpen = std::max(mostOpen, Open());
        QDBusUnixFileDescriptor answer(ends[1]); // a copy of its own
        ::close(ends[1]);
        return answer;
    }

private:
    QDBusConnection m_bus;
};

QDBusConnection NoBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                         QStringLiteral("no-bus"));
}

class SleepInhibitorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(session.Address().isEmpty());
        ASSERT_FALSE(system.Address().isEmpty());
    }

    // Waits until the portal's open inhibitions are the reasons given.
    static bool PortalHolds(const Portal& portal, const std::vector<QString>& reasons) {
        return WaitUntil([&] {
            std::vector<QString> open;
            for (const auto& [handle, reason] : portal.open)
                open.push_back(reason);
            return open == reasons;
        });
    }

    PrivateBus session;
    PrivateBus system;
    int systemOpened = 0;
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
    EXPECT_EQ(systemOpened, 0);
}

TEST_F(SleepInhibitorTest, TenPlayAndPauseChangesHoldOneInhibitionOnlyWhilePlaying) {
    Portal portal(session.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);
    // Each change waits until the portal shows it, then all ten come at once, each before the
    // previous call is answered.
    for (int change = 0; change < 10; ++change) {
        SCOPED_TRACE(change);
        const bool playing = change % 2 == 0;
        if (playing)
            inhibitor.Hold(QStringLiteral("track %1").arg(change));
        else
            inhibitor.Release();
        ASSERT_TRUE(PortalHolds(
            portal, playing ? std::vector<QString>{QStringLiteral("track %1").arg(change)}
                            : std::vector<QString>{}));
    }
    for (int change = 0; change < 10; ++change) {
        if (change % 2 == 0)
            inhibitor.Hold(QStringLiteral("fast %1").arg(change));
        else
            inhibitor.Release();
    }
    ASSERT_TRUE(PortalHolds(portal, {}));
    inhibitor.Hold(Utf8("last"));
    ASSERT_TRUE(PortalHolds(portal, {Utf8("last")}));
    RunEventsFor(100);
    EXPECT_EQ(portal.mostOpen, 1U);
    EXPECT_EQ(portal.unknownCloses, 0);
    EXPECT_EQ(portal.closes, static_cast<int>(portal.inhibitions.size()) - 1);
}

TEST_F(SleepInhibitorTest, AnInhibitionAnsweredAfterItsReleaseIsClosedOnceAnswered) {
    Portal portal(session.Connect());
    portal.holdAnswers = true;
    SleepInhibitor inhibitor(session.Connect(), openSystem);

    inhibitor.Hold(Utf8("a"));
    ASSERT_TRUE(WaitUntil([&] { return portal.inhibitions.size() == 1; }));
    inhibitor.Release();
    inhibitor.Hold(Utf8("b"));
    inhibitor.Release();
    RunEventsFor(100);
    EXPECT_EQ(portal.inhibitions.size(), 1U); // nothing more is asked while one is unanswered

    portal.AnswerHeld();
    ASSERT_TRUE(PortalHolds(portal, {}));
    RunEventsFor(100);
    EXPECT_EQ(portal.inhibitions.size(), 1U);
    EXPECT_EQ(portal.closes, 1);
}

TEST_F(SleepInhibitorTest, ANewTrackReplacesTheReasonAfterTheOldOneIsClosed) {
    Portal portal(session.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);
    inhibitor.Hold(Utf8("one"));
    ASSERT_TRUE(PortalHolds(portal, {Utf8("one")}));
    inhibitor.Hold(Utf8("one"));
    inhibitor.Hold(Utf8("two"));
    ASSERT_TRUE(PortalHolds(portal, {Utf8("two")}));
    EXPECT_EQ(portal.inhibitions.size(), 2U);
    EXPECT_EQ(portal.mostOpen, 1U);
}

TEST_F(SleepInhibitorTest, WithoutAPortalLogindIsAskedAndItsDescriptorKeptWhileItHolds) {
    Login login(system.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);

    inhibitor.Hold(Utf8("宮城道雄 – 春の海"));
    ASSERT_TRUE(WaitUntil([&] { return login.Open() == 1; }));
    ASSERT_EQ(login.inhibitions.size(), 1U);
    EXPECT_EQ(login.inhibitions[0].arguments,
              QStringList(
                  {Utf8("sleep:idle"), Utf8("Lumbra"), Utf8("宮城道雄 – 春の海"), Utf8("block")}));
    RunEventsFor(200);
    EXPECT_EQ(login.Open(), 1U); // still held

    inhibitor.Hold(Utf8("next"));
    ASSERT_TRUE(WaitUntil([&] { return login.inhibitions.size() == 2 && login.Open() == 1; }));
    EXPECT_EQ(login.inhibitions[1].arguments.at(2), Utf8("next"));
    inhibitor.Release();
    ASSERT_TRUE(WaitUntil([&] { return login.Open() == 0; }));
    EXPECT_EQ(login.mostOpen, 1U);
    EXPECT_EQ(systemOpened, 1);
}

TEST_F(SleepInhibitorTest, WhenThePortalLeavesItsInhibitionIsAskedOfLogind) {
    auto portal = std::make_unique<Portal>(session.Connect());
    Login login(system.Connect());
    SleepInhibitor inhibitor(session.Connect(), openSystem);
    inhibitor.Hold(Utf8("a"));
    ASSERT_TRUE(PortalHolds(*portal, {Utf8("a")}));
    EXPECT_EQ(login.Open(), 0U);

    portal->Leave();
    ASSERT_TRUE(WaitUntil([&] { return login.Open() == 1; }));
    inhibitor.Release();
    ASSERT_TRUE(WaitUntil([&] { return login.Open() == 0; }));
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
            ASSERT_TRUE(PortalHolds(portal, {Utf8("a")}));
            // A second hold goes only once the first is answered, then releases it: its
            // arrival says the inhibitor had that answer; its own answer follows at once.
            if (test.answered) {
                inhibitor.Hold(Utf8("b"));
                ASSERT_TRUE(PortalHolds(portal, {Utf8("b")}));
                RunEventsFor(200);
            }
        }
        ASSERT_TRUE(PortalHolds(portal, {}));
        EXPECT_EQ(portal.unknownCloses, 0);
        portal.Leave();
    }
    Login login(system.Connect());
    {
        PrivateBus noPortal;
        SleepInhibitor inhibitor(noPortal.Connect(), openSystem);
        inhibitor.Hold(Utf8("a"));
        ASSERT_TRUE(WaitUntil([&] { return login.Open() == 1; }));
    }
    EXPECT_TRUE(WaitUntil([&] { return login.Open() == 0; }));
}

namespace {

std::vector<QString> g_desktopLines;

void RecordDesktopLines(QtMsgType, const QMessageLogContext& context, const QString& text) {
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
            for (int change = 0; change < 6; ++change) {
                if (change % 2 == 0)
                    inhibitor.Hold(QStringLiteral("track %1").arg(change));
                else
                    inhibitor.Release();
                RunEventsFor(100);
            }
        }
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules({});
        EXPECT_EQ(g_desktopLines.size(), 1U);
    }
    EXPECT_EQ(systemOpened, 2);
}

#include "sleepinhibitor_test.moc"
