/*
 * Tests the pinyin quick-search matcher two ways over one data table: MatchedRanges gives the
 * ranges to highlight, and TSearchTexts answers by text id, and each row expects both to agree on
 * whether there is a match. TPinyinReadings is checked for the order of each character's readings.
 * It is also checked for falling back to ICU's readings, with one log line, when the Unihan file
 * is missing or not bzip2. A last test checks that a query reported to narrow another never
 * matches a text the shorter one missed.
 */
#include "testregistry.h"

#include "common/applog.h"
#include "common/clock.h"
#include "common/gbk.h"
#include "common/globals.h"
#include "controls/pinyinreadings.h"
#include "controls/pinyinsearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Looks up only the first UTF-16 unit of character; every character passed here is a single unit.
QStringList readingsOf(TPinyinReadings& sets, const QString& character)
{
    QStringList found;
    for (const QByteArray& reading : sets.readings(sets.readingsOf(character.at(0).unicode())))
        found.append(QString::fromLatin1(reading));
    return found;
}

// The matched parts of text, joined by "|"; empty when the query does not match.
QString highlighted(const QString& text, const QString& query)
{
    QStringList parts;
    // Ranges are start and length in UTF-16 units, so a range over one emoji or Extension B
    // character has length 2.
    for (const TTextRange& range : MatchedRanges(text, TSearchQuery(query)))
        parts.append(text.mid(range.start, range.length));
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The matcher of the quick search on its own: the stored form of the texts
// and the ranges the grid highlights must agree.
class TestPinyinSearch : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("marked"); // the matched characters, "" for no match

        QTest::newRow("initials") << "张三" << "zs" << "张三";
        QTest::newRow("full pinyin") << "张三" << "zhangsan" << "张三";
        QTest::newRow("syllable then a beginning") << "张三" << "zhangs" << "张三";
        QTest::newRow("beginnings of syllables") << "张三" << "zhsan" << "张三";
        QTest::newRow("one initial") << "王小明" << "x" << "小";
        QTest::newRow("three initials") << "王小明" << "wxm" << "王小明";
        QTest::newRow("a run inside") << "王小明" << "xiaom" << "小明";
        QTest::newRow("upper case and blanks") << "王小明" << " W X m " << "王小明";
        QTest::newRow("full-width letters") << "王小明" << "ｗｘｍ" << "王小明";
        QTest::newRow("wrong order") << "张三" << "sz" << "";
        // After a complete syllable the next letters must begin the following character's reading,
        // and x does not begin san.
        QTest::newRow("more than the syllable") << "张三" << "zhangx" << "";
        // Matched characters must be adjacent: the 大 between 张 and 三 breaks the run.
        QTest::newRow("not a run") << "张大三" << "zs" << "";
        QTest::newRow("surname zeng") << "曾国藩" << "zgf" << "曾国藩";
        QTest::newRow("common ceng") << "曾经" << "cj" << "曾经";
        QTest::newRow("ceng in a name too") << "曾国藩" << "cengguo" << "曾国";
        QTest::newRow("surname shan") << "单田芳" << "shantf" << "单田芳";
        QTest::newRow("common dan") << "单田芳" << "dtf" << "单田芳";
        QTest::newRow("surname xie") << "解缙" << "xiej" << "解缙";
        QTest::newRow("common jie") << "解缙" << "jj" << "解缙";
        QTest::newRow("hang in a bank") << "中国银行" << "yinhang" << "银行";
        QTest::newRow("xing in luggage") << "行李寄存" << "xingli" << "行李";
        QTest::newRow("chong in a city") << "重庆火锅" << "chongqing" << "重庆";
        QTest::newRow("zhong in important") << "重要客户" << "zhongyao" << "重要";
        QTest::newRow("chang") << "长城宽带" << "changcheng" << "长城";
        QTest::newRow("zhang") << "王校长" << "xiaozhang" << "校长";
        QTest::newRow("le") << "快乐老家" << "kl" << "快乐";
        QTest::newRow("yue") << "音乐学院" << "yinyue" << "音乐";
        QTest::newRow("chan, neither common nor surname") << "单于" << "chanyu" << "单于";
        QTest::newRow("u with umlaut as v") << "吕布" << "lvbu" << "吕布";
        QTest::newRow("u with umlaut as u") << "吕布" << "lub" << "吕布";
        QTest::newRow("Chinese as typed") << "上海市浦东新区" << "上海" << "上海";
        QTest::newRow("pinyin of a place") << "上海市浦东新区" << "pudong" << "浦东";
        QTest::newRow("digits inside") << "13812345678" << "2345" << "2345";
        QTest::newRow("digits not there") << "13812345678" << "1389" << "";
        QTest::newRow("Latin, Chinese and digits") << "VIP张三008" << "vipzs00" << "VIP张三00";
        QTest::newRow("Chinese then pinyin") << "VIP张三008" << "张s" << "张三";
        QTest::newRow("full-width digits in the text") << "电话１３８" << "dh13" << "电话１３";
        // A blank in the text is skipped but not marked, so the run splits into two ranges.
        QTest::newRow("blanks in the text") << "张 三" << "zs" << "张|三";
        QTest::newRow("letters in the text fold") << "ABC公司" << "bcgs" << "BC公司";
        QTest::newRow("emoji before") << "😀张三" << "zs" << "张三";
        QTest::newRow("emoji as typed") << "张😀三" << "😀" << "😀";
        QTest::newRow("emoji breaks the run") << "张😀三" << "zs" << "";
        QTest::newRow("extension B as typed") << "𠀀张三" << "𠀀张" << "𠀀张";
        QTest::newRow("after extension B") << "𠀀张三" << "zs" << "张三";
        // An empty or blank query matches nothing here; the grid's row filter instead shows every
        // row for it.
        QTest::newRow("empty query") << "张三" << "" << "";
        QTest::newRow("blank query") << "张三" << "  " << "";
        QTest::newRow("empty text") << "" << "z" << "";
        QTest::newRow("nothing alike") << "上海市浦东新区" << "nonexistent" << "";
        // clang-format on
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, marked);
        QCOMPARE(highlighted(text, query), marked);
        TSearchTexts texts;
        texts.add(QStringLiteral("李四"));
        // The text gets the second id, behind an unrelated one, so lookup by id is exercised
        // beyond the first entry.
        const TSearchTexts::TextId id = texts.add(text);
        // TSearchTexts must agree with MatchedRanges: it reports a match exactly when some range
        // was marked.
        QCOMPARE(texts.matches(id, TSearchQuery(query)), !marked.isEmpty());
    }

    void longTextsMatchAtTheirEnd()
    {
        // 20000 repeated characters before the name check that a match at the end of a long note
        // is still found.
        const QString note = QString(20000, QChar(0x4E00)) + QStringLiteral("张三");
        QCOMPARE(highlighted(note, QStringLiteral("zhangsan")), QStringLiteral("张三"));
        // Sixty y's come back as one run of sixty characters with no separator, so no second,
        // overlapping range is reported.
        QCOMPARE(highlighted(note, QString(60, QLatin1Char('y'))), QString(60, QChar(0x4E00)));
    }

    void surnameReadingComesFirst_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QStringList>("readings");
        QTest::newRow("曾") << "曾" << QStringList{"zeng", "ceng"};
        QTest::newRow("单") << "单" << QStringList{"shan", "dan", "chan"};
        QTest::newRow("解") << "解" << QStringList{"xie", "jie"};
        QTest::newRow("most common, then the others") << "行" << QStringList{"xing", "hang", "heng"};
        QTest::newRow("one reading") << "张" << QStringList{"zhang"};
        QTest::newRow("u with umlaut") << "吕" << QStringList{"lv", "lu"};
        QTest::newRow("not Chinese") << "A" << QStringList{};
    }

    void surnameReadingComesFirst()
    {
        QFETCH(QString, character);
        QFETCH(QStringList, readings);
        QCOMPARE(readingsOf(TPinyinReadings::instance(), character), readings);
    }

    // Without Unicode's readings (unicode-data not installed, or its file
    // broken) ICU's common and surname readings remain, and the log says why.
    void icuReadingsWithoutUnihan_data()
    {
        QTest::addColumn<QByteArray>("file"); // the file's bytes; none: no file
        QTest::newRow("missing") << QByteArray();
        // Plain text under a .bz2 name, to test a file that exists but does not decompress.
        QTest::newRow("not bzip2") << QByteArray("U+884C\tkMandarin\txíng\n");
    }

    void icuReadingsWithoutUnihan()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        SetAppPath(dir.path());
        // A fixed clock fixes the date, so AppLogFileName for that same date names the file the
        // constructor logs to.
        Clock::setTestNow(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        const QString fileName = dir.filePath(QStringLiteral("Unihan_Readings.txt.bz2"));
        // The missing case writes nothing, so the reader finds no file at all.
        if (!file.isEmpty()) {
            QFile written(fileName);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(file);
        }
        TPinyinReadings icuOnly(fileName);
        QCOMPARE(readingsOf(icuOnly, QStringLiteral("行")), QStringList{"xing"});
        // Without Unihan, 单 keeps shan and dan but loses chan, and 行 keeps only xing, unlike the
        // full tables checked above.
        QCOMPARE(readingsOf(icuOnly, QStringLiteral("单")), (QStringList{"shan", "dan"}));
        QFile log(AppLogFileName(QDate(2024, 3, 1)));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log is GBK-encoded and ends each line with CRLF, so one CRLF means exactly one
        // logged line.
        const QString logged = FromGbk(log.readAll());
        // The system clock is restored before the checks, because a failing QCOMPARE returns at
        // once and would leave the fixed time for later tests.
        Clock::useSystemClock();
        QCOMPARE(logged.count(QStringLiteral("\r\n")), 1);
        // The logged line names the file that could not be used; on failure the whole log is
        // printed.
        QVERIFY2(logged.contains(fileName), qPrintable(logged));
    }

    // A longer query only matches texts the shorter one matched: the grid
    // narrows its rows as the operator types on.
    void longerQueriesNarrow()
    {
        const QStringList texts{"张三", "王小明", "曾国藩", "VIP张三008", "13812345678", "上海市浦东新区"};
        const QStringList typing{"z", "zh", "zha", "zhan", "zhang", "zhangs", "w", "wx", "wxm", "1", "13", "138"};
        for (const QString& text : texts) {
            for (int i = 1; i < typing.size(); ++i) {
                const TSearchQuery longer(typing.at(i));
                const TSearchQuery shorter(typing.at(i - 1));
                // Pairs such as zhangs then w are not a narrowing, so the property is checked only
                // where narrows says it holds.
                if (!longer.narrows(shorter))
                    continue;
                // If the longer query matches, the shorter must too; either a miss on the longer
                // or a hit on the shorter passes.
                QVERIFY2(highlighted(text, typing.at(i)).isEmpty() || !highlighted(text, typing.at(i - 1)).isEmpty(),
                         qPrintable(text + QLatin1Char(' ') + typing.at(i)));
            }
        }
    }
};

KESP_TEST(TestPinyinSearch)
#include "testpinyinsearch.moc"
