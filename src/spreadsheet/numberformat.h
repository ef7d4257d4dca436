#pragma once

#include <QString>

#include <memory>

// How a spreadsheet shows a number under a cell's number format (Excel's format codes).
// Parsed once per cell style; Format is called per cell, so it stays cheap.
//
// Shown as the spreadsheet shows them: up to four sections (positive; negative;
// zero; text), digit placeholders 0 # ? with fixed decimals rounded half away
// from zero, thousands separators and scaling commas, percent, scientific
// notation, General and @, quoted, escaped and bare literals (年, 元), currency
// symbols of [$¥-804], dates and times (names in English, in Chinese under a
// Chinese locale tag such as [$-804]; aaaa is 星期三), 上午/下午 and elapsed
// [h]:mm:ss. Colours, locale tags, _x spacing and *x fills leave nothing in the
// text, and it comes without leading or trailing blanks; Chinese numerals
// ([DBNum1]) come as digits.
//
// Shown as General, so that no value is lost: conditions ([<100]), fractions,
// unknown brackets, an empty section (0;-0; hides zero), and under a
// date format a value that is no day of the calendar: negative, past 9999, or
// the 1900 system's day 0 and fictitious 1900-02-29 (serial 60).
class TNumberFormat
{
public:
    TNumberFormat() = default;                   // General
    explicit TNumberFormat(const QString& code); // a custom format code as stored in the file
    // The built-in ids (0–49 and the East Asian 27–36, 50–58). Built-in dates
    // follow the language of the machine that shows them, so they come as
    // 2024-01-31 (2024-01-31 08:30 for id 22); the other ids that depend on the
    // language as a Chinese Excel shows them (¥1,234.50, 8时30分).
    static TNumberFormat BuiltIn(int id);

    bool IsDateTime() const; // the code shows a date and/or time
    QString Format(double value, bool date1904 = false) const;

private:
    struct TData;
    std::shared_ptr<const TData> m_data; // null for General
};
