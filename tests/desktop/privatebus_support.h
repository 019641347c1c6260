#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A D-Bus daemon of the test's own, with no services to start: a call to a name nobody owns is
// answered at once with an error, whatever is installed on the machine.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus's address; empty when the daemon did not start.
    QString Address() const { return m_address; }
    // A connection of its own to the bus, as another process would have; closed with the bus.
    QDBusConnection Connect();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Puts the object's slots on the bus at the path, under the service's name.
void ServeObject(QDBusConnection& bus, const char* service, const char* path, QObject* object);

// Runs the event loop until done() holds or about timeoutMs have passed; whether it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for about ms, for what must not happen in that time.
void RunEventsFor(int ms);
