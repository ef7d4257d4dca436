#pragma once

#include "unihanreadings.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <unicode/uversion.h>

#include <memory>
#include <vector>

U_NAMESPACE_BEGIN
class Transliterator;
U_NAMESPACE_END

// The toneless pinyin readings of Chinese characters: ICU's "Han-Latin/Names"
// gives a character's reading as a surname (单 shan, 曾 zeng, 解 xie), which
// comes first, then every reading Unicode's database gives (行 xing and hang).
// Without that database (unicode-data not installed) ICU's "Han-Latin" gives
// the common reading in its place. A reading with ü is also given with v
// (lv, as pinyin keyboards type it) and with u (lu). Each character is looked up
// once; characters with the same readings share one set.
class TPinyinReadings
{
public:
    // A set of readings; 0 is the empty set of a character that is not Chinese.
    using SetId = quint16;

    // The one instance of the program: ICU's transliterators are slow to
    // build, Unicode's readings slow to read.
    static TPinyinReadings& instance();
    // Builds the instance on a worker thread, so that the first list filled
    // does not wait for it (the list waits only if it comes first).
    static void prepare();

    explicit TPinyinReadings(const QString& unihanFileName = TUnihanReadings::defaultFileName());
    ~TPinyinReadings();

    SetId readingsOf(char32_t character);
    // Lower-case ASCII syllables, the surname reading first.
    const QVector<QByteArray>& readings(SetId set) const { return m_sets.at(set); }

private:
    QVector<QByteArray> lookUp(char32_t character);

    std::unique_ptr<icu::Transliterator> m_common;
    std::unique_ptr<icu::Transliterator> m_surname;
    const TUnihanReadings m_unihan;
    // The set of each character of the Basic Multilingual Plane, where almost
    // every Chinese text lives, by its code (NotLookedUp until it is); of the others by a hash.
    std::vector<SetId> m_setOfBasicCharacter;
    QHash<char32_t, SetId> m_setOfCharacter;
    QHash<QByteArray, SetId> m_setByReadings;
    QVector<QVector<QByteArray>> m_sets;
};
