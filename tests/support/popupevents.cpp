/*
 * Records what reminder pop-ups do during a test. PopupLog watches Show events application-wide
 * and keeps guarded pointers to the TFormShowAlam windows it sees. AlamEventLog receives the
 * events the pop-ups post and stores them as short strings. Each log hands over and clears its
 * records on take().
 */
#include "popupevents.h"

#include "reminders/alamevents.h"
#include "reminders/alampopup.h"

#include <QCoreApplication>
#include <QTextEdit>

PopupLog::PopupLog()
{
    // Installed on the application, the filter sees events of every object, so a pop-up created
    // anywhere is caught.
    QCoreApplication::instance()->installEventFilter(this);
}

PopupLog::~PopupLog()
{
    QCoreApplication::instance()->removeEventFilter(this);
    // m_all is used rather than m_shown, because take() empties m_shown while pop-ups taken
    // earlier may still be open.
    for (const QPointer<TFormShowAlam>& popup : std::as_const(m_all)) {
        if (popup)
            popup->close();
    }
    // Runs the deletions that closing may post, so no pop-up outlives the log.
    FlushDeletes();
}

QList<TFormShowAlam*> PopupLog::take()
{
    QList<TFormShowAlam*> shown;
    for (const QPointer<TFormShowAlam>& popup : std::as_const(m_shown)) {
        // A pop-up already deleted leaves a null QPointer and is skipped.
        if (popup)
            shown.append(popup);
    }
    m_shown.clear();
    return shown;
}

QStringList PopupLog::takeTitles()
{
    QStringList titles;
    for (TFormShowAlam* popup : take())
        titles.append(popup->mmoTitle->toPlainText());
    return titles;
}

bool PopupLog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* popup = qobject_cast<TFormShowAlam*>(watched)) {
            // A pop-up shown twice is recorded twice.
            m_shown.append(popup);
            m_all.append(popup);
        }
    }
    return QObject::eventFilter(watched, event);
}

QStringList AlamEventLog::take()
{
    // Delivers events already posted to this object, so take() sees what the pop-ups posted before
    // this call.
    QCoreApplication::sendPostedEvents(this);
    QStringList events;
    events.swap(m_events);
    return events;
}

bool AlamEventLog::event(QEvent* event)
{
    // Any TAlamEvent is consumed by returning true, even one whose type is not listed below, which
    // leaves no entry.
    const auto* alamEvent = dynamic_cast<const TAlamEvent*>(event);
    if (!alamEvent)
        return QObject::event(event);
    const QString id = QString::number(alamEvent->Id);
    if (event->type() == WM_ALAMDELETE)
        m_events.append(QStringLiteral("delete ") + id);
    else if (event->type() == WM_ALAMSEEN)
        m_events.append(QStringLiteral("seen ") + id);
    else if (event->type() == WM_ALAMSNOOZE)
        m_events.append(QStringLiteral("snooze %1 %2").arg(id).arg(alamEvent->SnoozeKind));
    return true;
}

QDateTime Moment(const QString& text)
{
    // Milliseconds are read only when the text has a dot. A text in neither format gives an
    // invalid QDateTime.
    const QString format = text.contains(QLatin1Char('.')) ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                                           : QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return QDateTime::fromString(text, format);
}

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
