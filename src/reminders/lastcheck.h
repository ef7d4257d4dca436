#pragma once

#include <QDateTime>

// The moment of the program's last completed reminder check on this
// application directory (the database's clock), kept in a small file beside
// Config.ini: each workstation has its own, so it never goes into the shared
// database. Invalid when the program never checked here.
QDateTime ReadLastCheck();
// Failing to write (a read-only folder) only loses the list of missed
// reminders at the next start, so it is not reported.
void WriteLastCheck(const QDateTime& moment);
