#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Where a file column goes: a customer field 1..14, the category, or nowhere.
constexpr int CategoryTarget = 0;
constexpr int NotImported = -1;

// A file has at most this many columns: the fourteen fields, 所属类别 and the
// 操作账号 of an exported list. A wider sheet is no customer list.
constexpr int MaxImportColumns = 16;

// A longer cell is no customer's field (a CSV quote left open swallows the rest of the file).
constexpr int MaxImportCellLength = 32767;

enum class DuplicateRule { Skip, Update, ImportAnyway };

// The first rows of a file, read before the operator maps its columns.
struct TSheetPreview
{
    QStringList header;
    QVector<QStringList> rows; // up to PreviewRows data rows
};
constexpr int PreviewRows = 20;

// Reads the header and the first data rows. Raises Exception with a message
// for the operator when the file cannot be imported as a customer list.
TSheetPreview ReadSheetPreview(const QString& fileName);

// Reads the file as the import does: the header (without its empty last
// columns), then each data row (rows without text are passed over), while
// row(cells) answers true. Raises Exception like ReadSheetPreview, before the
// header is given when the file holds no data row.
void ReadImportRows(const QString& fileName, const std::function<bool(const QStringList& cells)>& row);

// For each header text: the used field whose title it is, the category for
// "所属类别", otherwise NotImported. A sort mark of an exported heading is ignored.
QVector<int> PresetTargets(const QStringList& header);

// What keeps a mapping from being imported, for the operator, or an empty
// text: a field or the category chosen for two columns, or no column going to
// a customer field.
QString MappingProblem(const QVector<int>& targets);

struct TImportOptions
{
    QVector<int> targets; // one per file column
    // For rows without a category column or with an empty category cell.
    QString defaultCategory;
    // Which customers count as duplicates: those with the same 会员号码 (field 1)
    // among the ones the operator may see, the rows imported before included.
    DuplicateRule duplicates = DuplicateRule::Skip;
};

struct TRejectedRow
{
    QStringList cells; // as the file has them
    QString reason;
};

struct TImportReport
{
    QStringList header;
    int imported = 0;
    int updated = 0;
    int skipped = 0;
    QVector<TRejectedRow> rejected;
};

// Imports every data row of the file in one transaction: either all of the
// report holds or nothing was stored. Each row passes the customer editor's
// name checks or is rejected with the reason; categories named in the file are
// created when missing. progress(rows) is called now and then with the number
// of data rows done. Raises Exception (the database unchanged) for a file that
// turns out unfit on the way, or when the database fails.
TImportReport ImportCustomers(const QString& fileName, const TImportOptions& options,
                              const std::function<void(int rows)>& progress = {});

// The report's four counts with their captions: imported, updated, skipped, rejected.
QList<QPair<QString, int>> ReportCounts(const TImportReport& report);

// Writes the rejected rows to an .xlsx workbook: the file's header and rows with
// the reason in an extra last column "错误原因".
void SaveRejectedRows(const QString& fileName, const TImportReport& report);
