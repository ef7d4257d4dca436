#include "scramble.h"

#include "gbk.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// The running value stays below this modulus; a seed is any byte.
const int Modulus = 255;
const int SeedCount = 256;
// Each byte is written as two hex digits.
const int HexDigits = 2;
// A random key of digits and lower-case letters.
const int RandomKeyCharacters = 36;
const int InnerKeyLength = 6;
// The scrambled inner key: the seed and one pair per key byte.
const int ScrambledInnerKeyLength = HexDigits * (1 + InnerKeyLength);

// Cycles over the key bytes: 1, 2, ..., last, then 1 again. An empty key
// (which callers never pass) leaves the bytes unkeyed rather than failing.
class KeyCycle
{
public:
    explicit KeyCycle(const QByteArray& key)
        : m_key(key)
    {
    }

    int next()
    {
        if (m_key.isEmpty())
            return 0;
        m_index = m_index < m_key.size() ? m_index + 1 : 1;
        return static_cast<quint8>(m_key.at(m_index - 1));
    }

private:
    QByteArray m_key;
    int m_index = 0;
};

// An invalid hex pair counts as 0.
int hexPair(const QString& text, int position)
{
    bool ok = false;
    const int value = text.mid(position, HexDigits).toInt(&ok, 16);
    return ok ? value : 0;
}

QString hex(int value)
{
    return QString::number(value, 16).toUpper().rightJustified(HexDigits, QLatin1Char('0'));
}

} // namespace

QString EncryptBytes(const QByteArray& plain, const QByteArray& key, int seed)
{
    if (plain.isEmpty())
        return QString();
    int s = seed;
    QString result = hex(s);
    KeyCycle keyCycle(key);
    for (const char byte : plain) {
        s = (static_cast<quint8>(byte) + s) % Modulus;
        s ^= keyCycle.next();
        result += hex(s);
    }
    return result;
}

QByteArray DecryptBytes(const QString& text, const QByteArray& key)
{
    QByteArray result;
    if (text.isEmpty())
        return result;
    int previous = hexPair(text, 0);
    KeyCycle keyCycle(key);
    for (int position = HexDigits; position + 1 < text.size(); position += HexDigits) {
        const int c = hexPair(text, position);
        const int t = c ^ keyCycle.next();
        result.append(static_cast<char>(previous < t ? t - previous : t - previous + Modulus));
        previous = c;
    }
    return result;
}

QString EncryptCore(const QString& plain, const QString& key)
{
    return EncryptBytes(ToGbk(plain), ToGbk(key), QRandomGenerator::global()->bounded(SeedCount));
}

QString DecryptCore(const QString& text, const QString& key)
{
    return FromGbk(DecryptBytes(text, ToGbk(key)));
}

QString RandomKey(int count)
{
    QString key;
    for (int i = 0; i < count; ++i) {
        const int r = QRandomGenerator::global()->bounded(RandomKeyCharacters);
        key += r < 10 ? QChar('0' + r) : QChar('a' + r - 10);
    }
    return key;
}

QString EncryptText(const QString& plain, const QString& key)
{
    const QString innerKey = RandomKey(InnerKeyLength);
    return EncryptCore(innerKey, key) + EncryptCore(plain, innerKey);
}

QString DecryptText(const QString& text, const QString& key)
{
    const QByteArray innerKey = DecryptBytes(text.left(ScrambledInnerKeyLength), ToGbk(key));
    return FromGbk(DecryptBytes(text.mid(ScrambledInnerKeyLength), innerKey));
}

bool IsScrambledText(const QString& text, const QString& key)
{
    static const QRegularExpression hexPairs(QStringLiteral("^([0-9A-F]{2})+$"));
    // The inner key alone (an empty text), or the inner key, a seed pair and a pair per byte.
    if (!hexPairs.match(text).hasMatch() || text.size() == ScrambledInnerKeyLength + HexDigits
        || text.size() < ScrambledInnerKeyLength)
        return false;
    const QByteArray innerKey = DecryptBytes(text.left(ScrambledInnerKeyLength), ToGbk(key));
    static const QRegularExpression keyCharacters(QStringLiteral("^[0-9a-z]{%1}$").arg(InnerKeyLength));
    return keyCharacters.match(QString::fromLatin1(innerKey)).hasMatch();
}
