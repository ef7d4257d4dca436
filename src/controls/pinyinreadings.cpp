/*
 * Looks up and caches the toneless pinyin readings of characters, pooling equal reading lists into
 * numbered sets. readingsOf answers from a per-code table for the Basic Multilingual Plane or from
 * a hash for other code points. Only on a first miss does it call lookUp, which gathers the
 * surname reading, the Unihan readings, and ICU's common reading when Unihan gives none. The
 * instance is a function-local static, so prepare only touches it on a pool thread to build it
 * early.
 */
#include "pinyinreadings.h"

#include "common/applog.h"

#include <QChar>
#include <QString>
#include <QThreadPool>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <limits>

namespace {

const TPinyinReadings::SetId NotLookedUp = std::numeric_limits<TPinyinReadings::SetId>::max();
const char32_t BasicPlaneSize = 0x10000;

std::unique_ptr<icu::Transliterator> transliterator(const char* id)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, error, status));
    // A transliterator that fails to build is null; lookUp checks each before use.
    return U_SUCCESS(status) ? std::move(made) : nullptr;
}

QString toneless(const icu::UnicodeString& latin)
{
    return TonelessSyllable(QString::fromUtf16(reinterpret_cast<const char16_t*>(latin.getBuffer()), latin.length()));
}

void addReading(QVector<QByteArray>& readings, const QString& syllable)
{
    if (syllable.isEmpty())
        return;
    // A reading with ü is stored twice, lü as lv and lu; one without ü gives the same bytes both
    // times, and the contains check keeps it once.
    for (const QChar u : {QLatin1Char('v'), QLatin1Char('u')}) {
        const QByteArray ascii = QString(syllable).replace(QChar(0x00FC), u).toLatin1();
        if (!readings.contains(ascii))
            readings.append(ascii);
    }
}

} // namespace

TPinyinReadings& TPinyinReadings::instance()
{
    static TPinyinReadings readings;
    return readings;
}

void TPinyinReadings::prepare()
{
    QThreadPool::globalInstance()->start([] { instance(); });
}

TPinyinReadings::TPinyinReadings(const QString& unihanFileName)
    : m_common(transliterator("Han-Latin"))
    , m_surname(transliterator("Han-Latin/Names"))
    , m_unihan(unihanFileName)
    , m_setOfBasicCharacter(BasicPlaneSize, NotLookedUp)
    , m_sets(1)
{
    if (m_unihan.isEmpty())
        WriteAppLog(m_unihan.error() + QStringLiteral("，拼音查询只认常用读音和姓氏读音。"));
}

TPinyinReadings::~TPinyinReadings() = default;

TPinyinReadings::SetId TPinyinReadings::readingsOf(char32_t character)
{
    const bool basic = character < BasicPlaneSize;
    if (basic && m_setOfBasicCharacter[character] != NotLookedUp)
        return m_setOfBasicCharacter[character];
    if (!basic && m_setOfCharacter.contains(character))
        return m_setOfCharacter.value(character);
    SetId set = 0;
    const QVector<QByteArray> readings =
        QChar::script(character) == QChar::Script_Han ? lookUp(character) : QVector<QByteArray>();
    if (!readings.isEmpty()) {
        // Readings joined in their order form the key, so only characters with the same readings
        // in the same order share a set.
        const QByteArray key = readings.join(' ');
        set = m_setByReadings.value(key, 0);
        // Once the ids run out, new reading lists are not stored and the character gets the empty
        // set 0.
        if (set == 0 && m_sets.size() < NotLookedUp) {
            set = SetId(m_sets.size());
            m_sets.append(readings);
            m_setByReadings.insert(key, set);
        }
    }
    if (basic)
        m_setOfBasicCharacter[character] = set;
    else
        m_setOfCharacter.insert(character, set);
    return set;
}

QVector<QByteArray> TPinyinReadings::lookUp(char32_t character)
{
    QVector<QByteArray> readings;
    const icu::UnicodeString alone{UChar32(character)};
    if (m_surname) {
        // The names transliterator gives the surname reading to a character that follows a non-Chinese one.
        icu::UnicodeString asSurname = icu::UnicodeString(u' ') + alone;
        m_surname->transliterate(asSurname);
        addReading(readings, toneless(asSurname));
    }
    const QStringList unihan = m_unihan.readings(character);
    for (const QString& reading : unihan)
        addReading(readings, reading);
    // ICU's common reading is asked for only when Unihan has nothing for the character.
    if (unihan.isEmpty() && m_common) {
        icu::UnicodeString common = alone;
        m_common->transliterate(common);
        addReading(readings, toneless(common));
    }
    return readings;
}
