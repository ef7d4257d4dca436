#pragma once

#include "sheetreader.h"

#include <memory>

// Opens an .xlsx or .xls workbook, told by its contents, or a CSV file (.csv
// or .txt). Raises Exception with one of the messages above when it cannot.
std::unique_ptr<TSheetReader> OpenSheet(const QString& fileName);
