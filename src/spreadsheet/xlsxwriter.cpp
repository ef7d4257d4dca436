#include "xlsxwriter.h"

#include "common/exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int MaxRows = LXW_ROW_MAX;
constexpr int MaxColumns = LXW_COL_MAX;
constexpr uint8_t TextFormat = 49; // the built-in number format "@"

QString libraryError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

class Workbook
{
public:
    Workbook(const QString& partialName, const QString& targetName, const QString& sheetName)
        : m_targetName(targetName)
    {
        const QByteArray name = QFile::encodeName(partialName);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(name.constData(), &options);
        if (!m_book)
            fail(QStringLiteral("内存不足"));
        m_sheet = workbook_add_worksheet(m_book, sheetName.toUtf8().constData());
        if (!m_sheet)
            fail(QStringLiteral("无法建立工作表（临时文件夹不可写？）"));
        m_text = workbook_add_format(m_book);
        format_set_num_format_index(m_text, TextFormat);
    }
    // A workbook abandoned on a failure is freed without being written.
    ~Workbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }

    void setColumn(int column, double width)
    {
        check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width > 0 ? width : LXW_DEF_COL_WIDTH,
                                   m_text));
    }
    void freezeHeader() { worksheet_freeze_panes(m_sheet, 1, 0); }
    void write(int row, int column, const QString& text)
    {
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), m_text));
    }
    void close()
    {
        const lxw_error error = workbook_close(std::exchange(m_book, nullptr));
        if (error != LXW_NO_ERROR)
            fail(libraryError(error));
    }

private:
    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            fail(libraryError(error));
    }
    [[noreturn]] void fail(const QString& reason) const
    {
        throw Exception(QStringLiteral("写入文件 %1 时出错：%2").arg(m_targetName, reason));
    }

    QString m_targetName;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_text = nullptr;
};

} // namespace

CutCells WriteXlsxFile(const QString& fileName, const TSheetContent& sheet)
{
    const int rowCount = sheet.rowCount;
    const QVector<double>& columnWidths = sheet.columnWidths;
    if (rowCount > MaxRows)
        throw Exception(QStringLiteral("无法导出：共 %1 行，超过了 Excel 工作簿（.xlsx）最多 %2 行的限制")
                            .arg(QString::number(rowCount), QString::number(MaxRows)));
    if (columnWidths.size() > MaxColumns)
        throw Exception(QStringLiteral("无法导出：共 %1 列，超过了 Excel 工作簿（.xlsx）最多 %2 列的限制")
                            .arg(QString::number(columnWidths.size()), QString::number(MaxColumns)));

    // The workbook is made in a folder of its own beside the target and then
    // renamed over it, so a failure leaves no partial file.
    const QFileInfo target(fileName);
    QTemporaryDir partialFolder(target.absolutePath() + QStringLiteral("/.kesp-export-XXXXXX"));
    if (!partialFolder.isValid())
        throw Exception(QStringLiteral("无法创建文件 %1：%2").arg(fileName, partialFolder.errorString()));
    const QString partialName = partialFolder.filePath(QStringLiteral("export.xlsx"));

    CutCells cut;
    {
        Workbook book(partialName, fileName, sheet.name);
        for (int c = 0; c < columnWidths.size(); ++c)
            book.setColumn(c, columnWidths[c]);
        book.freezeHeader();
        for (int r = 0; r < rowCount; ++r) {
            const QStringList texts = sheet.rowTexts(r);
            for (int c = 0; c < texts.size(); ++c) {
                const QString& text = texts[c];
                if (text.isEmpty())
                    continue;
                QString fitted = text;
                if (CutToCell(fitted))
                    cut.add(r, c);
                book.write(r, c, fitted);
            }
        }
        book.close();
    }
    if (std::rename(QFile::encodeName(partialName).constData(), QFile::encodeName(fileName).constData()) != 0)
        throw Exception(
            QStringLiteral("无法创建文件 %1：%2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    return cut;
}
