#pragma once

#include "sheetwriter.h"

// Writes one worksheet of text cells to an .xls (BIFF8) file, every cell a text
// cell formatted "@". A text longer than a cell holds is cut to the cell's
// limit and counted in the answer. Raises Exception (src/common/exceptions.h)
// with a clear Chinese message on failure and leaves no partial file behind.
CutCells WriteXlsFile(const QString& fileName, const TSheetContent& sheet);
