#pragma once

#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>

// Work a test runs in a child process of its own executable, so that it can
// kill it at any moment or run two side by side on one database. The child
// opens the database of the application directory the way the program does
// (data.dat, or the server Config.ini names) and reports on standard output.

// Runs the worker the arguments name when the executable was started as one
// (its first argument is "--kesp-worker"); returns its exit code, or -1 when
// the executable was started as a test.
int RunWorkerIfAsked(int argc, char** argv);

// Whether the executable was started as a worker.
bool IsWorker(int argc, char** argv);

// Starts `kind` on the database in appDir with further arguments, in the
// test's environment or in the one given.
std::unique_ptr<QProcess>
StartWorker(const QString& kind, const QString& appDir, const QStringList& args = {},
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Batches: runs, in a loop until killed, the program's large batches: a
// category with a thousand customers, an account saved with every right, and
// clearing the data. It prints "committed N" after the N-th batch.
extern const QString BatchesWorker;

// Workstation NAME SECONDS: adds, changes and deletes customers and reminders
// as the operator NAME at full speed, then prints what must be in the
// database: "customer GUID FIELD1 FIELD2" and "reminder GUID TITLE" lines,
// then "ops N". A failed command prints "error MESSAGE" and ends with 1.
extern const QString WorkstationWorker;

// Instance DIR: claims the application directory as the program does at
// start. Prints "first" and runs until killed, or "second" when another
// program holds the directory, and then ends with 0.
extern const QString InstanceWorker;

// Program DIR: runs the program on DIR as its entry point does (start-up, the
// main sequence, shutdown) and ends with its exit code.
extern const QString ProgramWorker;

// Keyring BEHAVIOUR PASSWORD: runs on the session bus DBUS_SESSION_BUS_ADDRESS
// names, with a fake keyring (TFakeKeyring) that answers, refuses or stays
// silent, or with none ("none"), and needs no database. It prints "read P"
// (the server password as read from the start), stores PASSWORD as the
// server settings window does, prints "entry NAME=VALUE" for every entry of
// the keyring and "file PASSWORD INKEYRING" for Config.ini, "read P" again,
// then stores an empty password and prints "left N" entries.
extern const QString KeyringWorker;

// AutoBackup TIME: takes the automatic backup of the database at TIME
// (yyyy-MM-ddTHH:mm:ss) as the program does. Prints "start" just before it
// begins and "done FILE" when the backup is in place.
extern const QString AutoBackupWorker;

// Whether the database holds only states between whole batches of the
// batches worker; otherwise what is wrong.
QString CheckBatchInvariants();

// Every row of every table, as sorted texts: what the database holds.
QStringList DatabaseRows();

// Runs check with DbAccess on a copy of a local database file, opened as the
// program opens its database; answers what check answers, or why the file
// does not open. The program's own DbAccess and AppPath come back after.
QString CheckDatabaseFile(const QString& fileName, const std::function<QString()>& check);

// Saves the account as its window does with every right checked: a new one
// inserted, an existing one updated.
void SaveAccountWithEveryRight(const QString& name);
