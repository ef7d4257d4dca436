/*
 * Times how the reminder page and the due-reminder query scale with the number of reminders, on a
 * fresh SQLite file and, when KESP_BENCH_PG is usable, on PostgreSQL. measure fills Alam with
 * generated rows and then times four things: filling the view with all rows, with missed rows
 * only, with all rows plus one state query per row, and the firing query for the current minute.
 * Each result is printed as a median, prefixed by the engine. LoginOper and Alam last across both
 * runs, while each measure call opens and deletes its own DbAccess.
 */
#include "bench.h"

#include "common/clock.h"
#include "common/globals.h"
#include "data/dbaccess.h"
#include "data/schema.h"
#include "operators/loginoper.h"
#include "reminders/alam.h"
#include "reminders/alamfiring.h"
#include "reminders/alamlist.h"
#include "reminders/minutecheck.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Rows per multi-row insert, which keeps each statement bounded.
const int RowsPerInsert = 500;
// An odd count, so the median is a single middle run.
const int Runs = 5;

// Fills Alam through the program's own connection; making the data is not what is measured.
void makeReminders(int count)
{
    // Fixed seed, so each bench run draws the same sequence of values.
    QRandomGenerator random(20261211);
    const QDate today = Clock::now().date();
    QStringList values;
    // Sends the gathered rows as one insert and clears the list; it does nothing when no rows are
    // waiting, so the final call after the loop is harmless.
    const auto flush = [&values] {
        if (values.isEmpty())
            return;
        DbExecute(QStringLiteral("insert into Alam(iHour,iMinute,iMonWeek,ReDay,AlamDate,ReTitle,Remark,OperName,"
                                 "sGUID,bLook) values ")
                  + values.join(QLatin1Char(',')));
        values.clear();
    };
    for (int i = 0; i < count; ++i) {
        int reDay = 1;
        int monWeek = 1;
        QDate date = today;
        int seen = 0;
        // Even rows are one-time reminders dated from 30 days before today to 30 days after, and
        // about a quarter of them are already seen. Odd rows repeat, with ReDay cycling 2, 3, 4
        // for i = 1, 3, 5.
        if (i % 2 == 0) {
            date = today.addDays(random.bounded(61) - 30);
            seen = random.bounded(4) == 0 ? 1 : 0;
        } else {
            reDay = 2 + (i / 2) % 3;
            // For a weekly reminder, monWeek is the drawn weekday digits read as a number, so days
            // 1, 3 and 5 give 135; when no day is drawn, it falls back to 1.
            if (reDay == RepeatWeekly) {
                QString digits;
                for (int day = 1; day <= 7; ++day) {
                    if (random.bounded(2))
                        digits += QString::number(day);
                }
                monWeek = digits.isEmpty() ? 1 : digits.toInt();
            } else if (reDay == RepeatMonthly) {
                // For a monthly reminder, a day from 1 to 31.
                monWeek = random.bounded(31) + 1;
            }
        }
        // The values follow the column order in flush; titles are numbered i + 1 so that each
        // differs, and sGUID is left empty.
        values.append(QStringLiteral("(%1,%2,%3,%4,'%5','客户回访 %6','电话联系，确认上次的订单和售后服务',"
                                     "'Admin','',%7)")
                          .arg(random.bounded(24))
                          .arg(random.bounded(60))
                          .arg(monWeek)
                          .arg(reDay)
                          .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
                          .arg(i + 1)
                          .arg(seen));
        if (values.size() == RowsPerInsert)
            flush();
    }
    flush();
}

// The state marking done the costly way: one count query per one-time reminder.
void markMissedRowByRow(QTreeWidget* view)
{
    // The same test in each engine's dialect: an unseen one-time reminder dated before today, or
    // dated today with its hour already past.
    const QString statement = DbMode == TDbMode::Server
        ? QStringLiteral("select count(ID) from Alam where ID=%1 and   ( (AlamDate=GetDate()::date and "
                         "extract(hour from GetDate())>iHour ) or  (AlamDate<GetDate()::date)  )  and bLook=0 and "
                         "ReDay = 1")
        : QStringLiteral("select count(ID) from Alam where ID=%1 and  ((date(AlamDate)=Date() and "
                         "Hour(Time())>iHour ) Or (date(AlamDate)<Date()) ) and bLook=0 and ReDay = 1");
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = view->topLevelItem(row);
        // Only rows whose repeat column shows the one-time caption are queried, one statement
        // each, using the ID in column 0; a match is marked in column 5.
        if (item->text(1) == RepeatCaptions.at(RepeatOnce) && DbQueryInteger(statement.arg(item->text(0))) > 0)
            item->setText(5, StateMissed);
    }
}

// The median of a few runs, in milliseconds to a tenth: the firing query takes less than one.
QString median(const std::function<void()>& run)
{
    // Nanosecond times are sorted, and Runs / 2 picks index 2 of 5. Dividing by 1e6 gives
    // milliseconds to one decimal, so 734512 ns prints as 0.7.
    QVector<qint64> times;
    QElapsedTimer timer;
    for (int i = 0; i < Runs; ++i) {
        timer.start();
        run();
        times.append(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return QString::number(times.at(Runs / 2) / 1e6, 'f', 1);
}

void measure(const QString& prefix, int count)
{
    // A fresh connection per engine; the end of this function deletes it.
    ConnectBenchDatabase();
    DbExecute(QStringLiteral("delete from Alam"));
    makeReminders(count);

    // The reminder page's list.
    TAlamListView view({{1, false}, {80, false}, {180, true}, {150, true}, {280, true}, {72, true}}, 16);
    QTextStream out(stdout);
    out << prefix << "fill_all_ms=" << median([&view] { Alam->FillList(&view, FilterAll, QString()); }) << '\n';
    // The row counts are read after the last of the runs, which all fill the same view.
    out << prefix << "rows=" << view.topLevelItemCount() << '\n';
    out << prefix << "fill_missed_ms=" << median([&view] { Alam->FillList(&view, FilterMissed, QString()); }) << '\n';
    out << prefix << "missed_rows=" << view.topLevelItemCount() << '\n';
    out << prefix << "fill_per_row_ms=" << median([&view] {
        Alam->FillList(&view, FilterAll, QString());
        markMissedRowByRow(&view);
    }) << '\n';
    // The current minute is fixed once, so every run queries the same range.
    const TMinuteRange minute = TMinuteRange::Minute(Clock::now());
    out << prefix << "fire_ms=" << median([&minute] { TAlamFiring::OpenDue(minute); }) << '\n';
    out << prefix << "fire_rows=" << DbAccess->TimerData.RecordCount() << '\n';
    out.flush();

    // Leaves Alam empty for the next engine.
    DbExecute(QStringLiteral("delete from Alam"));
    delete DbAccess;
    DbAccess = nullptr;
}

} // namespace

void RunRemindersBench(int count, const QString& directory)
{
    // The SQLite file and the program's files go into directory.
    SetAppPath(directory);
    LoginOper = new TLoginOper;
    LoginOper->OperName = QStringLiteral("Admin");
    Alam = new TAlam;

    DbMode = TDbMode::LocalFile;
    CreateSqliteDatabase(AppPath + QStringLiteral("data.dat"));
    measure(QStringLiteral("sqlite_"), count);

    const QString server = qEnvironmentVariable("KESP_BENCH_PG");
    if (!server.isEmpty() && UseBenchServer(server))
        measure(QStringLiteral("pg_"), count);

    delete Alam;
    Alam = nullptr;
    delete LoginOper;
    LoginOper = nullptr;
}
