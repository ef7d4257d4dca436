#pragma once

#include "minutecheck.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One occurrence of a reminder that came due while the program was not running.
struct TMissedAlam
{
    QString Id;
    QDateTime Due;
    int ReDay = 0;
    QString Title;
    QString Content;
};

// The minutes after the last check of the previous run (lastCheck) up to the
// first check of this one (firstCheckAfter), at most the last seven days.
// Empty on the first run ever and when the clock went back.
TMinuteRange MissedRange(const QDateTime& lastCheck, const QDateTime& firstCheckAfter);

// The reminders due in range, each due minute once, the newest first.
QList<TMissedAlam> MissedAlams(const TMinuteRange& range);
