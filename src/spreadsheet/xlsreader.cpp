#include "xlsreader.h"

#include "common/exceptions.h"

#include <QFile>

#include <freexl.h>

TXlsReader::TXlsReader(const QString& fileName)
{
    unsigned int password = 0;
    if (freexl_open(QFile::encodeName(fileName).constData(), &m_handle) != FREEXL_OK
        || freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK || password == FREEXL_BIFF_OBFUSCATED
        || freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        throw Exception(DamagedWorkbookMessage);
    }
}

TXlsReader::~TXlsReader()
{
    freexl_close(m_handle);
}

bool TXlsReader::ReadRow(QStringList& cells)
{
    cells.clear();
    if (m_nextRow >= m_rows)
        return false;
    for (unsigned short column = 0; column < m_columns; ++column) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(m_handle, m_nextRow, column, &cell) != FREEXL_OK)
            throw Exception(DamagedWorkbookMessage);
        switch (cell.type) {
        case FREEXL_CELL_INT:
            cells.append(QString::number(cell.value.int_value));
            break;
        case FREEXL_CELL_DOUBLE:
            cells.append(GeneralNumberText(cell.value.double_value));
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            cells.append(QString::fromUtf8(cell.value.text_value));
            break;
        default:
            cells.append(QString());
        }
    }
    ++m_nextRow;
    return true;
}
