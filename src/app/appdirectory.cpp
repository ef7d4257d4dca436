/*
 * Picks the folder for the program's files. The executable's own folder is kept when it already
 * holds Config.ini or data.dat. Otherwise the files go to the user data folder when the executable
 * sits in an installation's bin/ or its folder cannot be written.
 */
#include "appdirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

const QString DesktopEntryName = QStringLiteral("org.kesp.Kesp.desktop");

namespace {

bool holdsProgramFiles(const QDir& directory)
{
    // Config.ini is found whatever the case of its name, as every reader finds it.
    return !directory.entryList({QStringLiteral("Config.ini")}, QDir::Files).isEmpty()
        || directory.exists(QStringLiteral("data.dat"));
}

bool isInstallationBin(const QDir& directory)
{
    // An installation is recognised by its desktop entry in ../share/applications next to bin.
    return directory.dirName() == QLatin1String("bin")
        && QFileInfo::exists(directory.filePath(QStringLiteral("../share/applications/") + DesktopEntryName));
}

} // namespace

QString ChooseAppDirectory(const QString& executableDirectory, const QString& userDataDirectory)
{
    const QDir directory(executableDirectory);
    if (holdsProgramFiles(directory))
        return executableDirectory;
    if (isInstallationBin(directory) || !QFileInfo(executableDirectory).isWritable())
        return userDataDirectory;
    return executableDirectory;
}

QString ChooseAppDirectory(const QString& executableDirectory)
{
    return ChooseAppDirectory(executableDirectory, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
