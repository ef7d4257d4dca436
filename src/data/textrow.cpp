/*
 * Stores a row of texts as one byte array: a 32-bit cell count, then one 32-bit end offset per
 * cell with the top bit marking NULL, then the UTF-8 bytes of all cells back to back.
 * TTextRowBuilder gathers offsets and bytes in its own buffers, and take() lays them out in that
 * form. The constructor and each change go through texts() and a rebuild of the whole row. A
 * cell's bytes lie between the previous cell's end and its own end.
 */
#include "textrow.h"

#include "common/gbk.h"

#include <cstring>

namespace {

const quint32 NullFlag = 0x80000000u;

// memcpy reads the word whatever the alignment of data.
quint32 readWord(const char* data)
{
    quint32 word;
    std::memcpy(&word, data, sizeof word);
    return word;
}

// The code point that starts at text[index] (U+FFFD for broken UTF-8).
char32_t codePointAt(QByteArrayView text, qsizetype index)
{
    const auto byte = [&text](qsizetype at) { return char32_t(static_cast<uchar>(text[at])); };
    const char32_t lead = byte(index);
    // The lead byte alone sets the length. For example, 0xE4 is below 0xF0, so it starts a
    // three-byte sequence.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (index + length > text.size())
        return U'\uFFFD';
    switch (length) {
    case 1:
        return lead;
    case 2:
        return (lead & 0x1F) << 6 | (byte(index + 1) & 0x3F);
    case 3:
        return (lead & 0x0F) << 12 | (byte(index + 1) & 0x3F) << 6 | (byte(index + 2) & 0x3F);
    default:
        return (lead & 0x07) << 18 | (byte(index + 1) & 0x3F) << 12 | (byte(index + 2) & 0x3F) << 6
            | (byte(index + 3) & 0x3F);
    }
}

bool hasOuterSpace(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    qsizetype last = text.size() - 1;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last character, so a
    // multi-byte trailing space such as U+3000 is decoded whole.
    while (last > 0 && (static_cast<uchar>(text[last]) & 0xC0) == 0x80)
        --last;
    // Only the first and last characters matter, since trimmed() removes nothing unless one of
    // them is white space.
    return QChar::isSpace(codePointAt(text, 0)) || QChar::isSpace(codePointAt(text, last));
}

} // namespace

TTextRow::TTextRow(const QStringList& texts)
{
    TTextRowBuilder builder;
    for (const QString& text : texts)
        builder.append(text);
    *this = builder.take();
}

int TTextRow::size() const
{
    // An empty m_data is a default-constructed row with zero cells. A built row always holds at
    // least the count word.
    return m_data.isEmpty() ? 0 : int(readWord(m_data.constData()));
}

QByteArrayView TTextRow::bytes(int column) const
{
    const char* header = m_data.constData() + sizeof(quint32);
    // Cell 0 starts at offset 0 and cell n starts at the end of cell n-1, with the NULL bit masked
    // off. For example, the ends {3, 0x80000003, 5} give cell 1 the empty range 3..3 and cell 2
    // the bytes 3..5.
    const quint32 begin = column == 0 ? 0 : readWord(header + (column - 1) * sizeof(quint32)) & ~NullFlag;
    const quint32 end = readWord(header + column * sizeof(quint32)) & ~NullFlag;
    // The texts begin after the count word and size() offset words.
    const char* texts = header + size() * sizeof(quint32);
    return QByteArrayView(texts + begin, end - begin);
}

bool TTextRow::isNull(int column) const
{
    // Word column+1 holds the cell's end, since word 0 holds the count. Like bytes(), this does no
    // range check, so callers check the range first.
    return readWord(m_data.constData() + (column + 1) * sizeof(quint32)) & NullFlag;
}

QString TTextRow::text(int column) const
{
    if (column < 0 || column >= size() || isNull(column))
        return QString();
    return FromUtf8Text(bytes(column)); // empty, not null
}

QByteArrayView TTextRow::utf8(int column) const
{
    return column >= 0 && column < size() ? bytes(column) : QByteArrayView();
}

QStringList TTextRow::texts() const
{
    QStringList list;
    list.reserve(size());
    for (int column = 0; column < size(); ++column)
        list.append(text(column));
    return list;
}

void TTextRow::setText(int column, const QString& text)
{
    QStringList list = texts();
    // column must already be below size(); growing the row needs resize first.
    list[column] = text;
    *this = TTextRow(list);
}

void TTextRow::resize(int columns)
{
    QStringList list = texts();
    // QStringList::resize adds null QStrings, which the builder stores as NULL cells.
    list.resize(columns);
    *this = TTextRow(list);
}

void TTextRow::trimTexts()
{
    for (int column = 0; column < size(); ++column) {
        // The row is rebuilt with every cell trimmed as soon as one cell needs it. A row with no
        // such cell is left as it was, without allocating.
        if (hasOuterSpace(bytes(column))) {
            QStringList list = texts();
            for (QString& text : list)
                text = std::move(text).trimmed();
            *this = TTextRow(list);
            return;
        }
    }
}

void TTextRowBuilder::append(const char* utf8, qsizetype size)
{
    m_bytes.append(utf8, size);
    // Each end is the byte total so far, so a cell's length is its end minus the previous end.
    m_ends.append(quint32(m_bytes.size()));
}

void TTextRowBuilder::append(const QString& text)
{
    if (text.isNull())
        appendNull();
    else {
        const QByteArray utf8 = text.toUtf8();
        append(utf8.constData(), utf8.size());
    }
}

void TTextRowBuilder::appendNull()
{
    // A NULL cell adds no bytes: its end equals the previous end, with the top bit set.
    m_ends.append(quint32(m_bytes.size()) | NullFlag);
}

TTextRow TTextRowBuilder::take()
{
    const quint32 count = quint32(m_ends.size());
    TTextRow row;
    // The row holds one word for the count, one word per cell, then the text bytes. For example, 3
    // cells with 10 bytes of text take 4*4+10 = 26 bytes.
    row.m_data.resize(qsizetype(sizeof(quint32) * (count + 1)) + m_bytes.size());
    char* data = row.m_data.data();
    std::memcpy(data, &count, sizeof count);
    std::memcpy(data + sizeof count, m_ends.constData(), sizeof(quint32) * count);
    std::memcpy(data + sizeof(quint32) * (count + 1), m_bytes.constData(), m_bytes.size());
    m_ends.clear();
    m_bytes.clear(); // keeps its capacity for the next row
    return row;
}
