#pragma once

#include <QString>

// The program's life: the process-wide objects come into being in a fixed
// order, start-up decides between the main window, the server settings window
// and nothing, and shutdown frees everything in reverse order.
// AppPath becomes the executable's directory, or for an installed program the
// operator's data folder (ChooseAppDirectory), made when missing.
void UnitStartup(const QString& applicationDirectory);
// Reads the database mode, connects and runs the program; returns the exit code.
// An installed program in mode 1 first makes its local database when there is none.
// When another program runs on the same application directory, it is asked to
// show itself and this one ends at once with 0, having written nothing.
// startMinimised keeps the main window in the tray after login. In database
// mode 1 the run takes its automatic backups (TAutoBackupSchedule).
int MainSequence(bool startMinimised = false);
void UnitShutdown();

// The shared domain objects (LoginOper, UserType, Customer, Alam), made and
// freed in that order and its reverse; tests that stand in for start-up use them too.
void CreateDomainObjects();
void FreeDomainObjects();
