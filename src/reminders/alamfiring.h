#pragma once

#include "minutecheck.h"

#include <QObject>
#include <QPointer>

#include <exception>

class TAlamPopupWatch;
class TChangeNotices;
class TDesktopNotifications;

// The reminder check behind the main window's one-second timer: once a
// minute it looks for the reminders due since the last check and shows a
// pop-up for each, whose choices go to receiver, and sends it to the
// desktop's notifications when given. Each completed check is kept
// (lastcheck.h), so the next run knows which minutes it missed.
class TAlamFiring : public QObject
{
    Q_OBJECT
public:
    explicit TAlamFiring(QObject* receiver, TDesktopNotifications* notifications = nullptr, QObject* parent = nullptr);

    // The timer's tick, every second.
    void Tick();
    // Runs the firing statement for range into DbAccess->TimerData.
    static void OpenDue(const TMinuteRange& range);
    // The minutes between the previous run's last check and this run's first,
    // which no run looked at; the first check is made now if none was yet.
    TMinuteRange MissedSinceLastRun();
    // A pop-up whose reminder another workstation deletes or changes closes.
    void FollowChanges(TChangeNotices* notices);

signals:
    // A check completed: what is due next may have changed.
    void Checked();

private:
    void report(const std::exception& failure);

    TMinuteCheck m_check;
    QPointer<QObject> m_receiver;
    TDesktopNotifications* m_notifications;
    TAlamPopupWatch* m_popups;
    const QDateTime m_lastRun;
    bool m_checkedOnce = false;
    TMinuteRange m_missed;
    bool m_reporting = false;
};
