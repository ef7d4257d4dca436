#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Opening a converter is far dearer than converting a short text, and sorting
// converts every cell of a column: keep one per thread. GB18030 keeps no state
// between texts.
QByteArray ToGbk(const QString& text)
{
    thread_local QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString FromGbk(const QByteArray& bytes)
{
    thread_local QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString GbkPrefix(const QString& text, int bytes)
{
    QString prefix;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        used += ToGbk(character).size();
        if (used > bytes)
            break;
        prefix += character;
        i += length - 1;
    }
    return prefix;
}

QString FromUtf8Text(QByteArrayView bytes)
{
    static const QByteArrayView ByteOrderMark("\xEF\xBB\xBF");
    if (!bytes.startsWith(ByteOrderMark))
        return QString::fromUtf8(bytes);
    return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(ByteOrderMark.size()));
}
