#include "csvreader.h"

#include "common/exceptions.h"

#include <algorithm>

namespace {

const qint64 ChunkSize = 64 * 1024;
const QString Utf8Name = QStringLiteral("UTF-8");
const QString Gb18030Name = QStringLiteral("GB18030");
const QChar Quote = QLatin1Char('"');
// How many lines decide the delimiter.
const int SampleLines = 10;

// Whether the whole file decodes without error, read a chunk at a time.
bool decodesCleanly(QFile& file, const QString& encoding)
{
    file.seek(0);
    QStringDecoder decoder(encoding.toLatin1().constData());
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(ChunkSize);
        // A NUL byte is valid in both encodings but never in a text file (UTF-16 has them).
        if (chunk.contains('\0'))
            return false;
        // The decoder works only when its result is taken as a text.
        const QString text = decoder.decode(chunk);
        if (decoder.hasError())
            return false;
    }
    return true;
}

// The candidate that splits the first lines (outside quotes) into the same
// number of pieces most often, more pieces winning a tie; comma when none occurs.
QChar guessDelimiter(const QString& sample)
{
    const QList<QChar> candidates{QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    QList<QList<int>> counts(candidates.size());
    QList<int> lineCounts(candidates.size(), 0);
    bool quoted = false;
    int lines = 0;
    for (const QChar c : sample) {
        if (c == Quote)
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('\n')) {
            for (int i = 0; i < candidates.size(); ++i) {
                counts[i].append(lineCounts[i]);
                lineCounts[i] = 0;
            }
            if (++lines == SampleLines)
                break;
            continue;
        }
        const int index = candidates.indexOf(c);
        if (index >= 0)
            ++lineCounts[index];
    }
    if (lines < SampleLines) {
        for (int i = 0; i < candidates.size(); ++i)
            counts[i].append(lineCounts[i]);
    }
    QChar best = candidates.first();
    QPair<int, int> bestScore{0, 0};
    for (int i = 0; i < candidates.size(); ++i) {
        const int first = counts[i].value(0);
        if (first == 0)
            continue;
        const int agreeing = int(std::count(counts[i].cbegin(), counts[i].cend(), first));
        const QPair<int, int> score{agreeing, first};
        if (score > bestScore) {
            bestScore = score;
            best = candidates.at(i);
        }
    }
    return best;
}

} // namespace

TCsvReader::TCsvReader(const QString& fileName)
    : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw Exception(NotASpreadsheetMessage);
    if (decodesCleanly(m_file, Utf8Name))
        m_encoding = Utf8Name;
    else if (decodesCleanly(m_file, Gb18030Name))
        m_encoding = Gb18030Name;
    else
        throw Exception(UnknownEncodingMessage);

    m_file.seek(0);
    m_decoder = QStringDecoder(m_encoding.toLatin1().constData());
    fill();
    m_delimiter = guessDelimiter(m_buffer);
}

bool TCsvReader::fill()
{
    if (m_file.atEnd())
        return false;
    m_buffer = m_buffer.mid(m_position) + m_decoder.decode(m_file.read(ChunkSize));
    m_position = 0;
    return true;
}

QChar TCsvReader::take()
{
    if (m_position >= m_buffer.size() && !fill())
        return QChar();
    return m_buffer.at(m_position++);
}

QChar TCsvReader::peek()
{
    if (m_position >= m_buffer.size() && !fill())
        return QChar();
    return m_buffer.at(m_position);
}

bool TCsvReader::ReadRow(QStringList& cells)
{
    cells.clear();
    if (peek().isNull())
        return false;
    ++m_rowNumber;
    QString field;
    bool quoted = false;
    for (;;) {
        QChar c = take();
        if (quoted) {
            if (c.isNull())
                throw Exception(QStringLiteral("CSV文件第%1行的引号没有成对出现，无法导入!").arg(m_rowNumber));
            if (c == Quote) {
                if (peek() == Quote)
                    take();
                else
                    quoted = false;
                if (quoted)
                    field += Quote;
                continue;
            }
            field += c;
            continue;
        }
        if (c.isNull())
            break;
        // A quote opens quoting only at the start of a field; elsewhere it is a character.
        if (c == Quote && field.isEmpty()) {
            quoted = true;
            continue;
        }
        if (c == m_delimiter) {
            cells.append(field);
            field.clear();
            continue;
        }
        if (c == QLatin1Char('\r') && peek() == QLatin1Char('\n'))
            c = take();
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        field += c;
    }
    cells.append(field);
    return true;
}
