/*
 * Matches what the operator types against list texts, either literally or by the pinyin spelling
 * of Chinese characters. FoldForSearch normalises both sides. TSearchTexts keeps many folded texts
 * back to back, with each unit's reading set and a letter mask per text, so that matches rejects
 * most texts by mask before TMatchFinder runs. TMatchFinder tries a literal substring, then a
 * memoised recursive spelling search. MatchedRanges runs it on one text and maps the match back
 * for highlighting. Plain ASCII texts are not stored: PlainNumber summarises them and foundInPlain
 * scans their UTF-8 bytes.
 */
#include "pinyinsearch.h"

#include <QChar>

#include <algorithm>
#include <array>

namespace {

using SetId = TPinyinReadings::SetId;

// Longer typed texts are matched as they stand, not spelled in pinyin: the
// spelling search grows with the length of both texts.
const int LongestSpelling = 64;
// Full-width forms U+FF01 to U+FF5E map onto ASCII 0x21 to 0x7E by subtracting FullWidthOffset.
const char16_t FirstFullWidth = 0xFF01;
const char16_t LastFullWidth = 0xFF5E;
const char16_t FullWidthOffset = 0xFEE0;
// Below this no character is Chinese, so ASCII texts skip the look-up.
const char16_t FirstCjkUnit = 0x2E80;

// Letters take bits 0 to 25 and digits bits 26 to 35, so 'c' gives bit 2 and '3' bit 29; any other
// character gives 0 and so requires nothing.
quint64 letterBit(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return quint64(1) << (c - u'a');
    if (c >= u'0' && c <= u'9')
        return quint64(1) << (26 + c - u'0');
    return 0;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// A bit for each letter, and one for each pair of digits (0 and 5, 1 and 6, ...)
// so that the summary fits beside the plain flag.
quint32 plainBit(char lower)
{
    if (lower >= 'a' && lower <= 'z')
        return quint32(1) << (lower - 'a');
    // Digits share bits 26 to 30, so '7' and '2' both give bit 28; bit 31 stays free for
    // PlainFlag.
    if (lower >= '0' && lower <= '9')
        return quint32(1) << (26 + (lower - '0') % 5);
    return 0;
}

quint64 lettersOf(QStringView folded)
{
    quint64 letters = 0;
    for (const QChar c : folded)
        letters |= letterBit(c.unicode());
    return letters;
}

char32_t codePointAt(QStringView text, int index)
{
    const QChar c = text.at(index);
    // An unpaired surrogate is returned as its own unit.
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    return c.unicode();
}

// A folded text with the reading set of each unit (the first unit of a
// character carries it), or none for a text without Chinese.
struct TFoldedText
{
    QStringView text;
    const SetId* readings;
};

// The leftmost match of a query in a folded text, as [start, end) of its units.
class TMatchFinder
{
public:
    TMatchFinder(const TFoldedText& folded, QStringView query)
        : m_text(folded.text)
        , m_readings(folded.readings)
        , m_query(query)
        , m_sets(TPinyinReadings::instance())
    {
    }

    bool find(int* start, int* end)
    {
        const qsizetype literal = m_text.indexOf(m_query);
        if (literal >= 0) {
            *start = int(literal);
            *end = int(literal + m_query.size());
            return true;
        }
        // A text without Chinese can only match literally, and an overlong query is not spelled.
        if (!m_readings || m_query.size() > LongestSpelling)
            return false;
        // The failure flags are reused across calls, one buffer per thread.
        thread_local std::vector<quint8> failed;
        // One flag per pair of text position and query position, both counting their end: a 4-unit
        // text and a 3-unit query need 5 × 4 = 20 flags.
        failed.assign(size_t(m_text.size() + 1) * size_t(m_query.size() + 1), 0);
        m_failed = failed.data();
        // Starts are tried left to right, so the first success is the leftmost match.
        for (int from = 0; from < m_text.size(); ++from) {
            const int to = spellingEnd(from, 0);
            if (to >= 0) {
                *start = from;
                *end = to;
                return true;
            }
        }
        return false;
    }

private:
    // Where a spelling of the query from its unit typed on, starting at the
    // text's unit at, ends; -1 when none does. A failure does not depend on
    // where the run began, so each is noted once.
    int spellingEnd(int at, int typed)
    {
        // The whole query is used up, so the match ends here.
        if (typed == m_query.size())
            return at;
        if (at >= m_text.size())
            return -1;
        quint8& failed = m_failed[size_t(at) * size_t(m_query.size() + 1) + size_t(typed)];
        if (failed)
            return -1;
        if (m_text.at(at) == m_query.at(typed)) {
            const int end = spellingEnd(at + 1, typed + 1);
            if (end >= 0)
                return end;
        }
        // A Chinese unit takes any beginning of any of its readings and then moves past the
        // character, two units for a surrogate pair. For zsan against 张三, 张 takes z, 三 takes san,
        // and the query is used up at 4.
        if (const SetId set = m_readings[at]) {
            const int next = at + (m_text.at(at).isHighSurrogate() ? 2 : 1);
            for (const QByteArray& reading : m_sets.readings(set)) {
                // The length grows only while the reading's letters keep matching what was typed,
                // so the loop stops at the first mismatch.
                for (int length = 1; length <= reading.size() && typed + length <= m_query.size()
                     && m_query.at(typed + length - 1) == QLatin1Char(reading.at(length - 1));
                     ++length) {
                    const int end = spellingEnd(next, typed + length);
                    if (end >= 0)
                        return end;
                }
            }
        }
        // Every way on from this pair of positions failed; noting it stops other starts from
        // repeating the work.
        failed = 1;
        return -1;
    }

    QStringView m_text;
    const SetId* m_readings;
    QStringView m_query;
    const TPinyinReadings& m_sets;
    quint8* m_failed = nullptr;
};

} // namespace

QString FoldForSearch(QStringView text, QVector<int>* positions)
{
    QString folded;
    folded.reserve(text.size());
    if (positions)
        positions->clear();
    // Blanks are dropped, letters lowered and full-width forms narrowed; surrogates pass through
    // untouched so that code points survive. positions records each kept unit's index in the
    // original text.
    for (int index = 0; index < text.size(); ++index) {
        char16_t c = text.at(index).unicode();
        if (c < 0x80) {
            // A space, or a tab, line feed, vertical tab, form feed or carriage return.
            if (c == u' ' || (c >= u'\t' && c <= u'\r'))
                continue;
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
        } else if (!QChar::isSurrogate(c)) {
            if (QChar::isSpace(c))
                continue;
            // Full-width A (U+FF21) becomes 'A' here and 'a' by the next line.
            if (c >= FirstFullWidth && c <= LastFullWidth)
                c -= FullWidthOffset;
            c = char16_t(QChar::toLower(c));
        }
        folded.append(QChar(c));
        if (positions)
            positions->append(index);
    }
    return folded;
}

TSearchQuery::TSearchQuery(QStringView typed)
    : m_folded(FoldForSearch(typed))
    , m_required(lettersOf(m_folded))
{
    // Only an all-ASCII query can be part of a plain text; otherwise m_ascii stays empty and
    // foundInPlain always returns false.
    if (std::all_of(m_folded.cbegin(), m_folded.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        m_ascii = m_folded.toLatin1();
    for (const char c : std::as_const(m_ascii))
        m_plainSummary |= plainBit(c);
}

bool TSearchQuery::foundInPlain(quint32 number, QByteArrayView utf8) const
{
    const qsizetype length = m_ascii.size();
    // Every plain bit of the query must be in the text's number: ab1 needs the bits of a, b and
    // the digit pair 1 and 6.
    if (length == 0 || (number & m_plainSummary) != m_plainSummary)
        return false;
    const char first = m_ascii.at(0);
    for (qsizetype at = 0; at + length <= utf8.size(); ++at) {
        if (lowerAscii(utf8.at(at)) != first)
            continue;
        qsizetype matched = 1;
        // Only the text side is lowered; the query is lower case already.
        while (matched < length && lowerAscii(utf8.at(at + matched)) == m_ascii.at(matched))
            ++matched;
        if (matched == length)
            return true;
    }
    return false;
}

QVector<TTextRange> MatchedRanges(QStringView text, const TSearchQuery& query)
{
    QVector<TTextRange> ranges;
    if (query.isEmpty())
        return ranges;
    QVector<int> positions;
    const QString folded = FoldForSearch(text, &positions);
    TPinyinReadings& sets = TPinyinReadings::instance();
    std::vector<SetId> readings(size_t(folded.size()), 0);
    for (int index = 0; index < folded.size(); ++index) {
        if (folded.at(index).unicode() >= FirstCjkUnit)
            readings[size_t(index)] = sets.readingsOf(codePointAt(folded, index));
    }
    int start = 0;
    int end = 0;
    if (!TMatchFinder({folded, readings.data()}, query.folded()).find(&start, &end))
        return ranges;
    // Folded units map back to original indices and adjacent ones merge, so a blank dropped by
    // folding splits the range: zs against 张 三 gives {0,1} and {2,1}.
    for (int index = start; index < end; ++index) {
        const int at = positions.at(index);
        if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == at)
            ++ranges.last().length;
        else
            ranges.append({at, 1});
    }
    return ranges;
}

// Every list is read through this on filling: one table look-up per byte, no
// branch. A byte that no plain text holds carries the plain flag here.
TSearchTexts::TextId TSearchTexts::PlainNumber(QByteArrayView utf8)
{
    // The table is built once. A control byte, blank, DEL or any byte of a multi-byte UTF-8
    // sequence gets PlainFlag, whether char is signed or not.
    static const std::array<TextId, 256> bits = [] {
        std::array<TextId, 256> table{};
        for (int byte = 0; byte < int(table.size()); ++byte) {
            const char c = char(byte);
            table[size_t(byte)] = c <= ' ' || c >= 0x7F ? PlainFlag : plainBit(lowerAscii(c));
        }
        return table;
    }();
    // An empty text, or one whose first byte is not plain, is rejected before the loop.
    if (utf8.isEmpty() || bits[quint8(utf8.front())] & PlainFlag)
        return 0;
    TextId summary = 0;
    for (const char c : utf8)
        summary |= bits[quint8(c)];
    // PlainFlag in the summary means some byte was not plain. Otherwise "A7" gives bit 0, bit 28
    // and the flag.
    return summary & PlainFlag ? 0 : summary | PlainFlag;
}

TSearchTexts::TSearchTexts()
{
    clear();
}

void TSearchTexts::clear()
{
    // Entry 0 is the empty text; with length 0 it never matches.
    m_entries.assign(1, Entry{0, 0, NoReadings, 0});
    m_folded.clear();
    m_readings.clear();
}

TSearchTexts::TextId TSearchTexts::add(QStringView text)
{
    const QString folded = FoldForSearch(text);
    // A text of blanks alone folds to nothing and is not stored.
    if (folded.isEmpty())
        return 0;
    Entry entry{quint32(m_folded.size()), quint32(folded.size()), NoReadings, lettersOf(folded)};
    m_folded.insert(m_folded.end(), folded.utf16(), folded.utf16() + folded.size());
    TPinyinReadings& sets = TPinyinReadings::instance();
    for (int index = 0; index < folded.size(); ++index) {
        if (folded.at(index).unicode() < FirstCjkUnit)
            continue;
        const SetId set = sets.readingsOf(codePointAt(folded, index));
        if (!set)
            continue;
        // The readings array grows only when a text's first Chinese character appears, one slot
        // per unit of that text, with 0 for its other units.
        if (entry.readings == NoReadings) {
            entry.readings = quint32(m_readings.size());
            m_readings.resize(m_readings.size() + size_t(folded.size()), 0);
        }
        m_readings[entry.readings + quint32(index)] = set;
        if (m_setLetters.size() <= set)
            m_setLetters.resize(size_t(set) + 1, 0);
        // A set's letters are computed the first time it is met; adding them lets the mask test
        // pass pinyin matches, so 张 adds z, h, a, n and g.
        if (!m_setLetters[set]) {
            for (const QByteArray& reading : sets.readings(set)) {
                for (const char letter : reading)
                    m_setLetters[set] |= letterBit(char16_t(letter));
            }
        }
        entry.letters |= m_setLetters[set];
    }
    m_entries.push_back(entry);
    return TextId(m_entries.size() - 1);
}

bool TSearchTexts::matches(TextId text, const TSearchQuery& query) const
{
    const Entry& entry = m_entries[text];
    // A letter or digit the query requires but the text and its readings lack rules the text out
    // without searching.
    if (query.isEmpty() || entry.length == 0 || (entry.letters & query.required()) != query.required())
        return false;
    const TFoldedText folded{QStringView(m_folded.data() + entry.begin, qsizetype(entry.length)),
                             entry.readings == NoReadings ? nullptr : m_readings.data() + entry.readings};
    int start = 0;
    int end = 0;
    return TMatchFinder(folded, query.folded()).find(&start, &end);
}
