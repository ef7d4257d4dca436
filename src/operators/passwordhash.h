#pragma once

#include <QString>

// Operator passwords at rest: Argon2id hashes in libsodium's encoded form
// ("$argon2id$v=19$m=…"), made with its interactive limits. An empty stored
// value means the account has no password; any other value that is no hash
// is the plain password an older database holds.

// The value to store for password: empty for no password, else its hash.
QString StoredPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// Whether password opens an account whose stored value is stored.
bool PasswordMatches(const QString& stored, const QString& password);
// Whether a matching stored value should be replaced by StoredPassword():
// plain text, or a hash made with weaker limits than today's.
bool PasswordNeedsRehash(const QString& stored);
