/*
 * Starts a private dbus-daemon and takes the bus address from the first line it prints. Each name
 * passed to connect is remembered, so the destructor can disconnect it before killing the daemon.
 */
#include "privatesessionbus.h"

namespace {

const int StartMilliseconds = 10000;

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(StartMilliseconds))
        return;
    // Waits in steps of up to 10 s until a whole line is there. If the output stops, readLine gets
    // what is buffered or nothing, and an empty address makes available() false.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(StartMilliseconds)) { }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished();
}

QDBusConnection PrivateSessionBus::connect(const QString& name)
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}
