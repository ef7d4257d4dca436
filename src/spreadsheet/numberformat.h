#pragma once

#include <QString>

#include <memory>

// How a spreadsheet shows a number under a cell's number format (Excel's format codes).
// Parsed once per cell style; Format is called per cell, so it stays cheap.
//
// Shown as the spreadsheet shows them: up to four sections (positive; negative;
// zero; text), digit placeholders 0 # ? with fixed decimals, thousands
// separators and scaling commas, percent, scientific notation, General and @,
// quoted and escaped literals, currency symbols of [$¥-804], and dates, times
// and elapsed [h]:mm:ss durations. Colours, locale tags, _x spacing and *x
// fills are left out. Conditions, fractions and other brackets show the number
// as General, and so does a value that cannot be a date under a date format.
class TNumberFormat
{
public:
    TNumberFormat() = default;                   // General
    explicit TNumberFormat(const QString& code); // a custom format code as stored in the file
    // The built-in ids (0–49 and the East Asian 27–36, 50–58). Built-in dates
    // depend on the locale of the machine that shows them, so they come as
    // 2024-01-31 (2024-01-31 08:30 for id 22).
    static TNumberFormat BuiltIn(int id);

    bool IsDateTime() const; // the code shows a date and/or time
    QString Format(double value, bool date1904 = false) const;

private:
    struct TData;
    std::shared_ptr<const TData> m_data; // null for General
};
