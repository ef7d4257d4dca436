#pragma once

#include <QString>

// A text of a workbook with its escapes decoded: Excel writes a character
// that XML cannot carry (a carriage return, a control character) as _xHHHH_,
// and an underscore that would start such an escape as _x005F_.
QString DecodeXlsxEscapes(const QString& text);
