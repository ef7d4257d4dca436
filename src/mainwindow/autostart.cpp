/*
 * Manages an XDG autostart desktop entry for this program. AutostartEntry composes the entry text
 * around an Exec line built by execLine. SetAutostart writes that text through QSaveFile, or
 * removes the file. AutostartEnabled counts the entry as on only when the file holds exactly the
 * Exec line for the running executable's path. An entry written for a different path therefore
 * reads as off.
 */
#include "autostart.h"

#include "common/exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

const QString StartMinimisedOption = QStringLiteral("--minimized");

namespace {

const QString EntryName = QStringLiteral("org.kesp.Kesp.desktop");

// An argument of an Exec line: quoted when it holds a reserved character,
// with the characters a quoted argument reserves escaped; a percent sign is
// doubled so it is no field code.
QString execArgument(const QString& argument)
{
    // Any one of these characters makes the argument quoted.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = argument;
    // The percent sign is doubled before anything else, so "50%" becomes "50%%".
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Without a reserved character the path is used as it is, for example /usr/bin/kesp.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return reserved.contains(c); }))
        return text;
    QString quoted;
    for (const QChar c : text) {
        // Inside the quotes, these four characters each get a backslash. For example, /opt/a"b
        // becomes /opt/a\"b here, then /opt/a\\"b after the doubling below, and is written as
        // "/opt/a\\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The desktop file's own escape for a backslash comes on top of the Exec quoting.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString execLine(const QString& executablePath)
{
    return execArgument(executablePath) + QLatin1Char(' ') + StartMinimisedOption;
}

} // namespace

QString AutostartFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + EntryName;
}

QString AutostartEntry(const QString& executablePath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kesp\n"
                          "Name[zh_CN]=客户档案\n"
                          "Comment=Reminds of follow-up visits from the tray\n"
                          "Comment[zh_CN]=在托盘中按时提醒回访\n"
                          "Exec=%1\n"
                          "Icon=org.kesp.Kesp\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execLine(executablePath));
}

bool AutostartEnabled()
{
    QFile file(AutostartFileName());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The entry must match the current executable's Exec line exactly.
    const QString expected = QStringLiteral("Exec=") + execLine(QCoreApplication::applicationFilePath());
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')).contains(expected);
}

void SetAutostart(bool enabled)
{
    const QString fileName = AutostartFileName();
    if (!enabled) {
        // A missing file already means disabled, so nothing is removed.
        if (QFile::exists(fileName) && !QFile::remove(fileName))
            throw Exception(QStringLiteral("无法删除自动启动项：%1").arg(fileName));
        return;
    }
    // The autostart folder is created when missing. If it cannot be made, the open below fails and
    // raises.
    QDir().mkpath(QFileInfo(fileName).path());
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(AutostartEntry(QCoreApplication::applicationFilePath()).toUtf8()) < 0 || !file.commit())
        throw Exception(QStringLiteral("无法写入自动启动项：%1\n%2").arg(fileName, file.errorString()));
}
