#pragma once

class TKespStringGrid;

// Writes the grid to a spreadsheet file the operator chooses, an .xls file
// (at most 65,536 rows) or an .xlsx workbook: one sheet of text cells, the
// header in row 1, every column but the hidden key column 0. Reports the
// outcome in a message box.
void ExportToExcel(TKespStringGrid* grid);
