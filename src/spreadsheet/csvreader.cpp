#include "csvreader.h"

#include "common/exceptions.h"

#include <algorithm>

namespace {

const qint64 ChunkSize = 64 * 1024;
const QString Utf8Name = QStringLiteral("UTF-8");
const QString Gb18030Name = QStringLiteral("GB18030");
const QChar Quote = QLatin1Char('"');
// UTF-16 (and UTF-32, which starts alike) is told by its byte order mark.
const QByteArray Utf16LeBom("\xFF\xFE");
const QByteArray Utf16BeBom("\xFE\xFF");
// How many lines decide the delimiter.
const int SampleLines = 10;

bool isPrivateUse(QChar c)
{
    return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF;
}

// What the two-byte characters of GB18030 bytes are. GB18030 decodes nearly
// any bytes, Big5, Shift-JIS and Windows-1252 text too, but into characters no
// one writes: Chinese text in GB18030 (or GBK) is mostly of GB2312, its
// common characters and punctuation (first byte A1-A9 or B0-F7, second
// A1-FE). Big5's most frequent characters fall outside it or into GBK's
// user-defined areas (private use), Shift-JIS's kana and 1252's accented
// letters followed by a letter outside it.
class TGb18030Profile
{
public:
    void add(const QByteArray& bytes)
    {
        for (const char byte : bytes) {
            const int b = static_cast<unsigned char>(byte);
            if (m_skip > 0) {
                --m_skip;
            } else if (m_lead >= 0) {
                // A four-byte sequence (its second byte a digit) holds what GBK lacks: emoji, rare characters.
                if (b >= 0x30 && b <= 0x39)
                    m_skip = 2;
                else if (isGb2312(m_lead, b))
                    ++m_gb2312;
                else
                    ++m_other;
                m_lead = -1;
            } else if (b >= 0x81 && b <= 0xFE) {
                m_lead = b;
            }
        }
    }
    void addDecoded(const QString& text)
    {
        m_privateUse = m_privateUse || std::any_of(text.cbegin(), text.cend(), isPrivateUse);
    }
    // No private-use character, and at least half of the two-byte characters from GB2312.
    bool looksChinese() const { return !m_privateUse && m_gb2312 >= m_other; }

private:
    static bool isGb2312(int first, int second)
    {
        return ((first >= 0xA1 && first <= 0xA9) || (first >= 0xB0 && first <= 0xF7)) && second >= 0xA1
            && second <= 0xFE;
    }

    int m_lead = -1;
    int m_skip = 0;
    qint64 m_gb2312 = 0;
    qint64 m_other = 0;
    bool m_privateUse = false;
};

// Whether the whole file decodes without error, read a chunk at a time; with
// a profile, whether it also looks like text of that encoding.
bool decodesCleanly(QFile& file, const QString& encoding, TGb18030Profile* profile = nullptr)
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
        if (profile) {
            profile->add(chunk);
            profile->addDecoded(text);
        }
    }
    return !profile || profile->looksChinese();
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
    TGb18030Profile gb18030;
    if (m_file.peek(2) == Utf16LeBom || m_file.peek(2) == Utf16BeBom)
        throw Exception(UnknownEncodingMessage);
    if (decodesCleanly(m_file, Utf8Name))
        m_encoding = Utf8Name;
    else if (decodesCleanly(m_file, Gb18030Name, &gb18030))
        m_encoding = Gb18030Name;
    else
        throw Exception(UnknownEncodingMessage);

    m_file.seek(0);
    m_decoder = QStringDecoder(m_encoding.toLatin1().constData());
    fill();
    if (!takeSeparatorLine())
        m_delimiter = guessDelimiter(m_buffer);
}

// Excel writes and reads a first line "sep=;" that names the delimiter; it is no row.
bool TCsvReader::takeSeparatorLine()
{
    const QLatin1String prefix("sep=");
    const qsizetype lineEnd = m_buffer.indexOf(QLatin1Char('\n'));
    const QStringView line = QStringView(m_buffer).left(lineEnd < 0 ? m_buffer.size() : lineEnd);
    const QStringView content = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
    if (content.size() != prefix.size() + 1 || !content.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    m_delimiter = content.back();
    m_position = int(qMin(line.size() + 1, m_buffer.size()));
    return true;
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
