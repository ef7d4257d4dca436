/*
 * Mirrors reminder pop-ups as desktop notifications over D-Bus. Show sends Notify without waiting;
 * once the service answers with an id, m_shown maps that id to the pop-up. An invoked action then
 * drives the pop-up's own button or snooze action, and the pop-up's destruction closes its
 * notification. The constructor subscribes to the service's two signals and asks for its
 * capabilities once, which decides whether bodies are escaped. Without a bus connection nothing is
 * subscribed or sent.
 */
#include "desktopnotifications.h"

#include "alampopup.h"

#include <QAction>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPushButton>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString AppName = QStringLiteral("客户档案");
const QString AppIcon = QStringLiteral("org.kesp.Kesp");
const QString SeenAction = QStringLiteral("seen");
const QString SnoozeAction = QStringLiteral("snooze");
const uchar NormalUrgency = 1;
const uchar CriticalUrgency = 2;
// The service's own choice of how long a notification stays.
const int ServerTimeout = -1;
// A bubble shows a few lines; the pop-up holds the whole content.
const int MaxBodyCharacters = 1000;

// Every call goes to the same service, object path and interface.
QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

} // namespace

TDesktopNotifications::TDesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    // With no connection no signal is subscribed, and Show returns at once too.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
    auto* capabilities =
        new QDBusPendingCallWatcher(m_bus.asyncCall(notificationsCall(QStringLiteral("GetCapabilities"))), this);
    // Until this answer arrives, and when it is invalid, m_bodyMarkup keeps its default true, so
    // bodies are escaped.
    connect(capabilities, &QDBusPendingCallWatcher::finished, this, [this, capabilities] {
        capabilities->deleteLater();
        const QDBusPendingReply<QStringList> reply = *capabilities;
        if (reply.isValid())
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
    });
}

void TDesktopNotifications::Show(TFormShowAlam* popup, const QString& title, const QString& content)
{
    if (!m_bus.isConnected())
        return;
    // Content over 1000 characters keeps its first 1000 plus an ellipsis: 1500 characters become
    // 1001.
    QString body = content.size() > MaxBodyCharacters ? content.left(MaxBodyCharacters) + QChar(0x2026) : content;
    // Escaping follows the cut, so the cut never splits an entity such as &amp;.
    if (m_bodyMarkup)
        body = body.toHtmlEscaped();
    // The list alternates action keys and their captions; repeating reminders offer only the first
    // pair.
    QStringList actions{SeenAction, QStringLiteral("看到了")};
    if (!popup->Repeating)
        actions << SnoozeAction << QStringLiteral("再次提醒");
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(popup->Repeating ? NormalUrgency : CriticalUrgency)},
        {QStringLiteral("desktop-entry"), AppIcon},
    };
    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    // Replaces-id 0 asks for a new notification rather than replacing one.
    call << AppName << uint(0) << AppIcon << title << body << actions << hints << ServerTimeout;

    auto* answer = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    QPointer<TFormShowAlam> target(popup);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, target] {
        answer->deleteLater();
        const QDBusPendingReply<uint> reply = *answer;
        if (!reply.isValid())
            return;
        const uint id = reply.value();
        // The pop-up closed before the answer came, so its notification is closed at once and
        // never recorded.
        if (!target) {
            closeNotification(id);
            return;
        }
        m_shown.insert(id, target);
        // If actionInvoked or notificationClosed already removed the id, remove returns 0 and no
        // CloseNotification is sent.
        connect(target, &QObject::destroyed, this, [this, id] {
            if (m_shown.remove(id))
                closeNotification(id);
        });
    });
}

// The notification's choice is the pop-up's own: its button or snooze item
// posts the choice and closes the pop-up.
void TDesktopNotifications::actionInvoked(uint id, const QString& actionKey)
{
    // take removes the entry before the click, so closing the pop-up triggers no CloseNotification
    // from the destroyed handler.
    const QPointer<TFormShowAlam> popup = m_shown.take(id);
    if (!popup)
        return;
    // An unknown key, or a snooze on a repeating reminder, puts the entry back so the pop-up stays
    // linked.
    if (actionKey == SeenAction)
        popup->btnOkSave->click();
    else if (actionKey == SnoozeAction && !popup->Repeating)
        popup->N51->trigger();
    else
        m_shown.insert(id, popup);
}

// A notification dismissed without a choice leaves the pop-up on screen.
void TDesktopNotifications::notificationClosed(uint id, uint)
{
    // Once removed, the pop-up's later destruction sends no CloseNotification for a notification
    // already gone.
    m_shown.remove(id);
}

void TDesktopNotifications::closeNotification(uint id)
{
    QDBusMessage call = notificationsCall(QStringLiteral("CloseNotification"));
    call << id;
    // The reply is not waited for or checked.
    m_bus.asyncCall(call);
}
