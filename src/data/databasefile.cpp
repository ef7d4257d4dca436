#include "databasefile.h"

#include "common/exceptions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <sqlite3.h>
#include <sys/stat.h>

const QString RestoreSummary = QStringLiteral("数据库恢复失败！");

namespace {

const QString BackupSummary = QStringLiteral("数据库备份失败！");

QString fileFailure(const QString& fileName, const QString& reason)
{
    return QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(fileName), reason);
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

void BackupDatabaseFile(const QString& database, const QString& target)
{
    // A copy renamed over the open database would leave the connection
    // writing to a file that no longer has a name.
    if (isSameFile(target, database))
        throw EDBException(fileFailure(target, QStringLiteral("这是正在使用的数据库文件，不能备份到它上面")),
                           BackupSummary, QString());
    QString failure;
    if (!copyFileOver(database, target, &failure))
        throw EDBException(failure, BackupSummary, QString());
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
