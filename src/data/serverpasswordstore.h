#pragma once

#include <QString>

// The server password in the desktop keyring (the Secret Service, or KWallet),
// filed under the application directory, so two copies of the program keep
// theirs apart. A keyring that is missing, refuses or does not answer within
// KeyringTimeoutMsecs counts as none: the callers then keep the password
// scrambled in Config.ini.
extern const int KeyringTimeoutMsecs;

// False when there is no keyring or it holds no password for this directory.
bool ReadServerPassword(QString* password);
// False when the keyring did not take it.
bool StoreServerPassword(const QString& password);
void ForgetServerPassword();
