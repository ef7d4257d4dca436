#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The automatic backups of the local database: their settings in Config.ini,
// their folder, which of them rotation keeps, and taking one.

// Config.ini [Config]: AutoBackup (1, on, when missing), BackupDir (a folder,
// relative to the application directory; Config/Backup when missing),
// BackupDays (7) and BackupWeeks (4).
struct TAutoBackupSettings
{
    bool Enabled = true;
    // With a trailing separator.
    QString Folder;
    int Days = 7;
    int Weeks = 4;
};
TAutoBackupSettings ReadAutoBackupSettings();
// Raises Exception when Config.ini cannot be written.
void WriteAutoBackupEnabled(bool enabled);

// One automatic backup, data-YYYYMMDD-HHMMSS.dat, taken at Time.
struct TAutoBackupFile
{
    QString FileName;
    QDateTime Time;
    qint64 Size = 0;
};

// The automatic backups in folder, newest first, by the time in their names.
QList<TAutoBackupFile> ListAutoBackups(const QString& folder);

// What rotation keeps of backups (newest first): the newest backup of each of
// the newest `days` calendar days that hold a backup, and the newest backup
// of each of the newest `weeks` weeks (Monday to Sunday) that hold one; the
// rest goes. Days and weeks without a backup do not count, so a holiday
// away from the program removes none of the backups taken before it.
QList<TAutoBackupFile> BackupsToKeep(const QList<TAutoBackupFile>& backups, int days, int weeks);

// The state of the database file, to tell whether the data changed since it
// was taken: its identity, size and time of change to the nanosecond. Every
// committed write changes it (the rollback journal writes into the file
// itself), so does a restore (a new file), and so do other programs' writes,
// which a count of this connection's changes would miss.
QString DatabaseFileStamp(const QString& database);

// Backs the database file up into the settings' folder (made when missing) as
// the backup of `now`, through its own read-only connection, so any thread
// may run it. Once the new backup is verified and in place, removes the
// backups rotation no longer keeps and what interrupted backups left behind.
// Returns the new backup's file name; raises EDBException, having removed nothing.
QString TakeAutoBackup(const QString& database, const TAutoBackupSettings& settings, const QDateTime& now);
