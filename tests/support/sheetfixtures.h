#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Runs a script of the system python3 (where the Debian packages openpyxl and
// csv live) with the arguments; fails the running test when it fails.
bool RunPython(const char* script, const QStringList& arguments);

// Writes rows of texts with python's csv module: encoding "utf-8", "utf-8-sig"
// (with BOM) or "gb18030", the given delimiter, RFC 4180 quoting.
bool WriteCsv(const QString& fileName, const QVector<QStringList>& rows, const QString& encoding,
              const QString& delimiter);

// Writes rows of texts as the first sheet of an .xlsx workbook with openpyxl.
bool WriteXlsxTexts(const QString& fileName, const QVector<QStringList>& rows);

// The rows of the first sheet of an .xlsx workbook as openpyxl reads them.
QVector<QStringList> ReadXlsxTexts(const QString& fileName);

// The rows of the first sheet of an .xlsx or .xls workbook as LibreOffice
// Calc shows them, without the empty cells at their ends and the empty rows
// at the end.
QVector<QStringList> ReadWithLibreOffice(const QString& fileName);
// Opens a workbook in LibreOffice Calc and saves it as target, .xls or .xlsx.
bool SaveWithLibreOffice(const QString& source, const QString& target);

// Every row of a spreadsheet file as the import reads it.
QVector<QStringList> ReadSheet(const QString& fileName);
// The message with which reading a spreadsheet file is refused; empty when it reads.
QString ReadingRefusal(const QString& fileName);
