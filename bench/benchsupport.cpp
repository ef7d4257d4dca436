/*
 * Helpers shared by the benches: pointing the program's configuration at a PostgreSQL server,
 * opening the global DbAccess, and reading memory figures from /proc/self/status and from glibc's
 * allocator.
 */
#include "bench.h"

#include "common/exceptions.h"
#include "common/globals.h"
#include "common/inifile.h"
#include "data/dbaccess.h"

#include <QFile>
#include <QTextStream>

#include <malloc.h>

// Reaches the server named by a libpq connection string the way the program
// does: Config.ini names the database, libpq's variables the rest.
bool UseBenchServer(const QString& connectionInfo)
{
    QString database;
    // Each space-separated key=value pair is cut at its first '=', so a value may itself hold '='.
    // For "host=h port=5433 dbname=k", PGHOST becomes h, PGPORT becomes 5433, and k names the
    // database. Keys other than these five are ignored.
    for (const QString& pair : connectionInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("dbname"))
            database = value;
        else if (key == QLatin1String("host") || key == QLatin1String("port") || key == QLatin1String("user")
                 || key == QLatin1String("password"))
            qputenv(qPrintable(QStringLiteral("PG") + key.toUpper()), value.toUtf8());
    }
    if (database.isEmpty()) {
        QTextStream(stderr) << "KESP_BENCH_PG names no dbname\n";
        return false;
    }
    // Config.ini is given the server settings, and DbMode switches to Server, only once a dbname
    // has been found.
    TIniFile ini(ConfigFileName());
    ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("DB"), 2);
    ini.WriteInteger(QStringLiteral("Database"), QStringLiteral("ConnectModel"), 0);
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Data Source"), QStringLiteral("(Local)"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Database"), database);
    ini.UpdateFile();
    DbMode = TDbMode::Server;
    return true;
}

void ConnectBenchDatabase()
{
    DbAccess = new TDbAccess;
    try {
        DbAccess->Connect();
    } catch (const Exception& failure) {
        // qFatal ends the process, so a bench never goes on to measure without a database.
        qFatal("the database did not open: %s", failure.what());
    }
}

namespace {

// A memory figure of /proc/self/status ("VmHWM:", "VmRSS:") in MB, or -1.
qint64 statusMb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The field's first number is in kB, and dividing by 1024 truncates: 2047 kB reads as 1
        // MB.
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

} // namespace

qint64 PeakRssMb()
{
    return statusMb("VmHWM:");
}

qint64 RssMb()
{
    return statusMb("VmRSS:");
}

double HeapInUseMb()
{
    // uordblks counts the bytes glibc's allocator has handed out and not yet freed.
    return double(mallinfo2().uordblks) / (1024 * 1024);
}
