/*
 * Works out the minutes missed between two runs and loads the reminders due in them with
 * MissedAlamStatement.
 */
#include "missedreminders.h"

#include "alam.h"

#include "data/dbaccess.h"

namespace {

const qint64 MaxAwaySeconds = 7 * 24 * 60 * 60;

} // namespace

TMinuteRange MissedRange(const QDateTime& lastCheck, const QDateTime& firstCheckAfter)
{
    if (!lastCheck.isValid() || !firstCheckAfter.isValid())
        return {};
    // The start is clamped to seven days back: a last check 30 days before the first check gives
    // the first check minus seven days up to the first check.
    return {qMax(lastCheck, firstCheckAfter.addSecs(-MaxAwaySeconds)), firstCheckAfter};
}

QList<TMissedAlam> MissedAlams(const TMinuteRange& range)
{
    QList<TMissedAlam> missed;
    if (range.IsEmpty())
        return missed;
    DbAccess->OpenQuery(MissedAlamStatement(range));
    for (TResultSet& due = DbAccess->QueryData; !due.Eof(); due.Next()) {
        // Columns 0 to 4 fill Id, ReDay, Title, Content and Due in that order.
        missed.append({due.Fields(0).AsString(), due.Fields(4).AsDateTime(), due.Fields(1).AsInteger(),
                       due.Fields(2).AsString(), due.Fields(3).AsString()});
    }
    return missed;
}
