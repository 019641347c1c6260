#include "sleepinhibitor.h"

#include "desktoplog.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

#include <utility>

namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalInhibit[] = "org.freedesktop.portal.Inhibit";
constexpr char kPortalRequest[] = "org.freedesktop.portal.Request";
// The portal's flag for suspending; logout, user switching and idleness stay allowed.
constexpr uint kPortalSuspend = 4;

constexpr char kLoginService[] = "org.freedesktop.login1";
constexpr char kLoginPath[] = "/org/freedesktop/login1";
constexpr char kLoginManager[] = "org.freedesktop.login1.Manager";
constexpr char kLoginWhat[] = "sleep:idle";
constexpr char kLoginWho[] = "Lumbra";
constexpr char kLoginMode[] = "block";

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

SleepInhibitor::SleepInhibitor(QDBusConnection sessionBus, BusOpener systemBus, QObject* parent)
    : QObject(parent), m_sessionBus(std::move(sessionBus)), m_openSystemBus(std::move(systemBus)) {
    if (m_sessionBus.isConnected()) {
        // The portal's requests die with the portal: what was held through it is gone then.
        m_portalWatch = new QDBusServiceWatcher(Latin1(kPortalService), m_sessionBus,
                                                QDBusServiceWatcher::WatchForUnregistration, this);
        connect(m_portalWatch, &QDBusServiceWatcher::serviceUnregistered, this,
                &SleepInhibitor::OnPortalGone);
    }
}

SleepInhibitor::~SleepInhibitor() {
    // A portal request still being asked for is closed where the portal puts it; logind's answer
    // to a call still pending is dropped, and its descriptor closed, by D-Bus.
    if (!m_askedHandle.isEmpty())
        ClosePortalRequest(m_askedHandle);
    DropHeld();
}

void SleepInhibitor::Hold(const QString& reason) {
    m_wanted = reason;
    Update();
}

void SleepInhibitor::Release() {
    m_wanted.reset();
    Update();
}

void SleepInhibitor::Update() {
    // An answer still to come decides what is held; this runs again once it is in.
    if (m_pending)
        return;
    if (m_held && m_held != m_wanted)
        DropHeld();
    if (m_held || !m_wanted)
        return;
    switch (m_service) {
    case Service::Unknown:
    case Service::Portal:
        AskPortal(*m_wanted);
        break;
    case Service::LoginTrial:
    case Service::Login:
        AskLogin(*m_wanted);
        break;
    case Service::None:
        break;
    }
}

void SleepInhibitor::DropHeld() {
    if (!m_portalHandle.isEmpty())
        ClosePortalRequest(std::exchange(m_portalHandle, QString()));
    // Closing the descriptor ends logind's inhibition.
    m_loginFd = QDBusUnixFileDescriptor();
    m_held.reset();
}

void SleepInhibitor::AskPortal(const QString& reason) {
    if (!m_sessionBus.isConnected()) {
        m_service = Service::LoginTrial;
        AskLogin(reason);
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(Latin1(kPortalService), Latin1(kPortalPath),
                                       Latin1(kPortalInhibit), QStringLiteral("Inhibit"));
    const QString token = QStringLiteral("lumbra%1").arg(++m_token);
    const QVariantMap options{
        {QStringLiteral("reason"), reason},
        {QStringLiteral("handle_token"), token},
    };
    message << QString() << kPortalSuspend << options;
    // The portal's request object for a token, before its answer names it.
    m_askedHandle =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
            .arg(m_sessionBus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_')),
                 token);
    m_pending = true;
    auto* call = new QDBusPendingCallWatcher(m_sessionBus.asyncCall(message, kCallTimeoutMs), this);
    connect(
        call, &QDBusPendingCallWatcher::finished, this,
        [this, reason](QDBusPendingCallWatcher* answered) { OnPortalAnswer(answered, reason); });
}

void SleepInhibitor::OnPortalAnswer(QDBusPendingCallWatcher* call, const QString& reason) {
    call->deleteLater();
    m_pending = false;
    m_askedHandle.clear();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        if (m_service == Service::Portal)
            qCDebug(lcDesktop, "the portal did not inhibit suspending: %s",
                    qUtf8Printable(reply.error().message()));
        // A portal that worked before may have gone: look again from the start.
        m_service = m_service == Service::Portal ? Service::Unknown : Service::LoginTrial;
    } else {
        m_service = Service::Portal;
        const QString handle = reply.value().path();
        if (m_wanted == reason) {
            m_held = reason;
            m_portalHandle = handle;
        } else {
            ClosePortalRequest(handle); // released or replaced while it was being asked for
        }
    }
    Update();
}

void SleepInhibitor::AskLogin(const QString& reason) {
    if (!m_systemBus)
        m_systemBus = m_openSystemBus();
    if (!m_systemBus->isConnected()) {
        qCDebug(lcDesktop, "no portal and no system bus: suspending is not inhibited");
        m_service = Service::None;
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(Latin1(kLoginService), Latin1(kLoginPath),
                                       Latin1(kLoginManager), QStringLiteral("Inhibit"));
    message << Latin1(kLoginWhat) << Latin1(kLoginWho) << reason << Latin1(kLoginMode);
    m_pending = true;
    auto* call = new QDBusPendingCallWatcher(m_systemBus->asyncCall(message, kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, reason](QDBusPendingCallWatcher* answered) { OnLoginAnswer(answered, reason); });
}

void SleepInhibitor::OnLoginAnswer(QDBusPendingCallWatcher* call, const QString& reason) {
    call->deleteLater();
    m_pending = false;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    if (reply.isError()) {
        if (m_service == Service::LoginTrial) {
            qCDebug(lcDesktop, "neither the portal nor logind inhibits suspending: %s",
                    qUtf8Printable(reply.error().message()));
            m_service = Service::None;
        } else {
            qCDebug(lcDesktop, "logind did not inhibit suspending: %s",
                    qUtf8Printable(reply.error().message()));
            m_service = Service::Unknown;
        }
    } else {
        m_service = Service::Login;
        // Not taken when released or replaced meanwhile: the descriptor closes with the reply.
        if (m_wanted == reason) {
            m_held = reason;
            m_loginFd = reply.value();
        }
    }
    Update();
}

void SleepInhibitor::ClosePortalRequest(const QString& handle) {
    // Sent without waiting for an answer, so that it goes also from the destructor; a request
    // that is gone already has ended its inhibition anyway.
    m_sessionBus.send(QDBusMessage::createMethodCall(
        Latin1(kPortalService), handle, Latin1(kPortalRequest), QStringLiteral("Close")));
}

void SleepInhibitor::OnPortalGone() {
    if (m_portalHandle.isEmpty())
        return;
    // Its request went with it; ask again, of whichever service is there now.
    m_portalHandle.clear();
    m_held.reset();
    m_service = Service::Unknown;
    Update();
}
