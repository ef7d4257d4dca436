#pragma once

#include "pinyinreadings.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <vector>

// Finding texts as an operator types: a text matches when the typed text,
// folded alike, is part of the folded text (blanks removed, full-width forms
// half-width, letters lower case), or when it spells a run of the text's
// characters by their pinyin: each Chinese character by a beginning of any of
// its readings, its initial (zs for 张三) up to the whole syllable (zhangsan,
// zhangs, zhsan), any other character by itself.

// The text folded for searching; positions, when given, receives the index in
// text of each folded UTF-16 unit.
QString FoldForSearch(QStringView text, QVector<int>* positions = nullptr);

// What the operator typed, folded once.
class TSearchQuery
{
public:
    TSearchQuery() = default;
    explicit TSearchQuery(QStringView typed);

    bool isEmpty() const { return m_folded.isEmpty(); }
    const QString& folded() const { return m_folded; }
    // The letters and digits a matching text must hold somewhere, as a mask.
    quint64 required() const { return m_required; }
    // Every text this query matches also matches earlier, so only its matches need testing.
    bool narrows(const TSearchQuery& earlier) const { return m_folded.startsWith(earlier.m_folded); }
    // Whether the query is part of a plain text, given its number (see TSearchTexts::PlainNumber).
    bool foundInPlain(quint32 number, QByteArrayView utf8) const;

private:
    QString m_folded;
    quint64 m_required = 0;
    // The folded query when it is ASCII (only such a query can be part of a
    // plain text), and the summary of its characters as plain numbers carry it.
    QByteArray m_ascii;
    quint32 m_plainSummary = 0;
};

// A part of a text as an index and a length in UTF-16 units.
struct TTextRange
{
    int start;
    int length;
};

// The ranges of text that query matches, in order; empty when it does not match.
QVector<TTextRange> MatchedRanges(QStringView text, const TSearchQuery& query);

// The distinct texts of a list, folded and with the readings of their Chinese
// characters, kept compactly: a few arrays for any number of texts.
class TSearchTexts
{
public:
    // A text added; 0 is the empty text.
    using TextId = quint32;

    // A plain text, ASCII without blanks (a number, a date, a code), folds
    // to itself but for letter case and has no pinyin: it is searched where
    // it is stored (TSearchQuery::foundInPlain) rather than added. Its number
    // is PlainFlag with a summary of its characters, which rules out most
    // texts without reading them; 0 for a text that is not plain.
    static const TextId PlainFlag = 0x80000000;
    static TextId PlainNumber(QByteArrayView utf8);

    TSearchTexts();
    void clear();
    TextId add(QStringView text);
    // An empty query matches no text.
    bool matches(TextId text, const TSearchQuery& query) const;
    int count() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        quint32 begin;
        quint32 length;
        // Where the readings of its units begin, or NoReadings for a text without Chinese.
        quint32 readings;
        // The letters and digits of the text and of its readings.
        quint64 letters;
    };
    static const quint32 NoReadings = 0xFFFFFFFF;

    // The letters of each set of readings, computed when first met (0: not yet).
    std::vector<quint64> m_setLetters;
    std::vector<Entry> m_entries;
    std::vector<char16_t> m_folded;
    std::vector<TPinyinReadings::SetId> m_readings;
};
