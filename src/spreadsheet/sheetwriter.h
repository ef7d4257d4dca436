#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// One worksheet of text cells as both writers take it. rowTexts(r) gives the
// texts of row r for r from 0 to rowCount - 1; row 0 is the header row.
// columnWidths[c] is the width of column c in characters as a spreadsheet
// counts them (0 = the default width).
struct TSheetContent
{
    QString name;
    int rowCount = 0;
    std::function<QStringList(int row)> rowTexts;
    QVector<double> columnWidths;
};

// A column width in characters for a width on the screen in pixels, as
// spreadsheets convert them (a digit 7 pixels wide, 5 pixels of padding).
double ColumnWidthForPixels(int pixels);

// The UTF-16 units a spreadsheet cell holds, as Excel counts them.
constexpr int XlsxCellTextLimit = 32767;

// Texts longer than a spreadsheet cell holds, which the workbook carries cut.
struct CutCells
{
    // The cells named, as the sheet numbers them ("第 2 行第 3 列"), are the first few.
    static constexpr int Named = 10;

    int count = 0;
    QStringList named;

    void add(int row, int column); // counted from 0
};

// Cuts a text to what a spreadsheet cell holds, never between the halves of a
// character outside the BMP; whether it was cut.
bool CutToCell(QString& text);
