/*
 * Builds a map from a code point to its toneless pinyin syllables out of a bzip2-compressed Unihan
 * readings file. The constructor decompresses the file in chunks and passes each complete line to
 * a Loader. The Loader collects one character's syllables per field and, when the code point
 * changes, writes them into three shared tables: m_syllables, m_readingSyllables and a span in
 * m_characters. readings() turns a span back into syllable texts. A failed or empty load leaves
 * all three tables empty and sets m_error.
 */
#include "unihanreadings.h"

#include <QByteArrayView>
#include <QChar>
#include <QFile>

#include <bzlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace {

// The fields read, in the order their readings are given.
enum Field { Mandarin, Tghz2013, Xhc1983, HanyuPinyin, FieldCount };
const std::array<QByteArrayView, FieldCount> FieldNames{"kMandarin", "kTGHZ2013", "kXHC1983", "kHanyuPinyin"};
// Also equals quint16(-1), the value a failed indexOf converts to; addSyllable relies on this to
// spot a syllable not yet listed.
const quint16 NoSyllable = 0xFFFF;
const int ChunkSize = 1 << 16;

// Returns FieldCount for a name not in FieldNames, which take() treats as a line to skip.
int fieldNamed(QByteArrayView name)
{
    return int(std::find(FieldNames.cbegin(), FieldNames.cend(), name) - FieldNames.cbegin());
}

} // namespace

QString TonelessSyllable(const QString& latin)
{
    // NFD splits a toned vowel into its letter and combining marks; for example "lǘ" becomes l, u,
    // U+0308, U+0301. The loop then turns the u into ü, drops the acute tone mark as a nonspacing
    // mark, and yields "lü". Any other character, such as an uppercase letter or a digit, empties
    // the whole result.
    const QString decomposed = latin.trimmed().normalized(QString::NormalizationForm_D);
    QString syllable;
    for (const QChar c : decomposed) {
        if (c == QChar(0x0308) && syllable.endsWith(QLatin1Char('u')))
            syllable.back() = QChar(0x00FC);
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            syllable += c;
        else if (c.category() != QChar::Mark_NonSpacing)
            return QString();
    }
    return syllable;
}

// Takes the file line by line, one character's lines after the other (the file
// keeps them together), and gives the table each character's readings.
class TUnihanReadings::Loader
{
public:
    explicit Loader(TUnihanReadings& table)
        : m_table(table)
    {
    }

    // A line is "U+884C<tab>kXHC1983<tab>0442.080:háng 1290.030:xíng"; the
    // readings of kHanyuPinyin follow their places as "10127.010:xíng,háng";
    // kMandarin has them alone.
    void take(QByteArrayView line)
    {
        if (!line.startsWith("U+"))
            return;
        // Without a tab nameStart is 0 and valueStart stays 0, so lines with no tab or only one
        // tab are skipped.
        const qsizetype nameStart = line.indexOf('\t') + 1;
        const qsizetype valueStart = nameStart > 0 ? line.indexOf('\t', nameStart) + 1 : 0;
        if (valueStart == 0)
            return;
        const int field = fieldNamed(line.sliced(nameStart, valueStart - 1 - nameStart));
        bool valid = false;
        // The hexadecimal code point lies between "U+" and the first tab.
        const char32_t character = line.sliced(2, nameStart - 3).toUInt(&valid, 16);
        if (field == FieldCount || !valid)
            return;
        // A new code point closes the previous one; on the first accepted line this finish() finds
        // no syllables and records nothing.
        if (character != m_character)
            finish();
        m_character = character;
        QByteArrayView value = line.sliced(valueStart);
        while (!value.isEmpty()) {
            const qsizetype blank = value.indexOf(' ');
            QByteArrayView entry = value.first(blank < 0 ? value.size() : blank);
            value = blank < 0 ? QByteArrayView() : value.sliced(blank + 1);
            // An entry without ':' (kMandarin) gives indexOf -1, so sliced(0) keeps it whole.
            entry = entry.sliced(entry.indexOf(':') + 1);
            while (!entry.isEmpty()) {
                const qsizetype comma = entry.indexOf(',');
                addSyllable(field, entry.first(comma < 0 ? entry.size() : comma));
                entry = comma < 0 ? QByteArrayView() : entry.sliced(comma + 1);
            }
        }
    }

    // Ends the character whose lines came last.
    void finish()
    {
        std::vector<quint16>& readings = m_table.m_readingSyllables;
        const quint32 begin = quint32(readings.size());
        for (int field = 0; field < FieldCount; ++field) {
            // Within a character each syllable is kept once, in field order. kHanyuPinyin counts
            // only when the earlier fields gave none. For example, kMandarin "xíng" and kXHC1983
            // "háng xíng" store xing, hang.
            if (field != HanyuPinyin || readings.size() == begin) {
                for (const quint16 syllable : m_fields[size_t(field)]) {
                    if (std::find(readings.cbegin() + begin, readings.cend(), syllable) == readings.cend())
                        readings.push_back(syllable);
                }
            }
            m_fields[size_t(field)].clear();
        }
        // A character with no usable syllable gets no span.
        if (readings.size() > begin)
            m_table.m_characters.insert(m_character, Span{begin, quint32(readings.size() - begin)});
    }

private:
    // Few syllables with their tones occur (some 1,900), so each is made toneless once.
    void addSyllable(int field, QByteArrayView toned)
    {
        // fromRawData wraps the bytes for the lookup without copying them; the insert below stores
        // a deep copy because the line buffer is later shifted by pending.remove.
        const QByteArray key = QByteArray::fromRawData(toned.data(), toned.size());
        auto found = m_syllableOfToned.constFind(key);
        if (found == m_syllableOfToned.cend()) {
            const QString toneless = TonelessSyllable(QString::fromUtf8(toned));
            quint16 syllable = NoSyllable;
            // A form that TonelessSyllable rejects is cached as NoSyllable, so it is dropped on
            // later lines without converting it again.
            if (!toneless.isEmpty()) {
                syllable = quint16(m_table.m_syllables.indexOf(toneless));
                if (syllable == NoSyllable) {
                    syllable = quint16(m_table.m_syllables.size());
                    m_table.m_syllables.append(toneless);
                }
            }
            found = m_syllableOfToned.insert(QByteArray(toned.data(), toned.size()), syllable);
        }
        if (found.value() != NoSyllable)
            m_fields[size_t(field)].push_back(found.value());
    }

    TUnihanReadings& m_table;
    char32_t m_character = 0;
    std::array<std::vector<quint16>, FieldCount> m_fields;
    QHash<QByteArray, quint16> m_syllableOfToned;
};

QString TUnihanReadings::defaultFileName()
{
    return QStringLiteral("/usr/share/unicode/Unihan_Readings.txt.bz2");
}

TUnihanReadings::TUnihanReadings(const QString& fileName)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(QFile::encodeName(fileName).constData(), "rb"),
                                                     &std::fclose);
    if (!file) {
        m_error = QStringLiteral("无法打开汉字读音文件 %1（unicode-data 软件包）").arg(fileName);
        return;
    }
    int status = BZ_OK;
    BZFILE* stream = BZ2_bzReadOpen(&status, file.get(), 0, 0, nullptr, 0);
    Loader loader(*this);
    std::vector<char> chunk(ChunkSize);
    QByteArray pending;
    // Decompresses 64 KiB at a time; pending keeps the incomplete tail, so a line split across
    // chunks is joined before take().
    while (status == BZ_OK) {
        const int read = BZ2_bzRead(&status, stream, chunk.data(), ChunkSize);
        // On a read error the chunk is dropped and status is left not BZ_STREAM_END, which the
        // check below reports as a damaged file.
        if (status != BZ_OK && status != BZ_STREAM_END)
            break;
        pending.append(chunk.data(), read);
        qsizetype lineStart = 0;
        for (qsizetype lineEnd = 0; (lineEnd = pending.indexOf('\n', lineStart)) >= 0; lineStart = lineEnd + 1)
            loader.take(QByteArrayView(pending).sliced(lineStart, lineEnd - lineStart));
        pending.remove(0, lineStart);
    }
    int closed = BZ_OK;
    BZ2_bzReadClose(&closed, stream);
    // The last line may lack a newline; it and the final character are only taken after a complete
    // stream.
    if (status == BZ_STREAM_END) {
        loader.take(pending);
        loader.finish();
    }
    // Any failure clears all three tables, so readings() returns empty lists rather than partial
    // data.
    if (status != BZ_STREAM_END || m_characters.isEmpty()) {
        m_error = QStringLiteral("汉字读音文件 %1 已损坏，读不出读音").arg(fileName);
        m_syllables.clear();
        m_readingSyllables.clear();
        m_characters.clear();
    }
}

QStringList TUnihanReadings::readings(char32_t character) const
{
    QStringList syllables;
    // An unknown character gets the empty span and therefore an empty list.
    const Span span = m_characters.value(character, Span{0, 0});
    for (quint32 index = span.begin; index < span.begin + span.count; ++index)
        syllables.append(m_syllables.at(m_readingSyllables[index]));
    return syllables;
}
