#pragma once

#include "sheetwriter.h"

// Writes one worksheet of text cells to an .xlsx workbook, the sheet streamed
// into the zip a piece at a time, so only one row's texts are held at a time.
// The header row stays in view when scrolling. Every cell and column is
// formatted "@", so digits stay text. A text longer than a cell holds is cut
// to the cell's limit and counted in the answer. Raises Exception
// (src/common/exceptions.h) with a clear Chinese message on failure and leaves
// no partial file behind.
CutCells WriteXlsxFile(const QString& fileName, const TSheetContent& sheet);
