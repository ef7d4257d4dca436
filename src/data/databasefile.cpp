#include "databasefile.h"

#include "common/exceptions.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

const QString BackupSummary = QStringLiteral("数据库备份失败！");
const QString RestoreSummary = QStringLiteral("数据库恢复失败！");

namespace {

// How long a backup waits for a writer of the database to finish its transaction.
const int BusyTimeoutMilliseconds = 5000;
const int BusyPauseMilliseconds = 10;
const QString TemporarySuffix = QStringLiteral(".XXXXXX");

QString fileFailure(const QString& fileName, const QString& reason)
{
    return QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(fileName), reason);
}

// A connection of its own to a database file, closed with it.
class SqliteFile
{
public:
    SqliteFile(const QString& fileName, int flags)
    {
        sqlite3_open_v2(fileName.toUtf8().constData(), &m_handle, flags, nullptr);
        sqlite3_busy_timeout(m_handle, BusyTimeoutMilliseconds);
    }
    ~SqliteFile() { sqlite3_close(m_handle); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return m_handle; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }

    // The first column of the statement's first row; empty when it fails.
    QString firstValue(const char* sql) const
    {
        QString value;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_handle = nullptr;
};

// The operator's words for what stopped the copy.
QString copyFailure(int result)
{
    switch (result & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足");
    case SQLITE_IOERR:
        return QStringLiteral("磁盘读写错误");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库一直在被写入，请稍后再试");
    default:
        return QString::fromUtf8(sqlite3_errstr(result));
    }
}

// Copies every page of source into the empty file copy in one step, waiting
// while a writer holds the database, then checks the copy.
bool writeVerifiedCopy(sqlite3* source, const QString& copy, QString* failure)
{
    {
        SqliteFile destination(copy, SQLITE_OPEN_READWRITE);
        // The copy becomes visible only by the rename, after one fsync of its
        // own: a journal would only slow it down. The check reads every page,
        // faster from a mapping of the file (up to 256 MB) than through read calls.
        sqlite3_exec(destination.handle(),
                     "pragma journal_mode=off; pragma synchronous=off; pragma mmap_size=268435456", nullptr, nullptr,
                     nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source, "main");
        if (!backup) {
            *failure = destination.error();
            return false;
        }
        const QDeadlineTimer deadline(BusyTimeoutMilliseconds);
        int result = SQLITE_OK;
        while ((result = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || result == SQLITE_LOCKED) {
            if (deadline.hasExpired())
                break;
            sqlite3_sleep(BusyPauseMilliseconds);
        }
        sqlite3_backup_finish(backup);
        if (result != SQLITE_DONE) {
            *failure = copyFailure(result);
            return false;
        }
        const QString integrity = destination.firstValue("pragma integrity_check");
        if (integrity != QLatin1String("ok")) {
            *failure = QStringLiteral("备份文件校验失败：") + (integrity.isEmpty() ? destination.error() : integrity);
            return false;
        }
    }
    if (!IsProgramDatabase(copy)) {
        *failure = QStringLiteral("备份文件不是完整的本系统数据库");
        return false;
    }
    return true;
}

// Makes the copy durable, renames it over target and makes the rename durable.
bool moveIntoPlace(QTemporaryFile& copy, const QString& target, QString* failure)
{
    if (::fsync(copy.handle()) != 0
        || ::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        *failure = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    copy.setAutoRemove(false);
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Copies into a temporary file next to target and renames it over target, so
// target is always either the old file or the whole copy.
bool copyFileOver(const QString& source, const QString& target, QString* failure)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *failure = fileFailure(source, in.errorString());
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *failure = fileFailure(target, out.errorString());
        return false;
    }
    char buffer[64 * 1024];
    qint64 length = 0;
    while ((length = in.read(buffer, sizeof buffer)) > 0) {
        if (out.write(buffer, length) != length) {
            *failure = fileFailure(target, out.errorString());
            return false;
        }
    }
    if (length < 0) {
        *failure = fileFailure(source, in.errorString());
        return false;
    }
    if (!out.commit()) {
        *failure = fileFailure(target, out.errorString());
        return false;
    }
    return true;
}

// Whether two names lead to one file: through a symbolic or a hard link, or
// a path spelt another way ("./data.dat").
bool isSameFile(const QString& first, const QString& second)
{
    struct stat firstStatus;
    struct stat secondStatus;
    return ::stat(QFile::encodeName(first).constData(), &firstStatus) == 0
        && ::stat(QFile::encodeName(second).constData(), &secondStatus) == 0
        && firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

} // namespace

void BackupDatabase(sqlite3* source, const QString& target)
{
    // A copy renamed over the open database would leave the connection
    // writing to a file that no longer has a name.
    if (isSameFile(target, QString::fromUtf8(sqlite3_db_filename(source, "main"))))
        throw EDBException(fileFailure(target, QStringLiteral("这是正在使用的数据库文件，不能备份到它上面")),
                           BackupSummary, QString());
    const QFileInfo targetInfo(target);
    QTemporaryFile copy(targetInfo.absoluteDir().filePath(QLatin1Char('.') + targetInfo.fileName() + TemporarySuffix));
    if (!copy.open())
        throw EDBException(fileFailure(target, copy.errorString()), BackupSummary, QString());
    QString failure;
    if (!writeVerifiedCopy(source, copy.fileName(), &failure) || !moveIntoPlace(copy, target, &failure))
        throw EDBException(fileFailure(target, failure), BackupSummary, QString());
}

void BackupDatabaseFile(const QString& database, const QString& target)
{
    const SqliteFile source(database, SQLITE_OPEN_READONLY);
    if (sqlite3_errcode(source.handle()) != SQLITE_OK)
        throw EDBException(fileFailure(database, source.error()), BackupSummary, QString());
    BackupDatabase(source.handle(), target);
}

QString UnfinishedBackupFilter(const QString& targetFilter)
{
    return QLatin1Char('.') + targetFilter + QStringLiteral(".*");
}

void CheckRestoreSource(const QString& source)
{
    if (!IsProgramDatabase(source))
        throw EDBException(fileFailure(source, QStringLiteral("不是本系统的数据库文件")), RestoreSummary, QString());
}

void RestoreDatabaseFile(const QString& source, const QString& database)
{
    QString failure;
    if (!copyFileOver(source, database, &failure))
        throw EDBException(failure, RestoreSummary, QString());
}

bool IsProgramDatabase(const QString& fileName)
{
    QStringList missing = {QStringLiteral("customer"),  QStringLiteral("usertype"),  QStringLiteral("alam"),
                           QStringLiteral("diy"),       QStringLiteral("diyremark"), QStringLiteral("oper"),
                           QStringLiteral("authority"), QStringLiteral("rules")};
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, "select lower(name) from sqlite_master where type='table'", -1, &statement,
                               nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                missing.removeAll(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return missing.isEmpty();
}

TBackupCounts CountBackupRows(const QString& fileName)
{
    const SqliteFile backup(fileName, SQLITE_OPEN_READONLY);
    const auto count = [&backup](const char* sql) {
        bool ok = false;
        const int rows = backup.firstValue(sql).toInt(&ok);
        return ok ? rows : -1;
    };
    return {count("select count(*) from Customer"), count("select count(*) from Alam")};
}
