#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The desktop's services, as the tests' own: a notification server, a desktop portal that
// inhibits and logind. Each serves on the connection it is given and records what it is asked.

// org.freedesktop.Notifications: records each Notify and answers with the ids it is given, or
// never answers at all.
class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };

    explicit NotificationServer(QDBusConnection bus);

    // The summaries of the notices, in order.
    QStringList Summaries() const;

    std::vector<Notice> notices;
    int capabilityCalls = 0;
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
    std::vector<uint> ids{17}; // the ids answered, in turn; the last one repeats
    bool answers = true;

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);

private:
    QDBusConnection m_bus;
};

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

    explicit Portal(QDBusConnection bus);

    // Gives up the portal's name, as a portal that ends does.
    void Leave();
    // Sends the answers held back.
    void AnswerHeld();
    // The reasons of the open inhibitions.
    std::vector<QString> OpenReasons() const;

    std::vector<Inhibition> inhibitions;
    std::map<QString, QString> open; // handle -> reason
    size_t mostOpen = 0;
    int closes = 0;
    int unknownCloses = 0; // of requests that were not open
    bool holdAnswers = false;

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options);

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

    explicit Login(QDBusConnection bus);
    ~Login() override;
    Login(const Login&) = delete;
    Login& operator=(const Login&) = delete;

    // How many inhibitions the callers still hold.
    size_t Open() const;

    std::vector<Inhibition> inhibitions;
    size_t mostOpen = 0;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

private:
    QDBusConnection m_bus;
};
