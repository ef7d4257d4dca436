// kesp-bench customers N [--keep DIR]
//
// Makes a fresh local database of N customers in 50 categories with 12 used
// fields of realistic Chinese and numeric text, then measures the customer
// list and prints one name=value per line:
//   fill_ms      FillCustomerList into a grid, all customers
//   select_ms    the same SELECT run by the sqlite3 shell, output to /dev/null
//   sort_ms      SortByColumn on a Chinese text column
//   export_xlsx_ms  ExportToExcel of the whole list to an .xlsx workbook, and
//                export_xlsx_cpu_ms the processor time it took (steadier than
//                the wall-clock figure on a machine that is busy with other work);
//                peak_rss_before_export_mb and peak_rss_after_xlsx_mb, the
//                process's peak resident memory before and after it, show what
//                the export adds
//   export_ms    ExportToExcel to an .xls file (an .xls sheet holds at most 65,536
//                rows: a larger list is cut to that for this figure, and
//                export_rows says how many rows were written)
//   peak_rss_mb  the process's peak resident memory
// then the quick search, after the figures above:
//   pinyin_load_ms  building ICU's transliterators and reading Unicode's
//                readings of Chinese characters (the program does it on a
//                worker thread while the operator logs in)
//   pinyin_fill_ms  FillCustomerList into a searchable grid (each distinct text
//                folded, with its pinyin); refill_ms the same fill into a plain
//                grid, for comparison; the median of three of each in turn;
//                _cpu_ms their processor times
//   rss_before_pinyin_mb, rss_after_pinyin_mb  the resident memory with a
//                plain grid of every customer, before and after it becomes
//                searchable; pinyin_extra_mb what its search texts hold (heap in
//                use after less before: the resident memory may not grow when
//                memory freed earlier is reused)
//   filter_ms    the median, over the queries "z", "zs", "zhang", "138",
//                "上海", "wxm" and "nonexistent" typed one character after
//                another, of the time from the last character to the filtered
//                grid drawn (1200x700, offscreen); filter_cpu_ms the median processor
//                time; filter_max_ms the longest;
//                filter_whole_query_ms and _max_ms the same for each whole query
//                at once on every row (a pasted text); filter_rows_N the rows
//                the Nth query shows, filter_ms_N and filter_cpu_ms_N its times
// With --keep DIR the database and the exported .xlsx and .xls stay in DIR.
//
// kesp-bench reminders N
//
// N reminders: half of them one-time, spread over 30 days either side of
// today (some missed, some seen), the rest daily, weekly and monthly. On
// SQLite, and on PostgreSQL when KESP_BENCH_PG holds a libpq connection
// string ("host=... port=... dbname=... user=...") of a database with the
// program's tables (made by kesp-initdb) that the bench may fill and empty,
// it prints the median of five runs, prefixed sqlite_ or pg_:
//   fill_all_ms      the reminder page's list under "全部提醒", state included
//   fill_missed_ms   the same under "错过"
//   fill_per_row_ms  the "全部提醒" list with one count query per one-time
//                    reminder for its state, for comparison
//   fire_ms          the firing query for one minute
//
// kesp-bench reliability
//
// The long runs of the reliability tests, on SQLite and, when KESP_BENCH_PG
// names a database with the program's tables that it may empty, on
// PostgreSQL, summed over both:
//   faults_injected   statements of the program's batches failed on purpose
//   faults_partial    of those, batches that left a partial write (goal 0)
//   kills, kills_damaged  SIGKILLs during large batches, and how many left
//                     anything but whole batches or a failed integrity check
//   hostile_texts     texts of the corpus; hostile_fields values checked
//                     (stored, read back, stored again, searched);
//                     hostile_altered how many came back different (goal 0)
//   workstation_ops, workstation_lost  two workstations for a minute on
//                     PostgreSQL: operations done, and changes lost or extra
//   outage_max_stall_ms  the longest the event loop did not answer while the
//                     server was away for a minute and after it came back,
//                     with the keep-alive every second and a command every
//                     five; only on the throwaway cluster KESP_TEST_PG names
//                     (scripts/bench-pg.sh), else -1
//
// kesp-bench import N
//
// Writes an .xlsx workbook of N customers in 12 columns (the program's own
// writer: inline strings), then prints:
//   xlsx_read_ms     every row read from the workbook, nothing stored
//   sqlite_import_ms the whole import into a fresh local database
//   pg_import_ms     the same into PostgreSQL, when KESP_BENCH_PG is set as above
//   xlsx_read_cpu_ms, sqlite_import_cpu_ms, pg_import_cpu_ms  the processor time of
//                    this process for each (steadier on a busy machine; PostgreSQL's
//                    own work is not in pg_import_cpu_ms)
//   peak_rss_mb      the process's peak resident memory
//
// kesp-bench backup N
//
// A fresh local database of N customers (as for customers), then, each the
// median of three runs:
//   backup_ms        one automatic backup: the online copy through a
//                    connection of its own, the integrity check, fsync and
//                    rename (the program runs it on a thread of its own)
//   backup_bytes     the size of the backup file
//   manual_backup_ms the same through the program's connection, as 备份 does
// and once:
//   operator_max_wait_ms  the longest the event loop stood still while the
//                    automatic backup of the start of the day ran, the window
//                    writing a row every 10 ms meanwhile (a write waits while
//                    the backup reads the database): the operator's delay
//
// kesp-bench workstations
//
// PostgreSQL only (KESP_BENCH_PG as above; the bench fills the database with
// 100,000 customers and empties it at the end): two connections, one changing
// a customer, the other listening for the change notice and refilling its
// grid of every customer, seven times a second apart:
//   notice_ms        the median from the change's commit to the other's
//                    refilled grid (goal at most 1,000)
//   refresh_ms       the median of the grid refill alone
//   notices          how many of the changes arrived

#include "bench.h"
#include "workers.h"

#include "common/exceptionhandler.h"
#include "common/messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: kesp-bench customers N [--keep DIR]\n"
                           "       kesp-bench reminders N\n"
                           "       kesp-bench import N\n"
                           "       kesp-bench backup N\n"
                           "       kesp-bench reliability\n"
                           "       kesp-bench workstations\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TKespApplication app(argc, argv);
    // The reliability figures kill and run copies of this program as workers.
    const int workerExit = RunWorkerIfAsked(argc, argv);
    if (workerExit >= 0)
        return workerExit;
    const QStringList args = app.arguments().mid(1);
    if (args == QStringList{QStringLiteral("reliability")} || args == QStringList{QStringLiteral("workstations")}) {
        TKespException handler;
        ExceptionHandler = &handler;
        MessageTesting::begin();
        QTemporaryDir temporary;
        if (args[0] == QLatin1String("reliability"))
            RunReliabilityBench(temporary.path());
        else
            RunWorkstationsBench(temporary.path());
        return 0;
    }
    if (args.size() < 2)
        return usage();
    bool ok = false;
    const int count = args[1].toInt(&ok);
    if (!ok || count < 0)
        return usage();
    QTemporaryDir temporary;
    QString directory = temporary.path();
    if (args.size() == 4 && args[2] == QLatin1String("--keep") && args[0] == QLatin1String("customers")) {
        directory = args[3];
        QDir().mkpath(directory);
        QFile::remove(QDir(directory).filePath(QStringLiteral("data.dat")));
    } else if (args.size() != 2) {
        return usage();
    }

    TKespException handler;
    ExceptionHandler = &handler;
    MessageTesting::begin();
    if (args[0] == QLatin1String("customers"))
        RunCustomersBench(count, directory);
    else if (args[0] == QLatin1String("reminders"))
        RunRemindersBench(count, directory);
    else if (args[0] == QLatin1String("import"))
        RunImportBench(count, directory);
    else if (args[0] == QLatin1String("backup"))
        RunBackupBench(count, directory);
    else
        return usage();
    return 0;
}
