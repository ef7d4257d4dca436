#pragma once

#include <QDateTime>
#include <QString>

// The reminder that comes due next today, after the current minute of the
// database's clock.
struct TNextAlam
{
    QDateTime Due;
    QString Title;

    bool IsValid() const { return Due.isValid(); }
};

// Reads it through DbAccess->TimerData; invalid when nothing is due any more today.
TNextAlam NextAlamToday();
