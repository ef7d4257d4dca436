#pragma once

#include <QString>
#include <QStringList>

// The server password is kept in Config.ini scrambled with this key.
extern const QString ServerPasswordKey;

// The [Database] section of Config.ini with its defaults, the password
// unscrambled. Read by the connection and by the server settings window.
struct TServerSettings
{
    int ConnectModel = 0;
    bool ConnectWWW = false;
    QString UserID;
    QString Password;
    QString DataSource;
    QString Database;
    int Port = 5432;
    // The password lies in the desktop keyring; Password then comes from
    // there, or from the scrambled key when the keyring does not answer.
    bool PasswordInKeyring = false;
    // libpq's sslmode (disable, prefer, require, verify-full) and, for
    // verify-full, the file of the certificate authority to trust.
    QString SslMode;
    QString SslRootCert;
};
TServerSettings ReadServerSettings();

// Writes the [Database] section of Config.ini, the password as given (already
// scrambled); raises when the file cannot be written.
void WriteServerSettings(int connectModel, bool connectWWW, const QString& userID, const QString& password,
                         const QString& dataSource, const QString& database);

// A Password written into Config.ini by hand (not in the scrambled form) is
// read as it is. This stores such a password as the settings window would
// (WriteServerPassword), every other line kept; leaves a scrambled or empty
// one alone. Raises when the file cannot be written.
void StoreHandWrittenPassword();
// The encryption the connection asks for; one of SslModes.
extern const QStringList SslModes;
extern const QString DefaultSslMode;
void WriteSslMode(const QString& sslMode);
// The encryption options for the connection, each behind a ";".
QString SslConnectOptions(const TServerSettings& settings);
// Keeps password in the keyring when there is one, else scrambled in
// Config.ini; raises when the file cannot be written.
void WriteServerPassword(const QString& password);
