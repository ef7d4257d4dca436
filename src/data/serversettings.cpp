/*
 * Reads and writes the [Database] section of the configuration file through TIniFile. Reading
 * fills a TServerSettings, using defaults for absent keys, and turns a scrambled Password back
 * into plain text. Writing stores the password exactly as the caller gives it.
 * ScrambleHandWrittenPassword rewrites a plain Password in the scrambled form with
 * ServerPasswordKey.
 */
#include "serversettings.h"

#include "common/globals.h"
#include "common/inifile.h"
#include "common/scramble.h"

const QString ServerPasswordKey = QStringLiteral("wick");

namespace {

const QString Section = QStringLiteral("Database");
const QString PasswordKey = QStringLiteral("Password");

// The password as the connection uses it: unscrambled, or as written by hand.
QString passwordFromFile(const QString& value)
{
    // A value that IsScrambledText does not recognise is taken as typed by hand and used
    // unchanged.
    return IsScrambledText(value, ServerPasswordKey) ? DecryptText(value, ServerPasswordKey) : value;
}

} // namespace

TServerSettings ReadServerSettings()
{
    const TIniFile ini(ConfigFileName());
    TServerSettings settings;
    settings.ConnectModel = ini.ReadInteger(Section, QStringLiteral("ConnectModel"), 0);
    settings.ConnectWWW = ini.ReadBool(Section, QStringLiteral("ConnectWWW"), false);
    settings.DataSource = ini.ReadString(Section, QStringLiteral("Data Source"), QStringLiteral("(Local)"));
    settings.Database = ini.ReadString(Section, QStringLiteral("Database"), QStringLiteral("Dravlok"));
    settings.UserID = ini.ReadString(Section, QStringLiteral("UserID"), QStringLiteral("sa"));
    settings.Password = passwordFromFile(ini.ReadString(Section, PasswordKey, QString()));
    // Port is read here with a default of 5432, but WriteServerSettings does not write it, so only
    // its value in the file changes it.
    settings.Port = ini.ReadInteger(Section, QStringLiteral("Port"), 5432);
    return settings;
}

void WriteServerSettings(int connectModel, bool connectWWW, const QString& userID, const QString& password,
                         const QString& dataSource, const QString& database)
{
    TIniFile ini(ConfigFileName());
    ini.WriteInteger(Section, QStringLiteral("ConnectModel"), connectModel);
    ini.WriteBool(Section, QStringLiteral("ConnectWWW"), connectWWW);
    ini.WriteString(Section, QStringLiteral("UserID"), userID);
    ini.WriteString(Section, QStringLiteral("Password"), password);
    ini.WriteString(Section, QStringLiteral("Data Source"), dataSource);
    ini.WriteString(Section, QStringLiteral("Database"), database);
    ini.UpdateFile();
}

void ScrambleHandWrittenPassword()
{
    TIniFile ini(ConfigFileName());
    const QString value = ini.ReadString(Section, PasswordKey, QString());
    // An empty value or an already scrambled one returns before UpdateFile is reached, so neither
    // case rewrites the file.
    if (value.isEmpty() || IsScrambledText(value, ServerPasswordKey))
        return;
    ini.WriteString(Section, PasswordKey, EncryptText(value, ServerPasswordKey));
    ini.UpdateFile();
}
