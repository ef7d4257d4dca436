#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>

class TFormShowAlam;

// Sends each reminder pop-up to the desktop's notification service
// (org.freedesktop.Notifications), so a reminder is seen on another workspace
// or over a full-screen program too. The notification offers what the pop-up's
// buttons do: "看到了", and "再次提醒" (in 5 minutes) for a one-time reminder,
// which is also marked critical. Using one closes the other. Without the
// service the pop-up is shown alone.
class TDesktopNotifications : public QObject
{
    Q_OBJECT
public:
    explicit TDesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // Never waits for the service: its answer comes later, or never.
    void Show(TFormShowAlam* popup, const QString& title, const QString& content);

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    void closeNotification(uint id);

    QDBusConnection m_bus;
    QHash<uint, QPointer<TFormShowAlam>> m_shown;
    // Whether the service reads the body as markup, so < and & must be escaped.
    bool m_bodyMarkup = true;
};
