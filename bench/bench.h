#pragma once

#include <QString>

// Each prints its figures as name=value lines on standard output.

// The customer list of a fresh local database of count customers, made in directory.
void RunCustomersBench(int count, const QString& directory);
// Adds count customers of realistic text in 50 new categories to a local database file.
void MakeBenchCustomers(const QString& fileName, int count);
// The automatic and the manual backup of a local database of count customers, made in directory.
void RunBackupBench(int count, const QString& directory);
// The reminder lists of count reminders on SQLite, and on PostgreSQL when
// KESP_BENCH_PG holds a libpq connection string of a database it may fill and empty.
void RunRemindersBench(int count, const QString& directory);
// The customer import of an .xlsx workbook of count rows of 12 columns: its
// reading alone, then the import into SQLite, and into PostgreSQL when
// KESP_BENCH_PG is set as for the reminders.
void RunImportBench(int count, const QString& directory);

// Database mode 2 on the database that a libpq connection string names;
// false (with a note on standard error) when it names none.
bool UseBenchServer(const QString& connectionInfo);
// Opens DbAccess on the database of DbMode; ends the process with the reason when it cannot.
void ConnectBenchDatabase();
// The process's peak resident memory in MB, or -1.
qint64 PeakRssMb();
// The process's resident memory now in MB, or -1.
qint64 RssMb();
// The memory the process's allocations hold now, in MB: unlike the resident
// memory it shows what a step keeps even when it reuses memory freed before.
double HeapInUseMb();

// kesp-bench reliability: faults injected into batches, kills during large
// batches, hostile texts and, on PostgreSQL, two workstations; on SQLite in
// directory, and on PostgreSQL when KESP_BENCH_PG names a database with the
// program's tables that it may empty.
void RunReliabilityBench(const QString& directory);

// kesp-bench workstations: two connections to the database KESP_BENCH_PG
// names (filled with 100,000 customers, emptied at the end), one changing a
// customer, the other waiting for its notice and refilling its grid.
void RunWorkstationsBench(const QString& directory);
