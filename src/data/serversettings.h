#pragma once

#include <QString>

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
};
TServerSettings ReadServerSettings();

// Writes the [Database] section of Config.ini, the password as given (already
// scrambled); raises when the file cannot be written.
void WriteServerSettings(int connectModel, bool connectWWW, const QString& userID, const QString& password,
                         const QString& dataSource, const QString& database);

// A Password written into Config.ini by hand (not in the scrambled form) is
// read as it is. This rewrites such a password in the scrambled form,
// every other line kept; leaves a scrambled or empty one alone. Raises when
// the file cannot be written.
void ScrambleHandWrittenPassword();
