#pragma once

#include <QString>

// Copies of the local database file. A copy goes into a temporary file next to
// its target and is renamed over it, so the target is always either the old
// file or the whole copy. Failures raise EDBException with the operator's summary.

extern const QString RestoreSummary;

// Refuses a target that is the database file itself under any name.
void BackupDatabaseFile(const QString& database, const QString& target);
// Refuses a source that is no database of this program, before anything changes.
void CheckRestoreSource(const QString& source);
void RestoreDatabaseFile(const QString& source, const QString& database);

// Whether the file opens, read-only, as an SQLite database holding every table of this program.
bool IsProgramDatabase(const QString& fileName);
