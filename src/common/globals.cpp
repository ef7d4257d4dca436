/*
 * Holds the start-up paths and mode; SetAppPath derives both slash-ended paths from one directory.
 */
#include "globals.h"

#include <QDir>

QString AppPath;
QString ConfigPath;
TDbMode DbMode = TDbMode::LocalFile;

void SetAppPath(const QString& directory)
{
    AppPath = QDir(directory).absolutePath() + QLatin1Char('/');
    ConfigPath = AppPath + QStringLiteral("Config/");
}
