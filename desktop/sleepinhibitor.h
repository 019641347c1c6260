#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Keeps the session from suspending while idle, for as long as it is held: through the desktop
// portal's Inhibit on the session bus where there is one, else through logind's Inhibit on the
// system bus, whose file descriptor is the inhibition. At most one inhibition is asked for or held
// at a time: a new reason releases the one held before asking again, and an answer that comes
// after the hold was released or changed is released at once. Every call is asynchronous. With
// neither service the inhibitor does nothing and says so once, in the lumbra.desktop log.
class SleepInhibitor : public QObject {
    Q_OBJECT

public:
    using BusOpener = std::function<QDBusConnection()>;

    // How long an Inhibit call may stay unanswered before it counts as failed.
    static constexpr int kCallTimeoutMs = 10000;

    // systemBus opens the system bus; it is called once, and only when the portal fails.
    SleepInhibitor(QDBusConnection sessionBus, BusOpener systemBus, QObject* parent = nullptr);
    ~SleepInhibitor() override;

    // Holds an inhibition for the reason given (what is playing); a held one with another reason
    // is replaced.
    void Hold(const QString& reason);
    // Releases what is held, and what is still being asked for once it is answered.
    void Release();

private:
    // Which service inhibits: not known yet (the portal is asked first), logind being tried
    // after the portal failed, one that answered, or neither.
    enum class Service { Unknown, LoginTrial, Portal, Login, None };

    void Update();
    void DropHeld();
    void AskPortal(const QString& reason);
    void AskLogin(const QString& reason);
    void OnPortalAnswer(QDBusPendingCallWatcher* call, const QString& reason);
    void OnLoginAnswer(QDBusPendingCallWatcher* call, const QString& reason);
    void ClosePortalRequest(const QString& handle);
    void OnPortalGone();

    QDBusConnection m_sessionBus;
    BusOpener m_openSystemBus;
    std::optional<QDBusConnection> m_systemBus;
    QDBusServiceWatcher* m_portalWatch = nullptr;
    Service m_service = Service::Unknown;

    std::optional<QString> m_wanted;   // the reason to hold for; none when released
    bool m_pending = false;            // an Inhibit call is in flight
    std::optional<QString> m_held;     // the reason of the inhibition held
    QString m_askedHandle;             // the portal's request object while it is being asked for
    QString m_portalHandle;            // the portal's request object, while held through it
    QDBusUnixFileDescriptor m_loginFd; // logind's descriptor, while held through it
    int m_token = 0;
};
