/*
 * Plays the desktop's D-Bus services for the tests. Each constructor puts the server's slots on
 * the connection it is given; an incoming call then adds a record to a public container, which the
 * tests read directly. The calls come in through the event loop, so records appear only while a
 * test runs events. Flags that a test sets beforehand decide whether an answer goes out at once,
 * later or not at all.
 */
#include "desktopservers_support.h"

#include "privatebus_support.h"

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

NotificationServer::NotificationServer(QDBusConnection bus) : m_bus(std::move(bus)) {
    ServeObject(m_bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", this);
}

QStringList NotificationServer::Summaries() const {
    QStringList summaries;
    for (const Notice& notice : notices)
        summaries.append(notice.summary);
    return summaries;
}

QStringList NotificationServer::GetCapabilities() {
    ++capabilityCalls;
    // With a delayed reply Qt sends no return value, and as no reply is made later, the caller
    // waits until its call times out.
    if (!answers)
        setDelayedReply(true);
    return capabilities;
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                const QString& summary, const QString& body,
                                const QStringList& actions, const QVariantMap& hints, int timeout) {
    notices.push_back({appName, replacesId, appIcon, summary, body, actions, hints, timeout});
    if (!answers)
        setDelayedReply(true);
    // With ids {17, 17, 23} the fourth notice takes index min(4, 3) - 1 = 2, so 23 repeats. The
    // ids must not be empty.
    return ids.at(std::min(notices.size(), ids.size()) - 1);
}

Portal::Portal(QDBusConnection bus) : m_bus(std::move(bus)) {
    ServeObject(m_bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", this);
}

void Portal::Leave() {
    m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

void Portal::AnswerHeld() {
    // The exchange empties m_held first, so each answer goes out once.
    for (const QDBusMessage& answer : std::exchange(m_held, {}))
        m_bus.send(answer);
}

std::vector<QString> Portal::OpenReasons() const {
    std::vector<QString> reasons;
    for (const auto& [handle, reason] : open)
        reasons.push_back(reason);
    return reasons;
}

// A caller named :1.5 with the token t gets a handle ending in /1_5/t, as object paths allow
// neither colons nor dots.
QDBusObjectPath Portal::Inhibit(const QString& window, uint flags, const QVariantMap& options) {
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
    // The request object outlives its Close, so a second Close still arrives here, finds nothing
    // to erase and counts as unknown.
    auto request = std::make_unique<PortalRequest>([this, handle] {
        ++closes;
        if (open.erase(handle) == 0)
            ++unknownCloses;
    });
    m_bus.registerObject(handle, request.get(), QDBusConnection::ExportAllSlots);
    m_requests.push_back(std::move(request));
    if (holdAnswers) {
        // The inhibition is already open though its caller has no answer yet. The reply is built
        // now because message() is valid only during the call.
        setDelayedReply(true);
        m_held.append(message().createReply(QVariant::fromValue(QDBusObjectPath(handle))));
    }
    return QDBusObjectPath(handle);
}

Login::Login(QDBusConnection bus) : m_bus(std::move(bus)) {
    ServeObject(m_bus, "org.freedesktop.login1", "/org/freedesktop/login1", this);
}

Login::~Login() {
    for (const Inhibition& inhibition : inhibitions)
        ::close(inhibition.readEnd);
}

size_t Login::Open() const {
    return static_cast<size_t>(
        std::count_if(inhibitions.cbegin(), inhibitions.cend(), [](const Inhibition& inhibition) {
            // Once every copy of the write end is closed, poll reports a hang-up even though only
            // POLLIN is asked for, and returns 1 instead of 0.
            pollfd watch{inhibition.readEnd, POLLIN, 0};
            return ::poll(&watch, 1, 0) == 0; // nothing to read and not closed
        }));
}

QDBusUnixFileDescriptor Login::Inhibit(const QString& what, const QString& who, const QString& why,
                                       const QString& mode) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    inhibitions.push_back({{what, who, why, mode}, ends[0]});
    mostOpen = std::max(mostOpen, Open());
    // The original write end has to be closed here, or Open() would go on counting this inhibition
    // after the caller let go.
    const QDBusUnixFileDescriptor answer(ends[1]); // a copy of its own
    ::close(ends[1]);
    return answer;
}
