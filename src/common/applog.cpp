/*
 * Appends one line per call, stamped with Clock's current time, to a log file for that day under
 * ConfigPath, encoded as GBK; a missing folder is made first.
 */
#include "applog.h"

#include "clock.h"
#include "gbk.h"
#include "globals.h"

#include <QDir>
#include <QFile>

QString AppLogFileName(const QDate& day)
{
    return ConfigPath + QStringLiteral("AppErrorLog/Log") + day.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".log");
}

void WriteAppLog(const QString& text)
{
    const QDateTime now = Clock::now();
    const QString fileName = AppLogFileName(now.date());
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    // An unopenable log loses the entry without any report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString entry =
        now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("：") + text + QStringLiteral("\r\n");
    file.write(ToGbk(entry));
}
