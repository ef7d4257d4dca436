/*
 * Stands in for the desktop notification service on a D-Bus connection. Once registerOn has
 * exported the object and taken the service name, each Notify call is stored in received and
 * answered with the next id from 1. CloseNotification calls go to closed, and useAction lets the
 * test raise ActionInvoked as if the operator had clicked.
 */
#include "fakenotifications.h"

namespace {

// Reasons of NotificationClosed.
const uint ClosedByCall = 3;

} // namespace

bool FakeNotifications::registerOn(QDBusConnection bus)
{
    // The object path is exported before the name is taken, and && skips taking the name when
    // exporting fails.
    return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

void FakeNotifications::useAction(uint id, const QString& actionKey)
{
    emit ActionInvoked(id, actionKey);
}

uint FakeNotifications::Notify(const QString& appName, uint, const QString& appIcon, const QString& summary,
                               const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    // The id is the number of stored notifications plus one, so ids run 1, 2, 3. replacesId is
    // ignored, so every call adds a new record.
    const uint id = received.size() + 1;
    received.append({id, appName, appIcon, summary, body, actions, hints});
    return id;
}

void FakeNotifications::CloseNotification(uint id)
{
    closed.append(id);
    // The reason is ClosedByCall, telling the client that the close came from its own call.
    emit NotificationClosed(id, ClosedByCall);
}

QStringList FakeNotifications::GetCapabilities() const
{
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
}

QString FakeNotifications::GetServerInformation(QString& vendor, QString& version, QString& specVersion) const
{
    vendor = QStringLiteral("Kesp tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}
