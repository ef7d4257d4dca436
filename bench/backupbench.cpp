#include "bench.h"

#include "app/autobackupschedule.h"
#include "common/globals.h"
#include "data/autobackup.h"
#include "data/dbaccess.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

const int Runs = 3;
// How often the operator's stand-in writes while the automatic backup runs.
const int WriteIntervalMilliseconds = 10;

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The automatic backup as the program starts it after login: on its own
// thread, while the window writes a row every few milliseconds. Returns the
// longest the window's event loop stood still meanwhile (a write waiting for
// the backup's read lock included).
qint64 operatorWaitDuringScheduledBackup()
{
    QDir(ReadAutoBackupSettings().Folder).removeRecursively();
    TAutoBackupSchedule schedule;
    QTimer writer;
    QElapsedTimer sinceLastWrite;
    qint64 longestWait = 0;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        longestWait = std::max(longestWait, sinceLastWrite.elapsed() - WriteIntervalMilliseconds);
        DbExecute(QStringLiteral("update Oper set Remark=Remark where OperName='Admin'"));
        sinceLastWrite.start();
    });
    QObject::connect(&schedule, &TAutoBackupSchedule::BackupEnded, [] { QCoreApplication::exit(0); });
    sinceLastWrite.start();
    writer.start(WriteIntervalMilliseconds);
    QTimer::singleShot(0, &schedule, &TAutoBackupSchedule::Start);
    QCoreApplication::exec();
    return longestWait;
}

} // namespace

void RunBackupBench(int count, const QString& directory)
{
    SetAppPath(directory);
    DbMode = TDbMode::LocalFile;
    const QString database = LocalDatabaseFile();
    CreateSqliteDatabase(database);
    MakeBenchCustomers(database, count);
    ConnectBenchDatabase();

    QTextStream out(stdout);
    const TAutoBackupSettings settings = ReadAutoBackupSettings();
    QList<qint64> automatic;
    QString backup;
    QElapsedTimer timer;
    for (int run = 0; run < Runs; ++run) {
        timer.start();
        backup = TakeAutoBackup(database, settings, QDateTime::currentDateTime().addDays(run));
        automatic.append(timer.elapsed());
    }
    out << "backup_ms=" << median(automatic) << '\n';
    out << "backup_bytes=" << QFileInfo(backup).size() << '\n';

    QList<qint64> manual;
    for (int run = 0; run < Runs; ++run) {
        timer.start();
        DbBackup(AppPath + QStringLiteral("manual.dat"));
        manual.append(timer.elapsed());
    }
    out << "manual_backup_ms=" << median(manual) << '\n';
    out << "operator_max_wait_ms=" << operatorWaitDuringScheduledBackup() << '\n';
    out.flush();
    delete DbAccess;
    DbAccess = nullptr;
}
