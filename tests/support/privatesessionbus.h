#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus session bus of the test's own (dbus-daemon --session), so desktop
// services can be stood in for without touching the operator's session.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    // False when dbus-daemon is missing or did not start.
    bool available() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under this name.
    QDBusConnection connect(const QString& name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};
