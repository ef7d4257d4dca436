#pragma once

#include "numberformat.h"

#include <QVector>

class TByteSource;

// The cell formats of a workbook's styles part, as far as they change the
// text a cell shows: the number format of each (the "s" of a cell).
class TXlsxStyles
{
public:
    // Raises Exception with DamagedWorkbookMessage when the part is damaged.
    void Read(TByteSource& part);

    // The number format of a cell format; General for one the workbook lacks.
    const TNumberFormat& NumberFormat(int style) const;

private:
    QVector<TNumberFormat> m_formats;
    TNumberFormat m_general;
};
