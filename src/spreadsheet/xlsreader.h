#pragma once

#include "numberformat.h"
#include "sheetreader.h"

#include <QVector>

// The first worksheet of an .xls workbook: BIFF8 (Excel 97 to 2003) and BIFF5
// (Excel 5.0/95) in an OLE2 compound file, and the bare streams of Excel 2.x
// to 4.0, whose workbooks of several sheets (4.0) give their first worksheet.
// The workbook stream is read into memory and the sheet's cells collected
// once: an .xls sheet has at most 65,536 rows, and its records need not come
// in row order. Texts are kept in one store; a cell's text is made when its
// row is read.
class TXlsReader : public TSheetReader
{
public:
    // Raises Exception with PasswordWorkbookMessage for a workbook protected
    // by a password, CorruptWorkbookMessage for one that cannot be read.
    explicit TXlsReader(const QString& fileName);

    bool ReadRow(QStringList& cells) override;

private:
    enum class CellKind : quint8 { Number, Text, Boolean, Error };
    struct Cell
    {
        quint16 row;
        quint16 column;
        quint16 xf;
        CellKind kind;
        quint8 code; // a boolean's value or an error's code
        union
        {
            double number;
            quint32 text;
        };
    };
    // What the workbook's records give: the cells in row and column order, the
    // texts end to end with where each ends, and each XF's number format.
    struct Sheet
    {
        QVector<Cell> cells;
        QString texts;
        QVector<qsizetype> textEnds;
        QVector<TNumberFormat> xfFormats;
        bool date1904 = false;
    };
    class Parser;

    QString cellText(const Cell& cell) const;

    Sheet m_sheet;
    qsizetype m_nextCell = 0;
    int m_nextRow = 0;
};
