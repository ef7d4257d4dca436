#include "excelexport.h"

#include "common/exceptions.h"
#include "common/messages.h"
#include "common/waitingpanel.h"
#include "spreadsheet/xlswriter.h"
#include "spreadsheet/xlsxwriter.h"
#include "stringgrid.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString XlsFilter = QStringLiteral("Excel文件 (*.xls)");
const QString XlsxFilter = QStringLiteral("Excel工作簿 (*.xlsx)");
const QString XlsExtension = QStringLiteral(".xls");
const QString XlsxExtension = QStringLiteral(".xlsx");
const QString SheetName = QStringLiteral("Sheet1");

enum class SheetFormat { Xls, Xlsx };

// A typed extension decides the format; a name without one gets the chosen
// filter's. Only the exact lower-case extensions count, so "客户.XLS" with
// the .xls filter becomes "客户.XLS.xls".
SheetFormat chooseFormat(QString& fileName, const QString& selectedFilter)
{
    if (fileName.endsWith(XlsxExtension, Qt::CaseSensitive))
        return SheetFormat::Xlsx;
    if (fileName.endsWith(XlsExtension, Qt::CaseSensitive))
        return SheetFormat::Xls;
    const bool xlsx = selectedFilter == XlsxFilter;
    fileName += xlsx ? XlsxExtension : XlsExtension;
    return xlsx ? SheetFormat::Xlsx : SheetFormat::Xls;
}

// Column width in characters as a spreadsheet counts them: a Chinese character
// takes two, and a little room is left after the longest text.
double textWidth(const QString& text)
{
    int width = 0;
    for (const QChar ch : text)
        width += ch.unicode() < 0x80 ? 1 : 2;
    return width == 0 ? 0 : width + 1;
}

// Every row but the hidden key column 0.
QStringList exportedTexts(const TKespStringGrid* grid, int row)
{
    return grid->RowTexts(row).mid(1);
}

// The .xls sheet, built whole anyway, gets its columns fitted to all their
// texts; the streamed .xlsx sheet gets the grid's widths.
CutCells writeSheet(const TKespStringGrid* grid, const QString& fileName, SheetFormat format)
{
    TSheetContent sheet{SheetName, grid->RowCount(), [grid](int row) { return exportedTexts(grid, row); }, {}};
    sheet.columnWidths.fill(0, grid->ColCount() - 1);
    for (int col = 0; col < sheet.columnWidths.size(); ++col) {
        double& width = sheet.columnWidths[col];
        if (format == SheetFormat::Xlsx) {
            width = ColumnWidthForPixels(grid->ColWidths(col + 1));
            continue;
        }
        for (int row = 0; row < grid->RowCount(); ++row)
            width = qMax(width, textWidth(grid->Cells(col + 1, row)));
    }
    return format == SheetFormat::Xlsx ? WriteXlsxFile(fileName, sheet) : WriteXlsFile(fileName, sheet);
}

// "第 2 行第 3 列、…": where texts were cut, as the spreadsheet numbers its cells.
QString cutNote(const CutCells& cut)
{
    QString note =
        QStringLiteral("\n有 %1 个单元格的文字超过了 Excel 单元格最多 %2 个字符的限制，只导出了前 %2 个字符：")
            .arg(QString::number(cut.count), QString::number(XlsxCellTextLimit));
    note += cut.named.join(QStringLiteral("、"));
    if (cut.count > cut.named.size())
        note += QStringLiteral("等");
    return note;
}

} // namespace

void ExportToExcel(TKespStringGrid* grid)
{
    QString selectedFilter;
    QString fileName = SelectSaveFile(grid, XlsFilter + QStringLiteral(";;") + XlsxFilter, &selectedFilter);
    if (fileName.isEmpty())
        return;
    const SheetFormat format = chooseFormat(fileName, selectedFilter);
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName)) {
        ShowError(QStringLiteral("文件已经存在,导出数据失败!"));
        return;
    }

    CutCells cut;
    try {
        WaitingScope waiting(QStringLiteral("正在导出数据,请稍候..."));
        cut = writeSheet(grid, fileName, format);
    } catch (const Exception& error) {
        ShowErrorDetail(QStringLiteral("操作Excel时出现错误,导出数据失败!"), error.Message, QString());
        return;
    }
    const QString done = QStringLiteral("导出数据到") + fileName + QStringLiteral("成功!");
    ShowInfo(cut.count == 0 ? done : done + cutNote(cut));
}
