/*
 * Writes and reads Config.ini under AppPath: writing converts the text to GBK and stops the test
 * run when the file cannot be opened, and reading returns the raw bytes, empty when the file
 * cannot be read.
 */
#include "configfile.h"

#include "common/gbk.h"
#include "common/globals.h"

#include <QFile>

void WriteConfigIni(const QString& text)
{
    QFile file(AppPath + QStringLiteral("Config.ini"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(ToGbk(text));
}

QByteArray ReadConfigIni()
{
    QFile file(AppPath + QStringLiteral("Config.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
