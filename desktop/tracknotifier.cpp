/*
 * Sends each track to the desktop as a Notify call, by way of a single slot: Show fills m_waiting,
 * and SendNext empties it when no call is in flight. The server's capabilities must be known
 * before the first Notify, since they decide whether the body is escaped. Both calls go through
 * Call, and their answers lead back to SendNext unless the capabilities query fails.
 */
#include "tracknotifier.h"

#include "desktoplog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <utility>

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kAppName[] = "Lumbra";
constexpr char kCategory[] = "x-gnome.music";
// Let the server keep the notification as long as it keeps others.
constexpr int kServerDefaultTimeout = -1;

QDBusMessage CallOf(const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                          QString::fromLatin1(kService),
                                          QString::fromLatin1(method));
}

// The body: the artist and the album, one a line, as far as the tags have them.
QString BodyOf(const TrackNotifier::Track& track, bool markup) {
    QStringList lines;
    for (const QString& line : {track.artist, track.album}) {
        // An empty tag adds no blank line: without an artist, the body is the album alone. With
        // markup the text is escaped, so that an ampersand or angle bracket in a tag shows as
        // itself.
        if (!line.isEmpty())
            lines.append(markup ? line.toHtmlEscaped() : line);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TrackNotifier::TrackNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

void TrackNotifier::Show(const Track& track) {
    // With the capabilities known, A, B and C shown in quick succession send A, overwrite B, and
    // send C once A is answered.
    m_waiting = track;
    SendNext();
}

void TrackNotifier::SendNext() {
    if (m_pending || !m_waiting)
        return;
    if (!m_bus.isConnected()) {
        m_waiting.reset();
        return;
    }
    // The track stays in m_waiting during the query, so a newer one can still take its place.
    if (!m_bodyMarkup) {
        AskCapabilities();
        return;
    }
    // Emptied before the call, or the answer's SendNext would send the same track again.
    const Track track = *std::exchange(m_waiting, std::nullopt);
    Notify(track);
}

void TrackNotifier::Call(const QDBusMessage& message,
                         void (TrackNotifier::*answered)(const QDBusPendingCall&)) {
    m_pending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, answered](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // Cleared before the handler runs, as the SendNext in it would otherwise return at
                // once.
                m_pending = false;
                (this->*answered)(*call);
            });
}

void TrackNotifier::AskCapabilities() {
    Call(CallOf("GetCapabilities"), &TrackNotifier::OnCapabilities);
}

void TrackNotifier::OnCapabilities(const QDBusPendingCall& call) {
    const QDBusPendingReply<QStringList> reply = call;
    if (reply.isError()) {
        // No server, or none that answers: what waits now would be shown late or not at all.
        qCDebug(lcDesktop, "no notification: %s", qUtf8Printable(reply.error().message()));
        // m_bodyMarkup stays unset, so the next Show asks again.
        m_waiting.reset();
        return;
    }
    m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
    SendNext();
}

void TrackNotifier::Notify(const Track& track) {
    QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral(LUMBRA_APP_ID)},
        {QStringLiteral("category"), QString::fromLatin1(kCategory)},
    };
    if (!track.coverPath.isEmpty())
        hints.insert(QStringLiteral("image-path"),
                     QUrl::fromLocalFile(track.coverPath).toString(QUrl::FullyEncoded));
    QDBusMessage message = CallOf("Notify");
    // The order and types of the arguments are the Notify method's signature; an m_shownId of 0
    // replaces nothing.
    message << QString::fromLatin1(kAppName) << m_shownId << QStringLiteral(LUMBRA_APP_ID)
            << track.title << BodyOf(track, m_bodyMarkup.value_or(false)) << QStringList() << hints
            << kServerDefaultTimeout;
    Call(message, &TrackNotifier::OnNotified);
}

void TrackNotifier::OnNotified(const QDBusPendingCall& call) {
    const QDBusPendingReply<uint> reply = call;
    if (reply.isError()) {
        qCDebug(lcDesktop, "no notification: %s", qUtf8Printable(reply.error().message()));
        // The server may be another one next time: ask it again what it reads.
        m_bodyMarkup.reset();
    } else {
        m_shownId = reply.value();
    }
    // After a failure this asks for the capabilities first; the failed track itself is not resent.
    SendNext();
}
