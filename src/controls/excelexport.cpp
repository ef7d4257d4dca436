#include "excelexport.h"

#include "common/exceptions.h"
#include "common/messages.h"
#include "common/waitingpanel.h"
#include "stringgrid.h"
#include "xlswriter.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString Extension = QStringLiteral(".xls");

// Column width in characters as a spreadsheet counts them: a Chinese character
// takes two, and a little room is left after the longest text.
int textWidth(const QString& text)
{
    int width = 0;
    for (const QChar ch : text)
        width += ch.unicode() < 0x80 ? 1 : 2;
    return width == 0 ? 0 : width + 1;
}

// Excel shows at most this many characters in a cell and refuses a file
// with a longer text.
const int CellTextLimit = 32767;
const int CutCellsListed = 10;

// Cuts a text to what a cell holds, never between the halves of a character
// outside the BMP. Returns whether it was cut.
bool cutToCell(QString& text)
{
    if (text.size() <= CellTextLimit)
        return false;
    const bool splitsPair = text.at(CellTextLimit - 1).isHighSurrogate();
    text.truncate(splitsPair ? CellTextLimit - 1 : CellTextLimit);
    return true;
}

// "第 2 行第 3 列、…": where texts were cut, as the spreadsheet numbers its cells.
QString cutCellsNote(const QStringList& cells)
{
    QString note = QStringLiteral("\n有 %1 个单元格的文字超过了 Excel 单元格最多 %2 个字符的限制，只导出了前 %2 个字符：")
                       .arg(QString::number(cells.size()), QString::number(CellTextLimit));
    note += QStringList(cells.mid(0, CutCellsListed)).join(QStringLiteral("、"));
    if (cells.size() > CutCellsListed)
        note += QStringLiteral("等");
    return note;
}

} // namespace

void ExportToExcel(TKespStringGrid* grid)
{
    QString fileName = SelectSaveFile(grid, QStringLiteral("Excel文件 (*.xls)"));
    if (fileName.isEmpty())
        return;
    // Only the exact lower-case extension counts, so "客户.XLS" becomes "客户.XLS.xls".
    if (!fileName.endsWith(Extension, Qt::CaseSensitive))
        fileName += Extension;
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName)) {
        ShowError(QStringLiteral("文件已经存在,导出数据失败!"));
        return;
    }

    QVector<QStringList> rows;
    rows.reserve(grid->RowCount());
    QVector<int> widths(grid->ColCount() - 1, 0);
    QStringList cutCells;
    for (int row = 0; row < grid->RowCount(); ++row) {
        QStringList texts = grid->RowTexts(row).mid(1);
        for (int col = 0; col < texts.size(); ++col) {
            if (cutToCell(texts[col]))
                cutCells.append(QStringLiteral("第 %1 行第 %2 列").arg(row + 1).arg(col + 1));
            widths[col] = qMax(widths[col], textWidth(texts.at(col)));
        }
        rows.append(std::move(texts));
    }
    try {
        WaitingScope waiting(QStringLiteral("正在导出数据,请稍候..."));
        WriteXlsFile(fileName, QStringLiteral("Sheet1"), rows, widths);
    } catch (const Exception& error) {
        ShowErrorDetail(QStringLiteral("操作Excel时出现错误,导出数据失败!"), error.Message, QString());
        return;
    }
    const QString done = QStringLiteral("导出数据到") + fileName + QStringLiteral("成功!");
    ShowInfo(cutCells.isEmpty() ? done : done + cutCellsNote(cutCells));
}
