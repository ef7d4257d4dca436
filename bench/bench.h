#pragma once

#include <QString>

// Each prints its figures as name=value lines on standard output.

// The customer list of a fresh local database of count customers, made in directory.
void RunCustomersBench(int count, const QString& directory);
// The reminder lists of count reminders on SQLite, and on PostgreSQL when
// KESP_BENCH_PG holds a libpq connection string of a database it may fill and empty.
void RunRemindersBench(int count, const QString& directory);

// Reaches the server named by a libpq connection string the way the program
// does, from Config.ini in AppPath; DbMode becomes 2. False when the string
// names no database.
bool UseBenchPostgres(const QString& connectionInfo);

// kesp-bench reliability: faults injected into batches, kills during large
// batches, hostile texts and, on PostgreSQL, two workstations; on SQLite in
// directory, and on PostgreSQL when KESP_BENCH_PG names a database with the
// program's tables that it may empty.
void RunReliabilityBench(const QString& directory);
