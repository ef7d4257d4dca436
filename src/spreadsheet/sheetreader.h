#pragma once

#include <QString>
#include <QStringList>

// The messages with which a file that cannot be imported is refused.
extern const QString NotASpreadsheetMessage;
extern const QString DamagedWorkbookMessage;
// The two causes told apart, where a reader can tell them.
extern const QString PasswordWorkbookMessage;
extern const QString CorruptWorkbookMessage;
extern const QString UnknownEncodingMessage;

// The first sheet of a spreadsheet file, read one row at a time so that a large
// file never sits in memory whole. Cells come as the text a spreadsheet shows.
class TSheetReader
{
public:
    virtual ~TSheetReader() = default;
    // The next row's cells; a row may end early where its last cells are empty.
    // False after the last row. Raises Exception when the file turns out damaged.
    virtual bool ReadRow(QStringList& cells) = 0;
};

// A number as a spreadsheet's general format shows it: whole numbers in full
// (13800138000, not 1.38E+10), others with up to 15 significant digits.
QString GeneralNumberText(double value);
