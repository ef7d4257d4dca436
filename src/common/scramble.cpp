/*
 * Scrambles text as chained hex pairs and unscrambles it. EncryptBytes adds each byte to the last
 * pair's value modulo 255 and XORs the sum with the cycling key; DecryptBytes undoes each pair
 * from the one before it. EncryptText layers this: a random six-character inner key scrambled with
 * the caller's key, then the text scrambled with that inner key.
 */
#include "scramble.h"

#include "gbk.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// The inner key of EncryptText: six letters or digits, scrambled as seven hex pairs.
constexpr int InnerKeyLength = 6;
// The seed pair plus one pair per inner-key byte: 2 × 7 = 14 hex characters.
constexpr int InnerKeyHexLength = 2 * (InnerKeyLength + 1);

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
        // With a three-byte key the indexes run 1, 2, 3, 1, 2, and so on.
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
    // A position past the end reads an empty string, which also fails and gives 0.
    const int value = text.mid(position, 2).toInt(&ok, 16);
    return ok ? value : 0;
}

QString hex(int value)
{
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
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
        // Example: seed 10, byte 5, key byte 3: (5 + 10) % 255 = 15, then 15 ^ 3 = 12, giving
        // "0A0C".
        s = (static_cast<quint8>(byte) + s) % 255;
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
    for (int position = 2; position + 1 < text.size(); position += 2) {
        const int c = hexPair(text, position);
        const int t = c ^ keyCycle.next();
        // Reversing the example: c = 12, t = 12 ^ 3 = 15, previous 10, so the byte is 15 − 10 = 5.
        // When the sum wrapped past 255, t is not above previous and 255 is added back.
        result.append(static_cast<char>(previous < t ? t - previous : t - previous + 255));
        previous = c;
    }
    return result;
}

QString EncryptCore(const QString& plain, const QString& key)
{
    // The random seed makes repeated calls differ for the same input.
    return EncryptBytes(ToGbk(plain), ToGbk(key), QRandomGenerator::global()->bounded(256));
}

QString DecryptCore(const QString& text, const QString& key)
{
    return FromGbk(DecryptBytes(text, ToGbk(key)));
}

QString RandomKey(int count)
{
    QString key;
    for (int i = 0; i < count; ++i) {
        const int r = QRandomGenerator::global()->bounded(36);
        key += r <= 9 ? QChar('0' + r) : QChar('a' + r - 10);
    }
    return key;
}

QString EncryptText(const QString& plain, const QString& key)
{
    const QString innerKey = RandomKey(InnerKeyLength);
    // The inner key's six ASCII characters take one GBK byte each, so its part is always 14
    // characters, which DecryptText cuts off.
    return EncryptCore(innerKey, key) + EncryptCore(plain, innerKey);
}

QString DecryptText(const QString& text, const QString& key)
{
    const QByteArray innerKey = DecryptBytes(text.left(InnerKeyHexLength), ToGbk(key));
    return FromGbk(DecryptBytes(text.mid(InnerKeyHexLength), innerKey));
}

bool IsScrambledText(const QString& text, const QString& key)
{
    static const QRegularExpression hexPairs(QStringLiteral("^([0-9A-F]{2})+$"));
    // The inner key alone (an empty text), or the inner key, a seed pair and a pair per byte.
    if (!hexPairs.match(text).hasMatch() || text.size() == InnerKeyHexLength + 2 || text.size() < InnerKeyHexLength)
        return false;
    const QByteArray innerKey = DecryptBytes(text.left(InnerKeyHexLength), ToGbk(key));
    static const QRegularExpression keyCharacters(QStringLiteral("^[0-9a-z]{%1}$").arg(InnerKeyLength));
    return keyCharacters.match(QString::fromLatin1(innerKey)).hasMatch();
}
