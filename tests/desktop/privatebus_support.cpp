/*
 * Runs a dbus-daemon from a configuration written to a temporary folder and hands out connections
 * to it. The constructor blocks until the daemon prints its address, and the address stays empty
 * if the start fails. Connect remembers each connection's name, so that the destructor can close
 * them all before it stops the daemon.
 */
#include "privatebus_support.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {

// A session bus that listens in the test's folder, lets every connection own any name and
// starts nothing.
constexpr char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

constexpr int kStartMs = 10000;

} // namespace

PrivateBus::PrivateBus() {
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QString::fromLatin1(kConfig).arg(m_dir.path()).toUtf8()) < 0)
        return;
    config.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    const QDeadlineTimer deadline(kStartMs);
    // Output may arrive in pieces, so this waits for a whole line, and gives up early if the
    // daemon exits.
    while (!m_daemon.canReadLine() && !deadline.hasExpired() &&
           m_daemon.state() != QProcess::NotRunning)
        m_daemon.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(kStartMs))
        m_daemon.kill();
}

QDBusConnection PrivateBus::Connect() {
    // Qt returns the existing connection for a name already in use, so each name must be new
    // across all buses.
    static int serial = 0;
    const QString name = QStringLiteral("private-bus-%1").arg(++serial);
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

void ServeObject(QDBusConnection& bus, const char* service, const char* path, QObject* object) {
    // The object goes first, so that whoever sees the service's name finds the object there.
    bus.registerObject(QString::fromLatin1(path), object, QDBusConnection::ExportAllSlots);
    bus.registerService(QString::fromLatin1(service));
}
