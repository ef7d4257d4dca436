#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// "zhāng" becomes "zhang", "lǜ" becomes "lü"; anything but one syllable of
// Latin letters (a character without a reading) becomes empty.
QString TonelessSyllable(const QString& latin);

// Every Mandarin reading of the Chinese characters, without tones, from
// Unicode's own database as Debian's unicode-data package ships it
// (Unihan_Readings.txt, compressed with bzip2). Dictionaries of today's
// language give them: the most common reading (kMandarin) first, then those of
// the Tongyong Guifan Hanzi Biao and the Xiandai Hanyu Cidian. The Hanyu Da
// Zidian lists many readings of old texts no one uses for a name or an
// address, so its readings are taken only for a character the others lack.
class TUnihanReadings
{
public:
    static QString defaultFileName();

    // Reads the file; a file that is missing or broken leaves no readings and
    // the reason in error().
    explicit TUnihanReadings(const QString& fileName);

    bool isEmpty() const { return m_characters.isEmpty(); }
    const QString& error() const { return m_error; }
    // Toneless syllables (ü kept), the most common first; empty for a character the file lacks.
    QStringList readings(char32_t character) const;

private:
    // A character's readings in m_readingSyllables.
    struct Span
    {
        quint32 begin;
        quint32 count;
    };
    class Loader;

    QStringList m_syllables;
    std::vector<quint16> m_readingSyllables;
    QHash<char32_t, Span> m_characters;
    QString m_error;
};
