#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

#include "eventwaits.h"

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

// How long a test waits for what goes over the bus (WaitUntil, eventwaits.h).
inline constexpr std::chrono::seconds kBusWait{5};
