/*
 * Finds today's next reminder by querying the minutes from the current one to 23:59 with
 * DueAlamStatement and reading the first row.
 */
#include "nextalam.h"

#include "alam.h"
#include "minutecheck.h"

#include "data/dbaccess.h"

namespace {

const QTime LastMinute(23, 59);
const int TitleColumn = 2;
const int DueColumn = 4;

} // namespace

TNextAlam NextAlamToday()
{
    const QDateTime now = DatabaseNow();
    const TMinuteRange rest{StartOfMinute(now), QDateTime(now.date(), LastMinute)};
    if (rest.IsEmpty())
        return {};
    DbAccess->OpenTimerQuery(DueAlamStatement(rest));
    // Only the first row is read; it gives both due moment and title.
    const TResultSet& due = DbAccess->TimerData;
    if (due.Eof())
        return {};
    return {due.Fields(DueColumn).AsDateTime(), due.Fields(TitleColumn).AsString()};
}
