/*
 * Parses a spreadsheet number-format code into up to four sections and renders a double as a
 * cell's text with the section its sign selects. TCodeReader splits the code into raw token lists,
 * one per section, and buildSection turns each list into an empty, text, date/time or number
 * section with its final tokens and settings. Format picks the section: negatives take the second,
 * zero the third. It then passes the value to formatNumber or formatDateTime, and falls back to
 * GeneralNumberText whenever a section cannot show the value. A TNumberFormat whose parse fails,
 * or whose code means plain General, keeps no data and formats everything as General.
 */
#include "numberformat.h"

#include "sheetreader.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int SecondsPerDay = 24 * 60 * 60;
constexpr int SignificantDigits = 15; // what a spreadsheet keeps of a number and rounds its display from
// buildDateTime turns at most three 0s after a seconds point into decimals; any further 0
// placeholders stay as literal text.
constexpr int MaxSecondDecimals = 3;
// Reading stops at the semicolon that would open a fifth section, so the rest of the code is
// dropped.
constexpr int MaxSections = 4;
constexpr int TypicalLength = 32;    // room reserved for a cell's text, so that it grows without copies
constexpr int LastDay1900 = 2958465; // 9999-12-31
// The same last day counted from 1904-01-01 as day 0, which is day 1462 of the 1900 system.
constexpr int LastDay1904 = 2957003;
constexpr int FictitiousLeapDay = 60; // 1900-02-29, which the 1900 date system counts though it never was
constexpr int ChineseLanguage = 0x04; // the primary language of a Windows locale id such as 804
// The low ten bits of a locale id are its primary language, e.g. 0x804 & 0x3FF = 0x004.
constexpr int LanguageMask = 0x3FF;

// The order matters: isDatePart treats Year and every part after it as a date or time part, so new
// number parts must go before Year.
enum class TPart : quint8 {
    Literal,
    General,
    Text,
    // numbers
    Digit,
    IntegerDigit,
    FractionDigit,
    Point,
    Comma,
    Percent,
    Exponent,
    Slash,
    // dates and times
    Year,
    Month,
    Minute,
    Day,
    Weekday, // aaa, aaaa: the Chinese weekday
    Hour,
    Second,
    SecondFraction,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
    AmPm,
    AmPmLetter,
    AmPmChinese,
};

struct TToken
{
    TPart part;
    int count = 0; // letters of a date part, decimals of a second, the place of a digit
    QChar symbol;  // the placeholder 0 # ?, the sign of E+ or E-, the case of A/P
    QString text;  // a literal's text; for the others the code they came from
};

// One of the semicolon-separated parts of a code. buildSection fills its flags, and either
// buildDateTime or buildNumber fills its tokens and the fields that follow.
struct TSection
{
    std::vector<TToken> tokens;
    // No tokens at all, as in the third section of "0;-0;;@"; Format then shows General.
    bool empty = false;
    bool text = false; // @: a number shows as General
    bool dateTime = false;
    // numbers
    int integerDigits = 0;
    // The count of placeholders after E+ or E-, which is the exponent's minimum width.
    int exponentDigits = 0;
    // One symbol per decimal place, in order; its length is the number of places the value is
    // rounded to.
    QString fractionPlaceholders;
    bool grouping = false;
    int shift = 0; // decimal places the value moves: +2 per %, -3 per scaling comma
    bool exponent = false;
    // dates and times
    bool showsDate = false;
    bool twelveHour = false;
    // The widest run of second decimals in the section, 0 to 3; it sets the scale every moment is
    // rounded to.
    int secondDecimals = 0;
};

bool isDatePart(TPart part)
{
    return part >= TPart::Year;
}

// Runs of literals merge into one token, so formatting appends each run once; empty text adds
// nothing.
void addLiteral(std::vector<TToken>& tokens, QStringView text)
{
    if (text.isEmpty())
        return;
    if (!tokens.empty() && tokens.back().part == TPart::Literal)
        tokens.back().text += text;
    else
        tokens.push_back({TPart::Literal, 0, QChar(), text.toString()});
}

bool startsWithNoCase(QStringView code, qsizetype pos, QLatin1String word)
{
    return code.mid(pos).startsWith(word, Qt::CaseInsensitive);
}

// Counts the letters from pos that equal code[pos] ignoring case, e.g. 4 for "yyyy-mm" at 0; pos
// must be inside the code.
int runLength(QStringView code, qsizetype pos)
{
    const QChar letter = code[pos].toLower();
    qsizetype end = pos + 1;
    while (end < code.size() && code[end].toLower() == letter)
        ++end;
    return int(end - pos);
}

// What the tokens of one code say, section by section; false for what is shown as General.
class TCodeReader
{
public:
    // Keeps only a view, so the code's string must outlive the reader.
    explicit TCodeReader(QStringView code)
        : m_code(code)
    {
    }

    // There is always at least one section, even for an empty code. Each ';' opens a new one, and
    // false means an unreadable bracket, which turns the whole code into General.
    bool Read(std::vector<std::vector<TToken>>& sections, bool& chinese)
    {
        sections.emplace_back();
        while (m_position < m_code.size()) {
            // Taken afresh on each pass because emplace_back on ';' can reallocate the sections
            // and leave an older reference dangling.
            std::vector<TToken>& tokens = sections.back();
            const QChar c = m_code[m_position];
            switch (c.unicode()) {
            case '"': {
                // An unclosed quote runs to the end of the code; the position then lands one past
                // the end, which also ends the loop.
                qsizetype end = m_code.indexOf(u'"', m_position + 1);
                if (end < 0)
                    end = m_code.size();
                addLiteral(tokens, m_code.mid(m_position + 1, end - m_position - 1));
                m_position = end + 1;
                break;
            }
            case '\\':
                // A backslash at the very end adds nothing, and the position passes the end.
                addLiteral(tokens, m_code.mid(m_position + 1, 1));
                m_position += 2;
                break;
            case '_': // room for the next character, or a fill of it: nothing a cell's text holds
            case '*':
                m_position += 2;
                break;
            case '[': {
                const qsizetype end = m_code.indexOf(u']', m_position);
                // A '[' without a closing ']' gives up like an unknown bracket.
                if (end < 0 || !readBracket(m_code.mid(m_position + 1, end - m_position - 1), tokens, chinese))
                    return false;
                m_position = end + 1;
                break;
            }
            case ';':
                if (sections.size() == MaxSections)
                    return true;
                sections.emplace_back();
                ++m_position;
                break;
            case '0':
            case '#':
            case '?':
                // The placeholder symbol is kept because it decides whether a missing digit shows
                // as 0, a space or nothing.
                add(tokens, TPart::Digit, 1, c);
                break;
            case '.':
                add(tokens, TPart::Point, 1);
                break;
            case ',':
                add(tokens, TPart::Comma, 1);
                break;
            case '%':
                add(tokens, TPart::Percent, 1);
                break;
            case '/':
                add(tokens, TPart::Slash, 1);
                break;
            case '@':
                add(tokens, TPart::Text, 1);
                break;
            default:
                readWord(tokens);
            }
        }
        return true;
    }

private:
    void add(std::vector<TToken>& tokens, TPart part, int length, QChar symbol = QChar(), int count = 0)
    {
        tokens.push_back({part, count, symbol, m_code.mid(m_position, length).toString()});
        m_position += length;
    }

    // The checks run in order. E+ or E- comes first, and an e with no sign after it stays a
    // literal. Single letters other than the date letters become literals. m is always read as a
    // month here, and buildDateTime turns it into minutes later.
    void readWord(std::vector<TToken>& tokens)
    {
        const qsizetype pos = m_position;
        const QChar c = m_code[pos];
        const char16_t lower = c.toLower().unicode();
        const bool signFollows = pos + 1 < m_code.size() && (m_code[pos + 1] == u'+' || m_code[pos + 1] == u'-');
        if (lower == 'e' && signFollows) {
            add(tokens, TPart::Exponent, 2, m_code[pos + 1]);
        } else if (startsWithNoCase(m_code, pos, QLatin1String("general"))) {
            add(tokens, TPart::General, 7);
        } else if (startsWithNoCase(m_code, pos, QLatin1String("am/pm"))) {
            add(tokens, TPart::AmPm, 5);
        } else if (startsWithNoCase(m_code, pos, QLatin1String("a/p"))) {
            // The first letter's case is kept as the symbol, so a/p prints lowercase and A/P
            // uppercase.
            add(tokens, TPart::AmPmLetter, 3, c);
        } else if (m_code.mid(pos).startsWith(u"上午/下午")) {
            add(tokens, TPart::AmPmChinese, 5);
        } else if (lower == 'a' && runLength(m_code, pos) >= 3) {
            const int length = runLength(m_code, pos);
            add(tokens, TPart::Weekday, length, QChar(), length);
        } else if (const TPart part = datePart(lower); part != TPart::Literal) {
            const int length = runLength(m_code, pos);
            add(tokens, part, length, QChar(), length);
        } else {
            addLiteral(tokens, m_code.mid(pos, 1));
            ++m_position;
        }
    }

    static TPart datePart(char16_t letter)
    {
        switch (letter) {
        case 'y':
            return TPart::Year;
        case 'm':
            return TPart::Month;
        case 'd':
            return TPart::Day;
        case 'h':
            return TPart::Hour;
        case 's':
            return TPart::Second;
        default:
            return TPart::Literal;
        }
    }

    // [Red], [Color10]: dropped; [$¥-804]: the symbol kept; [h] [mm] [ss]: elapsed time.
    // Conditions ([<100]) and unknown brackets are not shown: the format falls back to General.
    static bool readBracket(QStringView content, std::vector<TToken>& tokens, bool& chinese)
    {
        if (content.startsWith(u'$')) {
            const qsizetype dash = content.indexOf(u'-');
            addLiteral(tokens, content.mid(1, dash < 0 ? -1 : dash - 1));
            if (dash >= 0) {
                bool ok = false;
                const uint locale = content.mid(dash + 1).toUInt(&ok, 16);
                if (ok && (locale & LanguageMask) == ChineseLanguage)
                    chinese = true;
            }
            return true;
        }
        if (content.isEmpty())
            return false;
        const char16_t letter = content[0].toLower().unicode();
        // Only brackets made wholly of one of the letters h, m or s are elapsed times, so "[hh]"
        // is ElapsedHours of width 2, while "[hm]" falls through and ends as false.
        if (runLength(content, 0) == content.size() && (letter == 'h' || letter == 'm' || letter == 's')) {
            const TPart part = letter == 'h' ? TPart::ElapsedHours
                : letter == 'm'              ? TPart::ElapsedMinutes
                                             : TPart::ElapsedSeconds;
            tokens.push_back({part, int(content.size()), QChar(), content.toString()});
            return true;
        }
        static const QLatin1String colours[] = {QLatin1String("black"), QLatin1String("blue"),    QLatin1String("cyan"),
                                                QLatin1String("green"), QLatin1String("magenta"), QLatin1String("red"),
                                                QLatin1String("white"), QLatin1String("yellow")};
        if (std::any_of(std::begin(colours), std::end(colours),
                        [content](QLatin1String colour) { return content.compare(colour, Qt::CaseInsensitive) == 0; }))
            return true;
        // Chinese numerals ([DBNum1] 十二, [DBNum2] 壹拾贰) show as digits, so that dates
        // and amounts keep their value.
        if (content.startsWith(QLatin1String("dbnum"), Qt::CaseInsensitive))
            return true;
        // Only "Color" followed by one or more digits is accepted; a bare "Color" returns false.
        const QLatin1String numberedColour("color"); // [Color10]
        const QStringView number = content.mid(numberedColour.size());
        return content.startsWith(numberedColour, Qt::CaseInsensitive) && !number.isEmpty()
            && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
    }

    QStringView m_code;
    qsizetype m_position = 0;
};

// The date part before or after a token, skipping literals: m is minutes after h or before s.
TPart neighbourDatePart(const std::vector<TToken>& tokens, size_t index, int step)
{
    // step is -1 or +1. Every token that is not a date part is skipped, and Literal means none was
    // found that way.
    for (auto i = ptrdiff_t(index) + step; i >= 0 && i < ptrdiff_t(tokens.size()); i += step) {
        if (isDatePart(tokens[size_t(i)].part))
            return tokens[size_t(i)].part;
    }
    return TPart::Literal;
}

// Copies date and time parts into the section. Months are renamed to minutes from their
// neighbours, ".0" after seconds becomes a SecondFraction, and anything else, such as the "/" of
// "m/d/yyyy", becomes literal text.
void buildDateTime(std::vector<TToken>& raw, TSection& section)
{
    std::vector<TToken>& tokens = section.tokens;
    for (size_t i = 0; i < raw.size(); ++i) {
        TToken& token = raw[i];
        // In "h:mm" the part before is Hour, and in "mm:ss" the part after is Second, so both
        // become Minute; mmm and longer always stay months.
        if (token.part == TPart::Month && token.count <= 2) {
            const TPart before = neighbourDatePart(raw, i, -1);
            const TPart after = neighbourDatePart(raw, i, 1);
            if (before == TPart::Hour || before == TPart::ElapsedHours || after == TPart::Second
                || after == TPart::ElapsedSeconds)
                token.part = TPart::Minute;
        }
        const bool afterSeconds =
            !tokens.empty() && (tokens.back().part == TPart::Second || tokens.back().part == TPart::ElapsedSeconds);
        // Only a point followed directly by a 0 placeholder starts decimals, so "ss.00" gives one
        // SecondFraction of count 2; any other point is copied as ".".
        if (token.part == TPart::Point && afterSeconds && i + 1 < raw.size() && raw[i + 1].symbol == u'0') {
            int decimals = 0;
            while (i + 1 < raw.size() && raw[i + 1].part == TPart::Digit && raw[i + 1].symbol == u'0'
                   && decimals < MaxSecondDecimals) {
                ++decimals;
                ++i;
            }
            tokens.push_back({TPart::SecondFraction, decimals, QChar(), QString()});
            section.secondDecimals = std::max(section.secondDecimals, decimals);
        } else if (isDatePart(token.part)) {
            section.showsDate = section.showsDate || token.part == TPart::Year || token.part == TPart::Month
                || token.part == TPart::Day || token.part == TPart::Weekday;
            section.twelveHour = section.twelveHour || token.part == TPart::AmPm || token.part == TPart::AmPmLetter
                || token.part == TPart::AmPmChinese;
            tokens.push_back(std::move(token));
        } else {
            addLiteral(tokens, token.text);
        }
    }
}

// False for a fraction (# ?/?), which is shown as General.
bool buildNumber(std::vector<TToken>& raw, TSection& section)
{
    enum { Whole, Fraction, Exponent } region = Whole;
    // The first and last places of the whole part, between which a comma groups thousands.
    size_t firstWhole = raw.size();
    size_t lastWhole = 0;
    bool point = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const TPart part = raw[i].part;
        // A slash means a fraction; returning false makes the constructor give up, so the whole
        // code shows as General.
        if (part == TPart::Slash)
            return false;
        if (part == TPart::Point && region == Whole) {
            region = Fraction;
            point = true;
        } else if (part == TPart::Exponent && region != Exponent) {
            region = Exponent;
        } else if (part == TPart::Digit && region == Whole) {
            firstWhole = std::min(firstWhole, i);
            lastWhole = i;
        }
    }
    // ".00" shows the whole part as "#.00" does.
    if (firstWhole == raw.size() && point) {
        const auto at =
            std::find_if(raw.begin(), raw.end(), [](const TToken& token) { return token.part == TPart::Point; });
        raw.insert(at, {TPart::Digit, 0, u'#', QStringLiteral("#")});
        return buildNumber(raw, section);
    }

    region = Whole;
    std::vector<TToken>& tokens = section.tokens;
    for (size_t i = 0; i < raw.size(); ++i) {
        TToken& token = raw[i];
        switch (token.part) {
        case TPart::Digit:
            // Whole digits are numbered from the left here and renumbered from the right once
            // every placeholder is known.
            if (region == Whole) {
                token.part = TPart::IntegerDigit;
                token.count = section.integerDigits++;
            } else if (region == Fraction) {
                token.part = TPart::FractionDigit;
                token.count = int(section.fractionPlaceholders.size());
                section.fractionPlaceholders += token.symbol;
            } else {
                // Exponent placeholders are only counted; the Exponent token prints the padded
                // exponent itself.
                ++section.exponentDigits;
                continue;
            }
            break;
        case TPart::Point:
            // A second point, or a point after the exponent, is shown as text.
            if (region != Whole) {
                addLiteral(tokens, token.text);
                continue;
            }
            region = Fraction;
            break;
        case TPart::Exponent:
            if (region == Exponent) {
                addLiteral(tokens, token.text);
                continue;
            }
            region = Exponent;
            section.exponent = true;
            break;
        case TPart::Comma: {
            // A comma strictly between the first and last whole placeholders, as in "#,##0",
            // groups thousands and prints nothing itself.
            if (region == Whole && i > firstWhole && i < lastWhole) {
                section.grouping = true;
                continue;
            }
            // Any other comma right after a digit, counting back over a run of commas, scales the
            // value by a thousand each, so "0.0,," moves it -6 places. A comma after anything else
            // is shown as text.
            size_t before = i;
            while (before > 0 && raw[before - 1].part == TPart::Comma)
                --before;
            // Digits already read were renamed to their kind.
            const TPart previous = before > 0 ? raw[before - 1].part : TPart::Literal;
            // This reads the renamed part left in raw: moving a token out into the section leaves
            // its enum part unchanged.
            if (previous == TPart::IntegerDigit || previous == TPart::FractionDigit) {
                section.shift -= 3; // 0, shows thousands
                continue;
            }
            addLiteral(tokens, token.text);
            continue;
        }
        case TPart::Percent:
            // Each % multiplies the value by 100 and is also shown.
            section.shift += 2;
            addLiteral(tokens, token.text);
            continue;
        case TPart::Literal:
            addLiteral(tokens, token.text);
            continue;
        default:
            break;
        }
        tokens.push_back(std::move(token));
    }
    // The whole part's digits are placed from the right: the last placeholder is the units.
    for (TToken& token : tokens) {
        if (token.part == TPart::IntegerDigit)
            token.count = section.integerDigits - 1 - token.count;
    }
    return true;
}

bool buildSection(std::vector<TToken>& raw, TSection& section)
{
    section.empty = raw.empty();
    // A section with any '@' counts as text even if it also holds placeholders, and neither an
    // empty nor a text section keeps tokens.
    section.text = std::any_of(raw.begin(), raw.end(), [](const TToken& token) { return token.part == TPart::Text; });
    section.dateTime = std::any_of(raw.begin(), raw.end(), [](const TToken& token) { return isDatePart(token.part); });
    if (section.empty || section.text)
        return true;
    if (section.dateTime) {
        buildDateTime(raw, section);
        return true;
    }
    return buildNumber(raw, section);
}

// A number's first 15 significant digits, d.dddddddddddddd × 10^exponent, as a spreadsheet keeps it.
struct TSignificant
{
    // ASCII digits, not null-terminated; digits[k] stands for the place exponent - k.
    char digits[SignificantDigits];
    int exponent;
};

// magnitude must be finite and not negative. Scientific form with 14 decimals gives
// "d.dddddddddddddde±XX": the point sits at index 1 and 'e' at 16. So 1234.5 yields the digits
// 123450000000000 and exponent 3, and 0 yields exponent 0.
TSignificant significantDigits(double magnitude)
{
    char buffer[40];
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, SignificantDigits - 1);
    TSignificant result;
    result.digits[0] = buffer[0];
    std::copy(buffer + 2, buffer + 1 + SignificantDigits, result.digits + 1);
    const char* exponent = buffer + 2 + SignificantDigits; // after the 'e'
    if (*exponent == '+')
        ++exponent;
    std::from_chars(exponent, end.ptr, result.exponent);
    return result;
}

// The digits of |value| × 10^shift rounded half away from zero to `decimals` places,
// from its 15 significant digits (so 1.005 shows as 1.01, as in a spreadsheet).
// `whole` has no leading zeros and is empty below one.
void decimalDigits(const TSignificant& number, int shift, int decimals, std::string& whole, std::string& fraction)
{
    // e.g. 1.005 to 2 places: digits 1005… and exponent 0, so places is "0100". The first dropped
    // digit (index 3) is 5, which rounds the last place up to give "0101", whole "1" and fraction
    // "01".
    const int exponent = number.exponent + shift;
    const int top = std::max(exponent, 0);
    // Index 0 takes a carry; index i holds the place top + 1 - i.
    std::string places(size_t(top + decimals + 2), '0');
    for (int k = 0; k < SignificantDigits; ++k) {
        const int place = exponent - k;
        if (place >= -decimals && place <= top)
            places[size_t(top + 1 - place)] = number.digits[k];
    }
    // This is the digit index of the place just below the last kept decimal. It is negative when
    // every digit lies further down, as for 0.004 to 1 place, and then nothing rounds.
    const int firstDropped = exponent + decimals + 1;
    if (firstDropped >= 0 && firstDropped < SignificantDigits && number.digits[firstDropped] >= '5') {
        // Index 0 never receives a digit, so the carry stops there at the latest. 9.99 to 1 place
        // becomes "100", giving whole "10" and fraction "0".
        size_t i = places.size() - 1;
        while (places[i] == '9')
            places[i--] = '0';
        ++places[i];
    }
    const size_t wholeEnd = size_t(top + 2);
    const size_t firstDigit = places.find_first_not_of('0');
    whole = firstDigit < wholeEnd ? places.substr(firstDigit, wholeEnd - firstDigit) : std::string();
    fraction = places.substr(wholeEnd);
}

// Rounds toward minus infinity, e.g. -1/3 gives -1 where the / operator gives 0; divisor must be
// positive.
int floorDivide(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// A non-negative number with leading zeros up to `width` digits.
void appendPadded(QString& out, qint64 number, int width)
{
    char16_t reversed[20];
    int length = 0;
    do {
        reversed[length++] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0);
    for (int i = length; i < width; ++i)
        out += u'0';
    while (length > 0)
        out += QChar(reversed[--length]);
}

// `minus`: the value is negative and its section has no sign of its own.
void formatNumber(const TSection& section, double magnitude, bool minus, QString& out)
{
    const TSignificant number = significantDigits(magnitude);
    const int decimals = int(section.fractionPlaceholders.size());
    std::string whole;
    std::string fraction;
    int exponent = 0;
    if (section.exponent && magnitude != 0) {
        // The exponent is a multiple of the whole part's places: ##0.0E+0 shows 12.3E+3.
        const int step = std::max(section.integerDigits, 1);
        // e.g. "##0.0E+0" with 12345: the exponent is 4, rounded down to a multiple of 3 gives 3,
        // so the value shows as 12.3E+3.
        exponent = floorDivide(number.exponent, step) * step;
        decimalDigits(number, -exponent, decimals, whole, fraction);
        // Rounding can add a whole digit, as 9.96 under "0.0E+0" gives "10.0". The exponent then
        // goes up one step and the digits are taken again, giving 1.0E+1.
        if (int(whole.size()) > step) {
            exponent += step;
            decimalDigits(number, -exponent, decimals, whole, fraction);
        }
    } else {
        decimalDigits(number, section.exponent ? 0 : section.shift, decimals, whole, fraction);
    }
    // Trailing zeros under # are left out, under ? shown as spaces.
    int shownDecimals = decimals;
    // e.g. "0.0#" with 1.50 shows 1.5. The loop stops at a 0 placeholder or a non-zero digit, so
    // decimals under 0 placeholders are always printed.
    while (shownDecimals > 0 && fraction[size_t(shownDecimals - 1)] == '0'
           && section.fractionPlaceholders[shownDecimals - 1] != u'0')
        --shownDecimals;
    // A negative that rounds to nothing but zeros shows no minus (-0.4 under 0 is 0).
    const bool digits = section.integerDigits > 0 || decimals > 0;
    if (minus && !(digits && whole.empty() && fraction.find_first_not_of('0') == std::string::npos))
        out += u'-';

    const int wholeLength = int(whole.size());
    const auto putDigit = [&](char digit, int place) {
        out += QLatin1Char(digit);
        // The comma follows each digit at a place that is a positive multiple of 3, so 1234567
        // shows as 1,234,567.
        if (section.grouping && place > 0 && place % 3 == 0)
            out += u',';
    };
    for (const TToken& token : section.tokens) {
        switch (token.part) {
        case TPart::Literal:
            out += token.text;
            break;
        case TPart::General:
            out += GeneralNumberText(magnitude);
            break;
        case TPart::IntegerDigit: {
            const int place = token.count;
            // The leftmost placeholder also prints the digits that have no placeholder, so "00"
            // with 12345 prints "123" there, then "4", then "5".
            if (place == section.integerDigits - 1) {
                // Digits beyond the placeholders go before the first one.
                for (int k = 0; k < wholeLength - section.integerDigits; ++k)
                    putDigit(whole[size_t(k)], wholeLength - 1 - k);
            }
            // Places the value lacks print 0 under '0' (with grouping commas), a space under '?'
            // and nothing under '#'.
            if (place < wholeLength)
                putDigit(whole[size_t(wholeLength - 1 - place)], place);
            else if (token.symbol == u'0')
                putDigit('0', place);
            else if (token.symbol == u'?')
                out += u' ';
            break;
        }
        case TPart::Point:
            out += u'.';
            break;
        case TPart::FractionDigit:
            if (token.count < shownDecimals)
                out += QLatin1Char(fraction[size_t(token.count)]);
            else if (token.symbol == u'?')
                out += u' ';
            break;
        case TPart::Exponent:
            // The letter keeps its case from the code. A negative exponent always shows its minus,
            // but a positive one shows '+' only under E+, so "0.00E+00" with 12345 gives 1.23E+04.
            out += token.text[0];
            if (exponent < 0)
                out += u'-';
            else if (token.symbol == u'+')
                out += u'+';
            appendPadded(out, std::abs(exponent), section.exponentDigits);
            break;
        default:
            break;
        }
    }
}

const char* const EnglishMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const EnglishWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Index 0 is Sunday's character; indexes 1 to 12 serve both months and weekdays 1 to 6.
const char16_t* const ChineseNumerals[] = {u"日", u"一", u"二", u"三", u"四",   u"五",  u"六",
                                           u"七", u"八", u"九", u"十", u"十一", u"十二"};
constexpr int ShortNameLength = 3;

// mmm Jan, mmmm January, mmmmm J; ddd Mon, dddd Monday.
void appendEnglishName(QString& out, const char* name, int letters)
{
    const QLatin1String full(name);
    // Three letters give the short name and five give the first letter; every other count, four or
    // six and more, gives the full name.
    out += letters == ShortNameLength ? full.left(ShortNameLength) : letters == 5 ? full.left(1) : full;
}

// mmm 1月, mmmm 一月, mmmmm 一.
void appendChineseMonth(QString& out, int month, int letters)
{
    if (letters == ShortNameLength) {
        appendPadded(out, month, 1);
        out += u'月';
    } else if (letters == 5) {
        // Only the first character is kept, so November and December both show 十.
        out += ChineseNumerals[month][0];
    } else {
        out += QStringView(ChineseNumerals[month]);
        out += u'月';
    }
}

// ddd 周一, dddd 星期一; aaa 一, aaaa 星期一.
void appendChineseWeekday(QString& out, int weekday, QStringView prefix)
{
    out += prefix;
    out += QStringView(ChineseNumerals[weekday]);
}

struct TMoment
{
    // Counted from value 0, which lets [h] run past 24, e.g. 1.5 days under [h] is 36.
    qint64 seconds;                // since the start of the date system, for elapsed times
    int fraction;                  // of the second, in units of the section's last decimal
    // These four are filled only when the section showsDate.
    int year, month, day, weekday; // weekday 0 is Sunday
};

// False when the value is no moment the date system can show (negative, past 9999,
// or a day that never was), so that the number is shown as General rather than lost.
bool momentOf(const TSection& section, double value, bool date1904, TMoment& moment)
{
    const int lastDay = date1904 ? LastDay1904 : LastDay1900;
    // Written as a negation so that NaN fails as well; values up to the end of the last day pass.
    if (!(value >= 0 && value < lastDay + 1))
        return false;
    int scale = 1;
    for (int i = 0; i < section.secondDecimals; ++i)
        scale *= 10;
    // Rounded to the shown second as a spreadsheet does, with no time zone anywhere.
    const qint64 ticks = std::llround(value * SecondsPerDay * scale);
    moment.seconds = ticks / scale;
    moment.fraction = int(ticks % scale);
    const int days = int(moment.seconds / SecondsPerDay);
    if (days > lastDay)
        return false;
    // A time-only section never needs a date, so values 0 and 60 still show as "h:mm".
    if (!section.showsDate)
        return true;
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
        moment.weekday = (days + 5) % 7; // 1904-01-01 was a Friday
    } else {
        // Day 1 is 1900-01-01; the days before the fictitious 1900-02-29 count from 1899-12-31.
        if (days == 0 || days == FictitiousLeapDay)
            return false;
        // Day 59 is 1899-12-31 + 59 = 1900-02-28; day 61 is 1899-12-30 + 61 = 1900-03-01.
        date = days < FictitiousLeapDay ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
        // Day 1 gives (1 + 6) % 7 = 0, Sunday.
        moment.weekday = (days + 6) % 7; // as the 1900 system counts, day 1 a Sunday
    }
    date.getDate(&moment.year, &moment.month, &moment.day);
    return true;
}

bool formatDateTime(const TSection& section, double value, bool date1904, bool chinese, QString& out)
{
    TMoment moment;
    if (!momentOf(section, value, date1904, moment))
        return false;
    const int secondOfDay = int(moment.seconds % SecondsPerDay);
    const int hour = secondOfDay / 3600;
    const bool afternoon = hour >= 12;
    for (const TToken& token : section.tokens) {
        // Numeric time parts pad to at most two digits, so "hhh" still pads to 2.
        const int width = std::min(token.count, 2);
        switch (token.part) {
        case TPart::Literal:
            out += token.text;
            break;
        case TPart::Year:
            // y and yy show two digits; three or more letters show four.
            if (token.count <= 2)
                appendPadded(out, moment.year % 100, 2);
            else
                appendPadded(out, moment.year, 4);
            break;
        case TPart::Month:
            // m and mm are numbers; mmm and longer are names.
            if (token.count <= 2)
                appendPadded(out, moment.month, token.count);
            else if (chinese)
                appendChineseMonth(out, moment.month, token.count);
            else
                appendEnglishName(out, EnglishMonths[moment.month - 1], token.count);
            break;
        case TPart::Day:
            // d and dd are the day of the month; ddd and longer are the weekday's name.
            if (token.count <= 2)
                appendPadded(out, moment.day, token.count);
            else if (chinese)
                appendChineseWeekday(out, moment.weekday, token.count == 3 ? u"周" : u"星期");
            else
                appendEnglishName(out, EnglishWeekdays[moment.weekday], token.count);
            break;
        case TPart::Weekday:
            appendChineseWeekday(out, moment.weekday, token.count == 3 ? u"" : u"星期");
            break;
        case TPart::Hour:
            // In twelve-hour time, hours 0 and 12 show as 12 and hour 13 as 1.
            appendPadded(out, section.twelveHour && hour % 12 == 0 ? 12 : section.twelveHour ? hour % 12 : hour, width);
            break;
        case TPart::Minute:
            appendPadded(out, secondOfDay / 60 % 60, width);
            break;
        case TPart::Second:
            appendPadded(out, secondOfDay % 60, width);
            break;
        case TPart::SecondFraction: {
            out += u'.';
            QString digits;
            // Padded to the section's scale, then cut to this token's count. With 3 decimals,
            // 0.050 s gives "050", and a token of count 2 shows "05".
            appendPadded(digits, moment.fraction, section.secondDecimals);
            out += QStringView(digits).left(token.count);
            break;
        }
        case TPart::ElapsedHours:
            appendPadded(out, moment.seconds / 3600, token.count);
            break;
        case TPart::ElapsedMinutes:
            appendPadded(out, moment.seconds / 60, token.count);
            break;
        case TPart::ElapsedSeconds:
            appendPadded(out, moment.seconds, token.count);
            break;
        case TPart::AmPm:
            if (chinese)
                out += afternoon ? QStringLiteral("下午") : QStringLiteral("上午");
            else
                out += afternoon ? QLatin1String("PM") : QLatin1String("AM");
            break;
        case TPart::AmPmLetter:
            out += token.symbol.isLower() ? (afternoon ? u'p' : u'a') : (afternoon ? u'P' : u'A');
            break;
        case TPart::AmPmChinese:
            out += afternoon ? QStringLiteral("下午") : QStringLiteral("上午");
            break;
        default:
            break;
        }
    }
    return true;
}

// The codes of the built-in ids. Dates (m/d/yyyy, d-mmm-yy, yyyy"年"m"月"…) show
// as the import writes dates; the ids whose code depends on the language as in
// a Chinese (PRC) Excel.
struct TBuiltInCode
{
    int id;
    const char* code;
};
// Every built-in date id shows the date in this one form.
const char IsoDate[] = "yyyy-mm-dd";
const char ChineseTime[] = "h\"时\"mm\"分\"";
const char ChineseTimeSeconds[] = "h\"时\"mm\"分\"ss\"秒\"";
const char ChineseHalfDay[] = "上午/下午h\"时\"mm\"分\"";
const char ChineseHalfDaySeconds[] = "上午/下午h\"时\"mm\"分\"ss\"秒\"";
// clang-format off
const TBuiltInCode BuiltInCodes[] = {
    {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"},
    {5, "\"¥\"#,##0;\"¥\"\\-#,##0"}, {6, "\"¥\"#,##0;[Red]\"¥\"\\-#,##0"},
    {7, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00"}, {8, "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00"},
    {9, "0%"}, {10, "0.00%"}, {11, "0.00E+00"},
    {14, IsoDate}, {15, IsoDate}, {16, IsoDate}, {17, IsoDate},
    {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"}, {22, "yyyy-mm-dd hh:mm"},
    {27, IsoDate}, {28, IsoDate}, {29, IsoDate}, {30, IsoDate}, {31, IsoDate},
    {32, ChineseTime}, {33, ChineseTimeSeconds}, {34, ChineseHalfDay}, {35, ChineseHalfDaySeconds}, {36, IsoDate},
    {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"},
    {41, "_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "},
    {42, "_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ "},
    {43, "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ "},
    {44, "_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ "},
    {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mm:ss.0"}, {48, "##0.0E+0"}, {49, "@"},
    {50, IsoDate}, {51, IsoDate}, {52, IsoDate}, {53, IsoDate}, {54, IsoDate},
    {55, ChineseHalfDay}, {56, ChineseHalfDaySeconds}, {57, IsoDate}, {58, IsoDate},
};
// clang-format on

} // namespace

struct TNumberFormat::TData
{
    std::vector<TSection> sections;
    bool chinese = false; // [$-804]: month and weekday names in Chinese
};

// On any failure m_data stays empty, so the format shows General.
TNumberFormat::TNumberFormat(const QString& code)
{
    std::vector<std::vector<TToken>> raw;
    auto data = std::make_shared<TData>();
    if (!TCodeReader(code).Read(raw, data->chinese))
        return;
    for (std::vector<TToken>& tokens : raw) {
        data->sections.emplace_back();
        if (!buildSection(tokens, data->sections.back()))
            return;
    }
    // Read always makes at least one section, so front() exists.
    const std::vector<TToken>& first = data->sections.front().tokens;
    // An empty code, or one that is only "General", also keeps no data, so Format takes its
    // General path directly.
    const bool general = data->sections.size() == 1
        && (data->sections.front().empty || (first.size() == 1 && first.front().part == TPart::General));
    if (!general)
        m_data = std::move(data);
}

TNumberFormat TNumberFormat::BuiltIn(int id)
{
    // An id missing from BuiltInCodes, such as 0, leads to the default format.
    const auto builtIn = std::find_if(std::begin(BuiltInCodes), std::end(BuiltInCodes),
                                      [id](const TBuiltInCode& entry) { return entry.id == id; });
    if (builtIn == std::end(BuiltInCodes))
        return TNumberFormat(); // General, and the fractions 12 and 13 shown as General
    return TNumberFormat(QString::fromUtf8(builtIn->code));
}

bool TNumberFormat::IsDateTime() const
{
    // Only the first section decides, so "0;yyyy" counts as a number format.
    return m_data && m_data->sections.front().dateTime;
}

// date1904 picks the date system that counts the days of date sections.
QString TNumberFormat::Format(double value, bool date1904) const
{
    if (!m_data || !std::isfinite(value))
        return GeneralNumberText(value);
    const std::vector<TSection>& sections = m_data->sections;
    // Negatives take the second section without their sign, zero the third.
    size_t index = 0;
    // e.g. "0;(0)" with -1 takes the second section and shows "(1)". With only two sections, zero
    // uses the first.
    if (value < 0 && sections.size() >= 2)
        index = 1;
    else if (value == 0 && sections.size() >= 3)
        index = 2;
    const TSection& section = sections[index];
    // A section hidden (0;-0;) shows the value rather than lose it.
    if (section.empty || section.text)
        return GeneralNumberText(value);
    QString out;
    out.reserve(TypicalLength);
    if (!section.dateTime)
        formatNumber(section, std::fabs(value), value < 0 && index == 0, out);
    else if (!formatDateTime(section, value, date1904, m_data->chinese, out))
        return GeneralNumberText(value);
    // Trims the spaces that '?' placeholders and literals leave at the ends, e.g. the trailing
    // space of id 37's "#,##0 ".
    return out.trimmed();
}
