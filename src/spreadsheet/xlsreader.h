#pragma once

#include "sheetreader.h"

// The first worksheet of an .xls workbook (BIFF), read with libfreexl, which
// holds the workbook in memory: an .xls sheet has at most 65,536 rows.
class TXlsReader : public TSheetReader
{
public:
    // Raises Exception with DamagedWorkbookMessage when the workbook cannot be
    // read or is protected by a password.
    explicit TXlsReader(const QString& fileName);
    ~TXlsReader() override;
    TXlsReader(const TXlsReader&) = delete;
    TXlsReader& operator=(const TXlsReader&) = delete;

    bool ReadRow(QStringList& cells) override;

private:
    const void* m_handle = nullptr;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
    unsigned int m_nextRow = 0;
};
