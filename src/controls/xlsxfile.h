#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The UTF-16 units an .xlsx cell holds, as Excel counts them.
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

// Writes one worksheet of text cells to an .xlsx workbook (libxlsxwriter in
// constant-memory mode, so only one row is held at a time). rowTexts(r) gives
// the texts of row r for r from 0 to rowCount - 1; row 0 is the header row and
// stays in view when scrolling. Every cell and column is formatted "@", so
// digits stay text. columnPixels[c] is the width of column c in pixels
// (0 = default). A text longer than a cell holds is cut to the cell's limit and
// counted in the answer. Raises Exception (src/common/exceptions.h) with a clear
// Chinese message on failure and leaves no partial file behind.
CutCells WriteXlsxFile(const QString& fileName, const QString& sheetName, int rowCount,
                       const std::function<QStringList(int row)>& rowTexts, const QVector<int>& columnPixels);
