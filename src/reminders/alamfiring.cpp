#include "alamfiring.h"

#include "alam.h"
#include "alampopup.h"
#include "alampopupwatch.h"
#include "desktopnotifications.h"
#include "lastcheck.h"
#include "missedreminders.h"

#include "common/clock.h"
#include "common/exceptionhandler.h"
#include "data/changenotices.h"
#include "data/dbaccess.h"

#include <QScopedValueRollback>

TAlamFiring::TAlamFiring(QObject* receiver, TDesktopNotifications* notifications, QObject* parent)
    : QObject(parent)
    , m_receiver(receiver)
    , m_notifications(notifications)
    , m_popups(new TAlamPopupWatch(this))
    , m_lastRun(ReadLastCheck())
{
}

void TAlamFiring::FollowChanges(TChangeNotices* notices)
{
    connect(notices, &TChangeNotices::AlamsChanged, m_popups, &TAlamPopupWatch::CheckPopups);
}

void TAlamFiring::OpenDue(const TMinuteRange& range)
{
    DbAccess->OpenTimerQuery(DueAlamStatement(range));
}

void TAlamFiring::Tick()
{
    if (!m_check.IsNewMinute(Clock::now()))
        return;
    TMinuteRange range;
    try {
        range = m_check.Cover(DatabaseNow());
        if (range.IsEmpty())
            return;
        OpenDue(range);
    } catch (const std::exception& failure) {
        // The failed minutes count as checked and are not tried again: the
        // next check covers its own minute only, as after a start.
        m_check.Restart();
        report(failure);
        return;
    }
    if (!m_checkedOnce) {
        m_checkedOnce = true;
        m_missed = MissedRange(m_lastRun, range.After);
    }
    TResultSet& due = DbAccess->TimerData;
    QList<QPointer<TFormShowAlam>> popups;
    for (; !due.Eof(); due.Next()) {
        const QString title = due.Fields(2).AsString();
        const QString content = due.Fields(3).AsString();
        TFormShowAlam* popup = ShowAlamPopup(due.Fields(0).AsString(), title, content,
                                             due.Fields(1).AsInteger() != RepeatOnce, m_receiver);
        if (m_notifications)
            m_notifications->Show(popup, title, content);
        popups.append(popup);
    }
    // A pop-up whose reminder could not be read stays open until the operator closes it.
    try {
        for (const QPointer<TFormShowAlam>& popup : popups) {
            if (popup)
                m_popups->Watch(popup);
        }
    } catch (const std::exception& failure) {
        report(failure);
    }
    WriteLastCheck(range.UpTo);
    emit Checked();
}

TMinuteRange TAlamFiring::MissedSinceLastRun()
{
    Tick();
    return m_missed;
}

// The error box waits for the operator while the timer goes on ticking; a
// check failing meanwhile adds no second box on top of the first.
void TAlamFiring::report(const std::exception& failure)
{
    if (m_reporting)
        return;
    const QScopedValueRollback<bool> reporting(m_reporting, true);
    ExceptionHandler->ReportException(failure);
}
