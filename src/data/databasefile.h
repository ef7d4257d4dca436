#pragma once

#include <QString>

struct sqlite3;

// Copies of the local database. A backup is taken with SQLite's online backup
// from a connection, so it is consistent even while the database is written;
// it goes into a hidden temporary file next to its target, is checked
// (integrity and this program's tables), made durable and only then renamed
// over the target, so the target is always either the old file or the whole,
// verified copy. Failures raise EDBException with the operator's summary.

extern const QString BackupSummary;
extern const QString RestoreSummary;

// Backs up the database open on source (any connection of the calling
// thread). Refuses a target that is that database file under any name.
void BackupDatabase(sqlite3* source, const QString& target);
// The same from a read-only connection of its own to the database file, for
// a thread other than the one of the program's connection.
void BackupDatabaseFile(const QString& database, const QString& target);
// The name filter of the temporary files that backups to targets matching
// targetFilter are written into: what an interrupted backup leaves behind.
QString UnfinishedBackupFilter(const QString& targetFilter);

// Refuses a source that is no database of this program, before anything changes.
void CheckRestoreSource(const QString& source);
void RestoreDatabaseFile(const QString& source, const QString& database);

// Whether the file opens, read-only, as an SQLite database holding every table of this program.
bool IsProgramDatabase(const QString& fileName);

// What a backup holds, read without changing it: -1 for what cannot be read.
struct TBackupCounts
{
    int Customers = -1;
    int Reminders = -1;
};
TBackupCounts CountBackupRows(const QString& fileName);
