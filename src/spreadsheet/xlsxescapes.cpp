/*
 * Decodes Excel's _xHHHH_ escapes: DecodeXlsxEscapes searches for each "_x", asks escapedCode
 * whether four hexadecimal digits and a closing underscore follow, and copies the text between
 * escapes unchanged.
 */
#include "xlsxescapes.h"

namespace {

constexpr int HexDigits = 4;
// "_x", four hexadecimal digits and "_".
constexpr int EscapeLength = 2 + HexDigits + 1;

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The character an escape at that position stands for, or -1 when there is no escape.
int escapedCode(const QString& text, qsizetype position)
{
    // The escape must fit in the text and end in "_"; "_x000D_" at position 0 needs a text of at
    // least 7 characters.
    if (position + EscapeLength > text.size() || text.at(position + EscapeLength - 1) != QLatin1Char('_'))
        return -1;
    int code = 0;
    for (int i = 0; i < HexDigits; ++i) {
        const int digit = hexValue(text.at(position + 2 + i));
        if (digit < 0)
            return -1;
        // Digits of either case build the code: "000D" gives 13.
        code = code * 16 + digit;
    }
    return code;
}

} // namespace

QString DecodeXlsxEscapes(const QString& text)
{
    const QLatin1String start("_x");
    qsizetype found = text.indexOf(start);
    // A text without "_x" is returned as it is, with no copy built.
    if (found < 0)
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    for (; found >= 0; found = text.indexOf(start, found)) {
        const int code = escapedCode(text, found);
        if (code < 0) {
            // With no escape here, the search goes on one character later, so "_x_x000D_" still
            // decodes the escape at position 2.
            ++found;
            continue;
        }
        decoded += QStringView(text).mid(copied, found - copied);
        decoded += QChar(char16_t(code));
        // The search restarts after the whole escape, so "_x005F_x000D_" decodes to "_x000D_".
        found += EscapeLength;
        copied = found;
    }
    decoded += QStringView(text).mid(copied);
    return decoded;
}
