#include "sheetfixtures.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "pythonscripts.h"

#include "common/exceptions.h"
#include "spreadsheet/sheetfile.h"

namespace {

QString rowsJson(const QVector<QStringList>& rows)
{
    QJsonArray array;
    for (const QStringList& row : rows)
        array.append(QJsonArray::fromStringList(row));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

const char* const CsvScript = R"(
import csv, json, sys
with open(sys.argv[1], "w", encoding=sys.argv[3], newline="") as f:
    csv.writer(f, delimiter=sys.argv[4]).writerows(json.loads(sys.argv[2]))
)";

const char* const XlsxTextsScript = R"(
import json, sys, openpyxl
book = openpyxl.Workbook()
for row in json.loads(sys.argv[2]):
    book.active.append(row)
book.save(sys.argv[1])
)";

const char* const ReadXlsxScript = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
json.dump([[c.value or "" for c in row] for row in sheet.iter_rows()], sys.stdout)
)";

// LibreOffice's own filters read a file, headless, in a profile of their own,
// and save it again: as .xls, as .xlsx, or its first sheet as UTF-8 CSV with
// every cell as shown and every text quoted, whose rows python's csv module
// then prints as JSON. Empty cells at the ends of rows, which LibreOffice adds
// up to the widest row, and empty rows at the end are left out.
const char* const LibreOfficeScript = R"(
import csv, json, os, shutil, subprocess, sys, tempfile
source, kind = sys.argv[1], sys.argv[2]
filters = {"csv": "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true",
           "xls": "xls:MS Excel 97", "xlsx": "xlsx:Calc MS Excel 2007 XML"}
with tempfile.TemporaryDirectory() as folder:
    subprocess.run(["soffice", "-env:UserInstallation=file://" + folder + "/profile", "--headless",
                    "--convert-to", filters[kind], "--outdir", folder, source],
                   check=True, capture_output=True, timeout=300)
    saved = os.path.join(folder, os.path.splitext(os.path.basename(source))[0] + "." + kind)
    if kind != "csv":
        shutil.move(saved, sys.argv[3])
        sys.exit(0)
    with open(saved, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
for row in rows:
    while row and row[-1] == "":
        row.pop()
while rows and not rows[-1]:
    rows.pop()
json.dump(rows, sys.stdout)
)";

} // namespace

bool RunPython(const char* script, const QStringList& arguments)
{
    bool ok = false;
    RunPythonScript(script, arguments, &ok);
    return ok;
}

bool WriteCsv(const QString& fileName, const QVector<QStringList>& rows, const QString& encoding,
              const QString& delimiter)
{
    return RunPython(CsvScript, {fileName, rowsJson(rows), encoding, delimiter});
}

bool WriteXlsxTexts(const QString& fileName, const QVector<QStringList>& rows)
{
    return RunPython(XlsxTextsScript, {fileName, rowsJson(rows)});
}

QVector<QStringList> ReadXlsxTexts(const QString& fileName)
{
    return JsonRows(RunPythonJson(ReadXlsxScript, {fileName}).array());
}

QVector<QStringList> ReadWithLibreOffice(const QString& fileName)
{
    return JsonRows(RunPythonJson(LibreOfficeScript, {fileName, QStringLiteral("csv")}).array());
}

bool SaveWithLibreOffice(const QString& source, const QString& target)
{
    return RunPython(LibreOfficeScript, {source, QFileInfo(target).suffix(), target});
}

QVector<QStringList> ReadSheet(const QString& fileName)
{
    const std::unique_ptr<TSheetReader> reader = OpenSheet(fileName);
    QVector<QStringList> rows;
    QStringList cells;
    while (reader->ReadRow(cells))
        rows.append(cells);
    return rows;
}

QString ReadingRefusal(const QString& fileName)
{
    try {
        ReadSheet(fileName);
    } catch (const Exception& error) {
        return error.Message;
    }
    return QString();
}
