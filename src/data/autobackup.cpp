/*
 * Reads and writes the backup settings in the configuration file, lists the timestamped backups in
 * the backup folder, decides which of them rotation keeps, and takes a new backup. TakeAutoBackup
 * makes sure the folder exists, copies the database to a file named from the given time, and only
 * then prunes. removeUnkept lists the folder again, keeps the new file plus whatever BackupsToKeep
 * chooses, deletes the rest, and clears hour-old temporary files. DatabaseFileStamp stands apart:
 * it summarizes the file's identity, size and change time so that callers can compare two stamps.
 */
#include "autobackup.h"

#include "common/exceptions.h"
#include "common/globals.h"
#include "common/inifile.h"
#include "databasefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString Section = QStringLiteral("Config");
const QString NameFilter = QStringLiteral("data-*.dat");
const QString TimeFormat = QStringLiteral("yyyyMMdd-HHmmss");
// A temporary file this old belongs to no backup still running.
const int UnfinishedBackupSeconds = 3600;

QString backupName(const QDateTime& time)
{
    // Uses TimeFormat so that ListAutoBackups's pattern (eight digits, a dash, six digits) reads
    // the time back from the name.
    return QStringLiteral("data-") + time.toString(TimeFormat) + QStringLiteral(".dat");
}

// Removes the backups rotation no longer keeps (never newest, just made) and
// the temporary files of backups that were interrupted.
void removeUnkept(const TAutoBackupSettings& settings, const QString& newest)
{
    QList<TAutoBackupFile> backups = ListAutoBackups(settings.Folder);
    // The new file starts in the kept set, so it survives whatever BackupsToKeep returns.
    QSet<QString> kept{newest};
    for (const TAutoBackupFile& backup : BackupsToKeep(backups, settings.Days, settings.Weeks))
        kept.insert(backup.FileName);
    for (const TAutoBackupFile& backup : backups) {
        if (!kept.contains(backup.FileName))
            QFile::remove(backup.FileName);
    }
    // Temporary files changed more than an hour ago are deleted; newer ones may belong to a backup
    // another thread is still writing.
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-UnfinishedBackupSeconds);
    const QDir folder(settings.Folder);
    for (const QFileInfo& leftover :
         folder.entryInfoList({UnfinishedBackupFilter(NameFilter)}, QDir::Files | QDir::Hidden)) {
        if (leftover.lastModified() < stale)
            QFile::remove(leftover.filePath());
    }
}

} // namespace

TAutoBackupSettings ReadAutoBackupSettings()
{
    const TIniFile config(ConfigFileName());
    TAutoBackupSettings settings;
    settings.Enabled = config.ReadBool(Section, QStringLiteral("AutoBackup"), settings.Enabled);
    const QString folder = config.ReadString(Section, QStringLiteral("BackupDir"), QString());
    // A relative BackupDir resolves against AppPath, while an absolute one stays as it is.
    // cleanPath drops '..' parts and any trailing separator, and then exactly one '/' is added.
    settings.Folder = QDir::cleanPath(QDir(AppPath).absoluteFilePath(
                          folder.isEmpty() ? ConfigPath + QStringLiteral("Backup") : folder))
        + QLatin1Char('/');
    // Days is at least 1, so the newest backup is kept on every rotation; Weeks may be 0, which
    // turns weekly keeping off.
    settings.Days = std::max(1, config.ReadInteger(Section, QStringLiteral("BackupDays"), settings.Days));
    settings.Weeks = std::max(0, config.ReadInteger(Section, QStringLiteral("BackupWeeks"), settings.Weeks));
    return settings;
}

void WriteAutoBackupEnabled(bool enabled)
{
    TIniFile config(ConfigFileName());
    config.WriteBool(Section, QStringLiteral("AutoBackup"), enabled);
    config.UpdateFile();
}

QList<TAutoBackupFile> ListAutoBackups(const QString& folder)
{
    static const QRegularExpression name(QStringLiteral("^data-(\\d{8}-\\d{6})\\.dat$"));
    QList<TAutoBackupFile> backups;
    for (const QFileInfo& file : QDir(folder).entryInfoList({NameFilter}, QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file.fileName());
        // A file that passes the filter but not the exact pattern, or whose digits form no valid
        // time, is left out of the list, so the rotation loop never deletes it.
        const QDateTime time = match.hasMatch() ? QDateTime::fromString(match.captured(1), TimeFormat) : QDateTime();
        if (time.isValid())
            backups.append({file.filePath(), time, file.size()});
    }
    // Sorts newest first, the order BackupsToKeep requires.
    std::sort(backups.begin(), backups.end(),
              [](const TAutoBackupFile& first, const TAutoBackupFile& second) { return first.Time > second.Time; });
    return backups;
}

QList<TAutoBackupFile> BackupsToKeep(const QList<TAutoBackupFile>& backups, int days, int weeks)
{
    QSet<QDate> daysSeen;
    QSet<QDate> weeksSeen;
    QList<TAutoBackupFile> kept;
    // Newest first: the first backup met of a day or a week is its newest.
    for (const TAutoBackupFile& backup : backups) {
        const QDate day = backup.Time.date();
        // dayOfWeek is 1 for Monday and 7 for Sunday, so a Sunday moves back 6 days and a Monday
        // stays put.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        // With days = 2 and backups at Friday 18:00, Friday 09:00, Thursday and Wednesday: the
        // first Friday backup is its day's newest, the second finds Friday already seen, Thursday
        // fills the second slot, and Wednesday finds two days already counted.
        const bool newestOfDay = !daysSeen.contains(day) && daysSeen.size() < days;
        const bool newestOfWeek = !weeksSeen.contains(monday) && weeksSeen.size() < weeks;
        // Inserted even when the backup is not kept, so the sets count the newest days and weeks
        // met, and a later backup of the same day never counts again.
        daysSeen.insert(day);
        weeksSeen.insert(monday);
        if (newestOfDay || newestOfWeek)
            kept.append(backup);
    }
    return kept;
}

QString DatabaseFileStamp(const QString& database)
{
    struct stat status;
    // A missing or unreadable file gives an empty stamp.
    if (::stat(QFile::encodeName(database).constData(), &status) != 0)
        return QString();
    // Device and inode number tell a replaced file apart even when its size and time match the old
    // one's.
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(status.st_dev)
        .arg(status.st_ino)
        .arg(status.st_size)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec);
}

QString TakeAutoBackup(const QString& database, const TAutoBackupSettings& settings, const QDateTime& now)
{
    // A folder that cannot be created raises before anything is copied or removed.
    if (!QDir().mkpath(settings.Folder)) {
        throw EDBException(QStringLiteral("%1：无法创建文件夹").arg(QDir::toNativeSeparators(settings.Folder)),
                           BackupSummary, QString());
    }
    const QString target = settings.Folder + backupName(now);
    // If the copy raises, removeUnkept is never reached, so no old backup is removed.
    BackupDatabaseFile(database, target);
    removeUnkept(settings, target);
    return target;
}
