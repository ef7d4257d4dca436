/*
 * Registers scalar SQL functions such as IIf, Format, Str, InStr, Date and Hour on a SQLite
 * connection, so statements that call them run on a local SQLite file. Each function reads its
 * arguments as UTF-8 text through argText, or as date-times through argDateTime. It returns text
 * through resultText, or returns an integer. Most return NULL when any argument is NULL, while IIf
 * and IsNull handle NULL themselves. RegisterSqliteFunctions walks the Functions table and marks
 * every entry deterministic except Date and Time.
 */
#include "sqlitefunctions.h"

#include "common/clock.h"
#include "common/gbk.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <algorithm>

namespace {

QString argText(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // sqlite3_value_text is called before sqlite3_value_bytes, so the byte count is that of the
    // converted UTF-8 text. A NULL value gives a null QString.
    return text ? FromUtf8Text(QByteArrayView(text, sqlite3_value_bytes(value))) : QString();
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is freed when this function
    // returns.
    sqlite3_result_text(context, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// Date columns hold 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS' texts.
QDateTime argDateTime(sqlite3_value* value)
{
    const QString text = argText(value).trimmed();
    // The formats are tried in turn. First comes date and time joined by a space, then ISO 8601.
    // Next the first ten characters are read as a date at midnight, and last a bare time is placed
    // on the fixed date below. A date followed by other text is therefore read by the third step.
    QDateTime dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(text, Qt::ISODate);
    if (!dateTime.isValid())
        dateTime = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!dateTime.isValid()) {
        const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
        if (time.isValid())
            dateTime = QDateTime(QDate(1899, 12, 30), time);
    }
    return dateTime;
}

void sqlIIf(sqlite3_context* context, int, sqlite3_value** argv)
{
    // NULL, and any value whose numeric reading is 0.0, selects the third argument. For example,
    // IIf(2,'a','b') gives 'a', but IIf('x','a','b') gives 'b' because the text 'x' reads as 0.0.
    const bool condition = sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_double(argv[0]) != 0.0;
    // sqlite3_result_value copies the chosen argument together with its type, so an integer branch
    // stays an integer.
    sqlite3_result_value(context, argv[condition ? 1 : 2]);
}

void sqlFormat(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const QDateTime dateTime = argDateTime(argv[0]);
    // A first argument that cannot be read as a date is returned unchanged, with its type.
    if (!dateTime.isValid())
        return sqlite3_result_value(context, argv[0]);
    // The local-file dialect's pattern letters in Qt's spelling; "nn" is minutes.
    QString pattern = argText(argv[1]);
    // For example, 'YYYY-MM-DD hh:nn' becomes 'yyyy-MM-dd hh:mm', while 'MM' and 'hh' already mean
    // month and hour in Qt.
    pattern.replace(QStringLiteral("YYYY"), QStringLiteral("yyyy"))
        .replace(QStringLiteral("DD"), QStringLiteral("dd"))
        .replace(QStringLiteral("nn"), QStringLiteral("mm"));
    resultText(context, dateTime.toString(pattern));
}

// Str and CStr work on SQLite's own text of the value: list statements call
// them several times a row.
void sqlStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    // Text starting with '-' is returned as it is, and any other text gets one leading space. For
    // example, 42 gives ' 42' and -3 gives '-3'.
    if (size > 0 && text[0] == '-')
        return sqlite3_result_text(context, text, size, SQLITE_TRANSIENT);
    // size + 1 blanks, with the text copied in from the second byte on, leave exactly one space in
    // front.
    QByteArray blankFirst(size + 1, ' ');
    std::copy(text, text + size, blankFirst.begin() + 1);
    sqlite3_result_text(context, blankFirst.constData(), blankFirst.size(), SQLITE_TRANSIENT);
}

void sqlCStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_result_text(context, text, sqlite3_value_bytes(argv[0]), SQLITE_TRANSIENT);
}

void sqlInStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // indexOf counts from 0 and gives -1 when the text is absent, so adding 1 gives a 1-based
    // position and 0 for no match. For example, InStr('abc','c') is 3.
    sqlite3_result_int(context, argText(argv[0]).indexOf(argText(argv[1])) + 1);
}

void sqlDate(sqlite3_context* context, int, sqlite3_value**)
{
    // Date and Time read Clock::now, so their results change between calls, which is why the table
    // registers them as not deterministic.
    resultText(context, Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")));
}

void sqlTime(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, Clock::now().time().toString(QStringLiteral("hh:mm:ss")));
}

template <int (*part)(const QDateTime&)>
void sqlDatePart(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const QDateTime dateTime = argDateTime(argv[0]);
    // Text that no step of argDateTime can read gives NULL.
    if (!dateTime.isValid())
        return sqlite3_result_null(context);
    sqlite3_result_int(context, part(dateTime));
}

int hourOf(const QDateTime& d)
{
    return d.time().hour();
}
int minuteOf(const QDateTime& d)
{
    return d.time().minute();
}
int dayOf(const QDateTime& d)
{
    return d.date().day();
}
int weekDayOf(const QDateTime& d)
{
    // Qt numbers Monday 1 through Sunday 7, so % 7 + 1 maps Sunday's 7 to 1 and Monday's 1 to 2.
    return d.date().dayOfWeek() % 7 + 1;
} // Sunday = 1

void sqlIsNull(sqlite3_context* context, int, sqlite3_value** argv)
{
    // IsNull has to see NULL, so it skips anyNull and returns 1 or 0.
    sqlite3_result_int(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

void sqlAddDays(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const QDateTime dateTime = argDateTime(argv[0]);
    if (!dateTime.isValid())
        return sqlite3_result_null(context);
    // Only the date moves and the time is dropped. A negative count goes back, and the result is
    // yyyy-MM-dd text that argDateTime reads again.
    resultText(context, dateTime.date().addDays(sqlite3_value_int(argv[1])).toString(QStringLiteral("yyyy-MM-dd")));
}

struct FunctionEntry
{
    const char* name;
    int arguments;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
    // A deterministic function lets SQLite reuse its result for equal arguments.
    bool deterministic;
};

const FunctionEntry Functions[] = {
    {"IIf", 3, sqlIIf, true},
    {"Format", 2, sqlFormat, true},
    {"Str", 1, sqlStr, true},
    {"CStr", 1, sqlCStr, true},
    {"InStr", 2, sqlInStr, true},
    {"Date", 0, sqlDate, false},
    {"Time", 0, sqlTime, false},
    {"Hour", 1, sqlDatePart<hourOf>, true},
    {"Minute", 1, sqlDatePart<minuteOf>, true},
    {"Day", 1, sqlDatePart<dayOf>, true},
    {"WeekDay", 1, sqlDatePart<weekDayOf>, true},
    {"IsNull", 1, sqlIsNull, true},
    {"AddDays", 2, sqlAddDays, true},
};

} // namespace

void RegisterSqliteFunctions(sqlite3* db)
{
    for (const FunctionEntry& entry : Functions) {
        const int flags = SQLITE_UTF8 | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Each entry's argument count is exact, so a call with another count does not match. The
        // functions index argv without checking argc and rely on the count registered here.
        sqlite3_create_function(db, entry.name, entry.arguments, flags, nullptr, entry.function, nullptr, nullptr);
    }
}
