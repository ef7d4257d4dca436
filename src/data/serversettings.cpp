#include "serversettings.h"

#include "common/globals.h"
#include "common/inifile.h"
#include "common/scramble.h"
#include "serverpasswordstore.h"

const QString ServerPasswordKey = QStringLiteral("wick");
const QStringList SslModes{QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
                           QStringLiteral("verify-full")};
const QString DefaultSslMode = QStringLiteral("prefer");

namespace {

const QString Section = QStringLiteral("Database");
const QString PasswordKey = QStringLiteral("Password");
const QString KeyPasswordInKeyring = QStringLiteral("PasswordInKeyring");
const QString KeySslMode = QStringLiteral("SslMode");

// A value in libpq's quotes, so a file name may hold blanks.
QString connectValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The password as the connection uses it: unscrambled, or as written by hand.
QString passwordFromFile(const QString& value)
{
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
    settings.Port = ini.ReadInteger(Section, QStringLiteral("Port"), 5432);
    settings.PasswordInKeyring = ini.ReadBool(Section, KeyPasswordInKeyring, false);
    if (settings.PasswordInKeyring)
        ReadServerPassword(&settings.Password);
    settings.SslMode = ini.ReadString(Section, KeySslMode, DefaultSslMode).trimmed();
    settings.SslRootCert = ini.ReadString(Section, QStringLiteral("SslRootCert"), QString()).trimmed();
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

void StoreHandWrittenPassword()
{
    TIniFile ini(ConfigFileName());
    const QString value = ini.ReadString(Section, PasswordKey, QString());
    if (value.isEmpty() || IsScrambledText(value, ServerPasswordKey))
        return;
    const bool inKeyring = StoreServerPassword(value);
    ini.WriteString(Section, PasswordKey, inKeyring ? QString() : EncryptText(value, ServerPasswordKey));
    if (inKeyring)
        ini.WriteBool(Section, KeyPasswordInKeyring, true);
    ini.UpdateFile();
}

void WriteSslMode(const QString& sslMode)
{
    TIniFile ini(ConfigFileName());
    ini.WriteString(Section, KeySslMode, sslMode);
    ini.UpdateFile();
}

void WriteServerPassword(const QString& password)
{
    const bool inKeyring = !password.isEmpty() && StoreServerPassword(password);
    TIniFile ini(ConfigFileName());
    if (!inKeyring && ini.ReadBool(Section, KeyPasswordInKeyring, false))
        ForgetServerPassword();
    const bool inFile = !inKeyring && !password.isEmpty();
    ini.WriteString(Section, PasswordKey, inFile ? EncryptText(password, ServerPasswordKey) : QString());
    ini.WriteBool(Section, KeyPasswordInKeyring, inKeyring);
    ini.UpdateFile();
}

QString SslConnectOptions(const TServerSettings& settings)
{
    QString options = QStringLiteral(";sslmode=") + connectValue(settings.SslMode);
    if (!settings.SslRootCert.isEmpty())
        options += QStringLiteral(";sslrootcert=") + connectValue(settings.SslRootCert);
    return options;
}
