/*
 * Keeps the last check moment as text, to the second, in State.ini under AppPath, and reads it
 * back.
 */
#include "lastcheck.h"

#include "common/exceptions.h"
#include "common/globals.h"
#include "common/inifile.h"

namespace {

const QString Section = QStringLiteral("Reminders");
const QString Key = QStringLiteral("LastCheck");
const QString MomentFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

TIniFile stateFile()
{
    return TIniFile(AppPath + QStringLiteral("State.ini"));
}

} // namespace

QDateTime ReadLastCheck()
{
    // A missing or malformed value parses to an invalid QDateTime, which callers take as never
    // checked.
    return QDateTime::fromString(stateFile().ReadString(Section, Key, QString()), MomentFormat);
}

void WriteLastCheck(const QDateTime& moment)
{
    TIniFile file = stateFile();
    file.WriteString(Section, Key, moment.toString(MomentFormat));
    try {
        file.UpdateFile();
    } catch (const Exception&) {
    }
}
