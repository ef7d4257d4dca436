/*
 * Turns operator passwords into libsodium Argon2id encoded strings, checks a typed password
 * against a stored value, and tells whether a stored value is outdated. Each path that calls
 * libsodium first runs initSodium. Values without a known hash prefix are compared as plain text.
 */
#include "passwordhash.h"

#include "common/exceptions.h"

#include <sodium.h>

namespace {

const QString HashPrefix = QStringLiteral(crypto_pwhash_argon2id_STRPREFIX);
// Argon2i strings still count as hashes; crypto_pwhash_str_verify checks them, and
// PasswordNeedsRehash flags them.
const QString OlderHashPrefix = QStringLiteral(crypto_pwhash_argon2i_STRPREFIX);

void initSodium()
{
    // Safe to call again; fails only when the system offers no randomness.
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("密码加密组件初始化失败！"));
}

} // namespace

QString StoredPassword(const QString& password)
{
    // No hashing for an empty password, so an empty stored value keeps meaning "no password".
    if (password.isEmpty())
        return QString();
    initSodium();
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw Exception(QStringLiteral("内存不足，无法加密密码！"));
    // The encoded string is ASCII and NUL-terminated within crypto_pwhash_STRBYTES, so Latin-1
    // reads it unchanged.
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(HashPrefix) || stored.startsWith(OlderHashPrefix);
}

bool PasswordMatches(const QString& stored, const QString& password)
{
    // A plain or empty stored value matches only the identical text, so an empty stored value
    // matches only an empty password.
    if (!IsPasswordHash(stored))
        return stored == password;
    if (password.isEmpty())
        return false;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size()))
        == 0;
}

bool PasswordNeedsRehash(const QString& stored)
{
    if (stored.isEmpty())
        return false;
    // Plain text and Argon2i strings both need a new hash; an empty value does not, since it means
    // no password.
    if (!stored.startsWith(HashPrefix))
        return true;
    initSodium();
    // Nonzero covers both different limits and an unparsable string; either one asks for a new
    // hash.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0;
}
