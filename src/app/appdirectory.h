#pragma once

#include <QString>

// The desktop entry an installation puts in share/applications/ beside bin/.
extern const QString DesktopEntryName;

// Where Config.ini, data.dat and the log live. A build folder or a portable
// copy keeps them next to the executable: a folder holding Config.ini or
// data.dat, or any writable folder that is not an installation's bin/. An
// installed program keeps them in the operator's own data folder, since a
// user may not write beside it, and root or a ~/.local install should not.
QString ChooseAppDirectory(const QString& executableDirectory, const QString& userDataDirectory);
// The same with this operator's data folder (QStandardPaths::AppDataLocation).
QString ChooseAppDirectory(const QString& executableDirectory);
