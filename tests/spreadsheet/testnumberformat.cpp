/*
 * Checks TNumberFormat against spreadsheet format codes. The cases cover numbers, sections,
 * literals and dates and times in the 1900 and 1904 systems. They also cover built-in format ids
 * and telling date formats from numeric ones. Each custom code is formatted once under every zone
 * in TimeZones. TTimeZone sets TZ for that one comparison and then restores it, so output that
 * moved with the zone would fail.
 */
#include "testregistry.h"

#include "spreadsheet/numberformat.h"

#include <QTest>

#include <ctime>

namespace {

// Sets the process's time zone for a while: a spreadsheet's dates have none, so
// what they show must not move with it (Shanghai's 1899 offset was +08:05:43).
class TTimeZone
{
public:
    // Both the old value and whether TZ was set are saved, so the destructor can tell an unset
    // variable from an empty one.
    explicit TTimeZone(const char* zone)
        : m_saved(qgetenv("TZ"))
        , m_wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        set(zone);
    }
    ~TTimeZone()
    {
        // Puts back the saved value or unsets TZ, then calls tzset so the C library rereads it for
        // later local-time conversions.
        if (m_wasSet)
            set(m_saved.constData());
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    static void set(const char* zone)
    {
        qputenv("TZ", zone);
        // tzset makes the new TZ take effect at once, rather than whenever the library next reads
        // it.
        tzset();
    }

    QByteArray m_saved;
    bool m_wasSet;
};

// Zones with offsets on both sides of UTC, two of them with daylight saving, so a date passed
// through local time would shift under at least one.
const char* const TimeZones[] = {"Asia/Shanghai", "UTC", "America/New_York", "Europe/Berlin"};

// Serials of the 1900 date system, as Excel stores them.
constexpr double January31st2024 = 45322;
// Serial 45351 is 45322 plus 29, that is 29 February 2024; the fraction .35422453703 of a day is
// 30605 seconds, 8:30:05.
constexpr double LeapDay2024At083005 = 45351.35422453703;
// Times are fractions of a day: seconds over 86400, so 8:30:05 is 30605 / 86400.
constexpr double SecondsPerDay = 24 * 60 * 60;

} // namespace

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void showsNumbersAsTheSpreadsheetDoes_data()
    {
        // code is the format as typed in the spreadsheet and expected what the spreadsheet shows
        // for value. Rounding is half away from zero on the value taken to 15 significant digits.
        // So 1.005 becomes 1.01 although its double lies just below, and -0.4 shows as 0 when the
        // code has a single section.
        QTest::addColumn<QString>("code");
        // Serial 60 is the 29 February 1900 that the 1900 system counts but that never existed. It
        // cannot be shown as a date, so like 0, negatives and 3e6 past year 9999 it is shown as a
        // plain number. Time-only codes do show 0 as 0:00.
        QTest::addColumn<double>("value");
        // Elapsed codes in brackets are not wrapped at 24 hours or 60 minutes, for example 1.5
        // days under [h]:mm:ss gives 36:00:00. Spacing _x, fill * and colour tags are dropped from
        // the text.
        QTest::addColumn<QString>("expected");
        // clang-format off
        const struct { const char* name; const char* code; double value; const char* expected; } rows[] = {
            {"general whole",           "General",            13800138000,     "13800138000"},
            {"zero padding",            "000000",             123,             "000123"},
            {"padding overflows",       "000000",             1234567,         "1234567"},
            {"phone digits in groups",  "000-0000-0000",      13800138000,     "138-0013-8000"},
            {"half away from zero",     "0",                  2.5,             "3"},
            {"negative half",           "0",                  -2.5,            "-3"},
            {"negative rounds to zero", "0",                  -0.4,            "0"},
            {"own sign kept on zero",   "0.0;-0.0",           -0.01,           "-0.0"},
            {"sign on a literal",       "\"无\"",             -3,              "-无"},
            {"1.005 as stored to 15",   "0.00",               1.005,           "1.01"},
            {"2.675 as stored to 15",   "0.00",               2.675,           "2.68"},
            {"fixed zero",              "0.00",               0,               "0.00"},
            {"thousands",               "#,##0",              1234567.89,      "1,234,568"},
            {"thousands carry",         "#,##0",              999.5,           "1,000"},
            {"thousands zero",          "#,##0",              0,               "0"},
            {"thousands decimals",      "#,##0.00",           1234.5,          "1,234.50"},
            {"thousands negative",      "#,##0.00",           -1234.5,         "-1,234.50"},
            {"padded thousands",        "0,000",              5,               "0,005"},
            {"scaled by 1000",          "#,##0,",             1234567,         "1,235"},
            {"scaled millions",         "0.0,,\"M\"",         12345678,        "12.3M"},
            {"percent",                 "0%",                 0.15,            "15%"},
            {"percent decimals",        "0.00%",              0.12345,         "12.35%"},
            {"optional decimals",       "#.##",               0.5,             ".5"},
            {"point kept",              "#.##",               5,               "5."},
            {"no whole placeholder",    ".00",                12.5,            "12.50"},
            {"spaced decimals trimmed", "0.0?",               1.5,             "1.5"},
            {"text format",             "@",                  123.5,           "123.5"},
            {"quoted currency",         "\"¥\"#,##0.00",      5,               "¥5.00"},
            {"sign before literal",     "\"¥\"#,##0.00",      -5,              "-¥5.00"},
            {"unit after number",       "#,##0.00\"元\"",     1234,            "1,234.00元"},
            {"escaped and unquoted",    "0\\ \\k\\g 件",      12,              "12 kg 件"},
            {"negative section",        "0;(0)",              -5,              "(5)"},
            {"zero section",            "0;-0;\"零\"",        0,               "零"},
            {"hidden zero shown",       "0;-0;;@",            0,               "0"},
            {"spacing and colour",      "#,##0_);[Red](#,##0)", -1234,         "(1,234)"},
            {"spacing dropped",         "#,##0_);[Red](#,##0)", 1234,          "1,234"},
            {"fill dropped",            "_(\"$\"* #,##0.00_)", 1234.5,         "$1,234.50"},
            {"currency bracket",        "[$¥-804]#,##0.00",   12.5,            "¥12.50"},
            {"general in a section",    "\"共\"General\"人\"", 12,             "共12人"},
            {"condition as general",    "[<100]0;0.00",       5.25,            "5.25"},
            {"fraction as general",     "# ?/?",              1.5,             "1.5"},
            {"scientific",              "0.00E+00",           12345,           "1.23E+04"},
            {"scientific small",        "0.00E+00",           0.00012,         "1.20E-04"},
            {"scientific carry",        "0.00E+00",           9.999,           "1.00E+01"},
            {"engineering",             "##0.0E+0",           12345,           "12.3E+3"},
            {"huge in full",            "0",                  1e20,            "100000000000000000000"},

            {"iso date",                "yyyy-mm-dd",         January31st2024, "2024-01-31"},
            {"upper case codes",        "YYYY-MM-DD",         January31st2024, "2024-01-31"},
            {"short date",              "m/d/yy",             January31st2024, "1/31/24"},
            {"month names",             "d-mmm-yy",           January31st2024, "31-Jan-24"},
            {"long names",              "dddd, mmmm d, yyyy", January31st2024, "Wednesday, January 31, 2024"},
            {"month letter",            "mmmmm",              January31st2024, "J"},
            {"quoted chinese units",    "yyyy\"年\"m\"月\"d\"日\"", January31st2024, "2024年1月31日"},
            {"bare chinese units",      "yyyy年m月d日",       January31st2024, "2024年1月31日"},
            {"escaped chinese units",   "[$-804]yyyy\\年m\\月d\\日", 36525,    "1999年12月31日"},
            {"chinese numerals as digits", "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", January31st2024, "2024年1月31日"},
            {"chinese weekday",         "[$-804]dddd",        January31st2024, "星期三"},
            {"chinese month",           "[$-804]mmmm",        January31st2024, "一月"},
            {"aaaa weekday",            "yyyy年m月d日 aaaa",  January31st2024, "2024年1月31日 星期三"},
            {"chinese am/pm",           "[$-804]AM/PM h:mm",  0.75,            "下午 6:00"},
            {"text section after date", "yyyy/m/d;@",         January31st2024, "2024/1/31"},
            {"date and time",           "yyyy/m/d h:mm:ss",   LeapDay2024At083005, "2024/2/29 8:30:05"},
            {"minutes after hours",     "hh:mm",              LeapDay2024At083005, "08:30"},
            {"minutes before seconds",  "mm:ss",              LeapDay2024At083005, "30:05"},
            {"minutes not rounded",     "h:mm",               (8 * 3600 + 29 * 60 + 40) / SecondsPerDay, "8:29"},
            {"second rounded",          "h:mm:ss",            (9 * 3600 + 0.6) / SecondsPerDay, "9:00:01"},
            {"rounds into next day",    "yyyy-mm-dd hh:mm:ss", 45351.999999999, "2024-03-01 00:00:00"},
            {"afternoon",               "h:mm AM/PM",         0.75,            "6:00 PM"},
            {"midnight",                "h:mm AM/PM",         0,               "12:00 AM"},
            {"letters a/p",             "h a/p",              0.25,            "6 a"},
            {"chinese half day",        "上午/下午h\"时\"mm\"分\"", 0.375,     "上午9时00分"},
            {"chinese afternoon",       "yyyy-m-d 上午/下午h:mm", 45322.5625,  "2024-1-31 下午1:30"},
            {"elapsed hours",           "[h]:mm:ss",          1.5,             "36:00:00"},
            {"elapsed minutes",         "[mm]:ss",            1.5 / 24,        "90:00"},
            {"elapsed seconds",         "[ss]",               0.001,           "86"},
            {"tenths of a second",      "mm:ss.0",            1.56 / SecondsPerDay, "00:01.6"},
            {"thousandths",             "h:mm:ss.000",        (3600 + 0.25) / SecondsPerDay, "1:00:00.250"},
            {"first day",               "yyyy-mm-dd ddd",     1,               "1900-01-01 Sun"},
            {"before the leap day",     "yyyy-mm-dd",         59,              "1900-02-28"},
            {"fictitious leap day",     "yyyy-mm-dd",         60,              "60"},
            {"after the leap day",      "yyyy-mm-dd",         61,              "1900-03-01"},
            {"day zero as number",      "yyyy-mm-dd",         0,               "0"},
            {"time of day zero",        "h:mm",               0,               "0:00"},
            {"negative date",           "yyyy-mm-dd",         -1,              "-1"},
            {"beyond 9999",             "yyyy-mm-dd",         3e6,             "3000000"},
            {"negative time",           "[h]:mm",             -0.5,            "-0.5"},
        };
        // clang-format on
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromUtf8(row.code) << row.value << QString::fromUtf8(row.expected);
    }

    void showsNumbersAsTheSpreadsheetDoes()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The code is parsed once and the same object formats under each zone.
        const TNumberFormat format(code);
        for (const char* zone : TimeZones) {
            // The guard lives for one comparison; its destructor restores TZ before the next zone
            // is set.
            const TTimeZone timeZone(zone);
            QCOMPARE(format.Format(value), expected);
        }
    }

    void showsBuiltInFormats_data()
    {
        // id is a built-in format number rather than a code; for example 44 turns zero into a dash
        // after the currency sign, and 37 puts negatives in brackets.
        QTest::addColumn<int>("id");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // clang-format off
        const struct { int id; double value; const char* expected; } rows[] = {
            {0, 13800138000, "13800138000"},
            {1, 2.5, "3"},
            {3, 1234.5, "1,235"},
            {4, -1234.5, "-1,234.50"},
            {7, -3.5, "¥-3.50"},
            {9, 0.15, "15%"},
            {10, 0.015, "1.50%"},
            {11, 12345, "1.23E+04"},
            {12, 1.5, "1.5"},
            {14, January31st2024, "2024-01-31"},
            {17, January31st2024, "2024-01-31"},
            {18, 0.75, "6:00 PM"},
            {21, LeapDay2024At083005, "8:30:05"},
            {22, LeapDay2024At083005, "2024-02-29 08:30"},
            {31, January31st2024, "2024-01-31"},
            {32, LeapDay2024At083005, "8时30分"},
            {35, 0.75, "下午6时00分00秒"},
            {37, -1234, "(1,234)"},
            {44, 1234.5, "¥1,234.50"},
            {44, 0, "¥-"},
            {45, LeapDay2024At083005, "30:05"},
            {46, 1.5, "36:00:00"},
            {47, 1.56 / SecondsPerDay, "00:01.6"},
            {48, 12345, "12.3E+3"},
            {49, 7, "7"},
            {57, January31st2024, "2024-01-31"},
            {164, 1.5, "1.5"},
        };
        // clang-format on
        for (const auto& row : rows)
            QTest::addRow("%d %s", row.id, row.expected) << row.id << row.value << QString::fromUtf8(row.expected);
    }

    void showsBuiltInFormats()
    {
        QFETCH(int, id);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(TNumberFormat::BuiltIn(id).Format(value), expected);
    }

    void countsDatesFrom1904()
    {
        const TNumberFormat format(QStringLiteral("yyyy-mm-dd ddd"));
        // The second argument selects the 1904 system, where serial 0 is 1 January 1904 and
        // serials run 1462 lower: 45322 − 1462 = 43860 is again 31 January 2024.
        QCOMPARE(format.Format(0, true), QStringLiteral("1904-01-01 Fri"));
        QCOMPARE(format.Format(January31st2024 - 1462, true), QStringLiteral("2024-01-31 Wed"));
        QCOMPARE(TNumberFormat::BuiltIn(22).Format(LeapDay2024At083005 - 1462, true),
                 QStringLiteral("2024-02-29 08:30"));
    }

    void tellsDatesFromNumbers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("dateTime");
        // An empty code formats as General and is not a date.
        QTest::newRow("general") << QString() << false;
        QTest::newRow("padding") << "000000" << false;
        QTest::newRow("quoted letters") << "0\"days\"" << false;
        QTest::newRow("colour") << "[Red]0.00" << false;
        // Quoted text is skipped when looking for date letters, which is why "days" in the row
        // above does not count; the m and y outside quotes here do.
        QTest::newRow("date") << "yyyy\"年\"m\"月\"" << true;
        QTest::newRow("time") << "h:mm" << true;
        QTest::newRow("elapsed") << "[h]:mm:ss" << true;
        QTest::newRow("locale tag") << "[$-804]yyyy-m-d" << true;
    }

    void tellsDatesFromNumbers()
    {
        QFETCH(QString, code);
        QFETCH(bool, dateTime);
        QCOMPARE(TNumberFormat(code).IsDateTime(), dateTime);
        // The built-in checks do not depend on the row and are repeated in each one: 14 is a date
        // format and 3 a number format.
        QCOMPARE(TNumberFormat::BuiltIn(14).IsDateTime(), true);
        QCOMPARE(TNumberFormat::BuiltIn(3).IsDateTime(), false);
    }
};

KESP_TEST(TestNumberFormat)
#include "testnumberformat.moc"
