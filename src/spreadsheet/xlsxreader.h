#pragma once

#include "sharedstrings.h"
#include "sheetreader.h"
#include "xlsxpackage.h"
#include "xlsxstyles.h"
#include "xmlstream.h"

#include <deque>
#include <memory>
#include <string>

// The first worksheet of an .xlsx workbook. The shared strings and the cell
// formats are read first; the sheet itself is parsed as its zip
// entry inflates, a piece at a time, so a large sheet never sits in memory.
class TXlsxReader : public TSheetReader, private TXmlHandler
{
public:
    // Raises Exception with DamagedWorkbookMessage when the workbook cannot be read.
    explicit TXlsxReader(const QString& fileName);
    ~TXlsxReader() override;

    bool ReadRow(QStringList& cells) override;

private:
    // What the t attribute of a cell says its value is.
    enum class TCellType { Number, Shared, Text, Boolean, Error, Date };
    // A row parsed and not yet handed out, after the empty rows the sheet leaves out before it.
    struct TParsedRow
    {
        int emptyRowsBefore;
        QStringList cells;
    };

    QString readWorkbook(const QString& workbookPath);
    void StartElement(const char* name, const char** attributes) override;
    void EndElement(const char* name) override;
    void Text(const char* text, int length) override;
    void startRow(const char** attributes);
    void startCell(const char** attributes);
    void endCell();
    QString cellText() const;
    QString dateCellText() const;

    TXlsxPackage m_package;
    TSharedStrings m_sharedStrings;
    TXlsxStyles m_styles;
    bool m_date1904 = false;
    std::unique_ptr<TZipEntry> m_sheetPart;
    std::unique_ptr<TXmlStream> m_sheet;
    std::deque<TParsedRow> m_parsedRows;

    // The row and the cell being parsed.
    int m_lastRowNumber = 0;
    int m_rowNumber = 0;
    qsizetype m_lastRowWidth = 0;
    QStringList m_cells;
    int m_column = 0;
    TCellType m_type = TCellType::Number;
    int m_style = 0;
    std::string m_value;
    bool m_inValue = false;
    bool m_inInlineString = false;
    int m_phonetic = 0;
};
