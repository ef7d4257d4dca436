/*
 * Tests ExportToExcel against independent Python readers. Each case fills a grid and queues the
 * save dialog's file name, and sometimes its filter, through MessageTesting. It then exports and
 * reads the file back with xlrd for .xls or openpyxl for .xlsx, comparing rows, cell types, widths
 * and the one message shown. The first grid column is a key given zero width by fill, and the
 * expected rows drop it. Limits are checked at their edges: 32,767 characters per cell with
 * surrogate pairs kept whole, 65,536 rows per .xls sheet, and failures that must leave the folder
 * as it was.
 */
#include "pythonscripts.h"
#include "testregistry.h"

#include "common/messages.h"
#include "controls/excelexport.h"
#include "controls/stringgrid.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs an independent reader and parses the JSON it prints.
QJsonObject runReader(const char* script, const QString& fileName)
{
    // The script gets the file name as its argument; what it prints must be a JSON object.
    return RunPythonJson(script, {fileName}).object();
}

// .xls: xlrd of the Debian python3-xlrd package.
const char* const ReadXlsScript = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cols = range(sheet.ncols)
json.dump({
    "sheets": book.nsheets,
    "rows": [[sheet.cell_value(r, c) for c in cols] for r in range(sheet.nrows)],
    "types": [[sheet.cell_type(r, c) for c in cols] for r in range(sheet.nrows)],
    "widths": [sheet.colinfo_map[c].width if c in sheet.colinfo_map else 0 for c in cols],
}, sys.stdout)
)";

// types holds xlrd's type number per cell, row by row, and widths the column widths in 1/256 of a
// character, with 0 where the sheet sets none.
struct XlsContents
{
    int sheets = 0;
    QVector<QStringList> rows;
    QVector<QList<int>> types;
    QList<int> widths;
};

XlsContents readXls(const QString& fileName)
{
    const QJsonObject json = runReader(ReadXlsScript, fileName);
    XlsContents contents;
    contents.sheets = json.value(QStringLiteral("sheets")).toInt();
    contents.rows = JsonRows(json.value(QStringLiteral("rows")));
    // types mirrors rows: one list per row, one number per cell.
    for (const QJsonValue& row : json.value(QStringLiteral("types")).toArray()) {
        QList<int> types;
        for (const QJsonValue& type : row.toArray())
            types.append(type.toInt());
        contents.types.append(types);
    }
    for (const QJsonValue& width : json.value(QStringLiteral("widths")).toArray())
        contents.widths.append(width.toInt());
    return contents;
}

// .xlsx: openpyxl of the Debian python3-openpyxl package. Widths are in
// characters of seven pixels.
const char* const ReadXlsxScript = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = [c for row in sheet.iter_rows() for c in row if c.value is not None]
json.dump({
    "sheets": len(book.worksheets),
    "rows": [[c.value or "" for c in row] for row in sheet.iter_rows()],
    "textCells": all(c.data_type == "s" and c.number_format == "@" for c in cells),
    "frozen": sheet.freeze_panes or "",
    "widths": [sheet.column_dimensions[chr(65 + c)].width for c in range(sheet.max_column)],
}, sys.stdout)
)";

// textCells is true only when every non-empty cell is a string with the "@" text format; frozen is
// openpyxl's freeze_panes cell, or empty.
struct XlsxContents
{
    int sheets = 0;
    QVector<QStringList> rows;
    bool textCells = false;
    QString frozen;
    QList<double> widths;
};

XlsxContents readXlsx(const QString& fileName)
{
    const QJsonObject json = runReader(ReadXlsxScript, fileName);
    XlsxContents contents;
    contents.sheets = json.value(QStringLiteral("sheets")).toInt();
    contents.rows = JsonRows(json.value(QStringLiteral("rows")));
    contents.textCells = json.value(QStringLiteral("textCells")).toBool();
    contents.frozen = json.value(QStringLiteral("frozen")).toString();
    for (const QJsonValue& width : json.value(QStringLiteral("widths")).toArray())
        contents.widths.append(width.toDouble());
    return contents;
}

// The rows of either kind of file, read by the reader of its format.
QVector<QStringList> readRows(const QString& fileName)
{
    // endsWith is case-sensitive, matching the lower-case extensions the export appends, so a name
    // like "客户.XLSX.xlsx" still reads with openpyxl.
    return fileName.endsWith(QLatin1String(".xlsx")) ? readXlsx(fileName).rows : readXls(fileName).rows;
}

// xlrd reports 1 for a text cell.
const int XlrdTextCell = 1;
// A fitted remark column must come out wider than this.
const int DefaultXlsWidth = 2340; // 1/256 of a character

void fill(TKespStringGrid& grid, const QVector<QStringList>& rows)
{
    grid.SetAllRows(rows);
    // Column 0 holds the sGUID key and gets zero width; every expected result drops it.
    grid.SetColWidth(0, 0);
}

// Values a spreadsheet might turn into numbers, dates or formulas unless stored as text: leading
// zeros, 20 digits, "1.50", a date and "=1+1", along with an emoji and a long remark.
const QVector<QStringList> CustomerRows{
    {"sGUID", "▲会员号码", "会员姓名", "备注"},
    {"G1", "007", "张三", "住在很远很远的一个小山村里"},
    {"G2", "12345678901234567890", "O'Brien", "=1+1"},
    {"G3", "1.50", "😀", "2024-01-31"},
};

QVector<QStringList> withoutKeyColumn(const QVector<QStringList>& rows)
{
    QVector<QStringList> result;
    for (const QStringList& row : rows)
        result.append(row.mid(1));
    return result;
}

// The exact text the export must show on success, built from the full file name.
QString successMessage(const QString& fileName)
{
    return QStringLiteral("导出数据到") + fileName + QStringLiteral("成功!");
}

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // m_dir lives for the whole test object; init checks it and drops any messages left from
        // an earlier case.
        QVERIFY(m_dir.isValid());
        MessageTesting::takeShown();
    }

    void writesEveryCellAsText()
    {
        TKespStringGrid grid;
        fill(grid, CustomerRows);
        const QString fileName = m_dir.filePath(QStringLiteral("客户.xls"));
        MessageTesting::setNextFileName(fileName);

        ExportToExcel(&grid);

        const XlsContents xls = readXls(fileName);
        QCOMPARE(xls.sheets, 1);
        QCOMPARE(xls.rows, withoutKeyColumn(CustomerRows));
        // Every cell, "007" and "=1+1" included, must come back as type 1, text.
        for (const QList<int>& types : xls.types)
            QCOMPARE(types, QList<int>(types.size(), XlrdTextCell));
        // Fitted to the contents: the long remark is wider than a default column.
        QVERIFY(xls.widths.at(2) > DefaultXlsWidth);
        // After the key is dropped, index 2 is the remark column and index 1 the name column.
        QVERIFY(xls.widths.at(2) > xls.widths.at(1));
        const QList<MessageTesting::ShownMessage> shown = MessageTesting::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(shown.first().text, successMessage(fileName));
    }

    // A cell holds 32,767 characters: longer texts are cut there, never
    // between the halves of a character outside the BMP, the file stays
    // readable and the operator is told which cells were cut.
    void textsLongerThanACellAreCutAndNamed()
    {
        // Exactly at the limit, so it is kept whole.
        const QString fits(32767, QChar(0x5BA2));
        // Four characters over the limit, so only the first 32,767 remain.
        const QString cutPlain = QString(32767, QLatin1Char('a')) + QStringLiteral("tail");
        // 32,766 'b' then two emoji of two UTF-16 units each. The first emoji would take units
        // 32,767 and 32,768, so the cut falls before it and leaves 32,766 characters.
        const QString cutInsidePair = QString(32766, QLatin1Char('b')) + QStringLiteral("😀😀");
        const QVector<QStringList> rows{
            {"sGUID", "名称", "备注"}, {"G1", fits, cutPlain}, {"G2", cutInsidePair, QStringLiteral("短")}};
        TKespStringGrid grid;
        fill(grid, rows);
        const QString fileName = m_dir.filePath(QStringLiteral("长.xls"));
        MessageTesting::setNextFileName(fileName);

        ExportToExcel(&grid);

        const QVector<QStringList> expected{
            {"名称", "备注"}, {fits, cutPlain.left(32767)}, {QString(32766, QLatin1Char('b')), QStringLiteral("短")}};
        QCOMPARE(readXls(fileName).rows, expected);
        const QList<MessageTesting::ShownMessage> shown = MessageTesting::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("提示"));
        QVERIFY2(shown.first().text.startsWith(successMessage(fileName) + QLatin1Char('\n')),
                 qPrintable(shown.first().text));
        // Cut cells are named one-based with the header as row 1: cutPlain is row 2 column 2, and
        // cutInsidePair row 3 column 1.
        QVERIFY2(shown.first().text.endsWith(QStringLiteral("：第 2 行第 2 列、第 3 行第 1 列")),
                 qPrintable(shown.first().text));
    }

    void exportsTenThousandRows()
    {
        QVector<QStringList> rows{{"sGUID", "编号", "姓名"}};
        // Ten thousand rows with zero-padded numbers that must stay text.
        for (int i = 1; i <= 10000; ++i)
            rows.append({QStringLiteral("G%1").arg(i), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                         QStringLiteral("客户%1").arg(i)});
        TKespStringGrid grid;
        fill(grid, rows);
        const QString fileName = m_dir.filePath(QStringLiteral("大.xls"));
        MessageTesting::setNextFileName(fileName);

        ExportToExcel(&grid);

        QCOMPARE(readXls(fileName).rows, withoutKeyColumn(rows));
        QCOMPARE(MessageTesting::takeShown().size(), 1);
    }

    // A typed extension decides the format, otherwise the chosen filter does.
    void fileNameGetsExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        const QString xls = QStringLiteral("Excel文件 (*.xls)");
        const QString xlsx = QStringLiteral("Excel工作簿 (*.xlsx)");
        QTest::newRow("no extension") << "客户" << xls << "客户.xls";
        QTest::newRow("lower-case extension") << "客户.xls" << xls << "客户.xls";
        // ".XLS" does not count as the extension, so ".xls" is appended.
        QTest::newRow("upper-case extension") << "客户.XLS" << xls << "客户.XLS.xls";
        QTest::newRow("other extension") << "客户.txt" << xls << "客户.txt.xls";
        QTest::newRow("no extension, workbook filter") << "客户" << xlsx << "客户.xlsx";
        // A typed .xlsx or .xls wins over the filter.
        QTest::newRow("workbook typed, .xls filter") << "客户.xlsx" << xls << "客户.xlsx";
        QTest::newRow(".xls typed, workbook filter") << "客户.xls" << xlsx << "客户.xls";
        QTest::newRow("upper-case workbook extension") << "客户.XLSX" << xlsx << "客户.XLSX.xlsx";
    }

    void fileNameGetsExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        TKespStringGrid grid;
        fill(grid, CustomerRows);
        // The filter is what the save dialog reports as chosen.
        MessageTesting::setNextFileName(m_dir.filePath(chosen), filter);

        ExportToExcel(&grid);

        // Exactly one entry may exist afterwards, so no second file under another extension is
        // left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{written});
        QCOMPARE(readRows(m_dir.filePath(written)), withoutKeyColumn(CustomerRows));
        const QList<MessageTesting::ShownMessage> shown = MessageTesting::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, successMessage(m_dir.filePath(written)));
    }

    // Leading zeros, long digit strings, Chinese, emoji and formulas stay text;
    // a text over the 32,767 characters of a cell is cut before an emoji that
    // would straddle the limit, and the operator is told where.
    void xlsxKeepsTextsAndCutsTheTooLong()
    {
        // 32,766 + 2 + 7,232 = 40,000 UTF-16 units. The emoji takes units 32,767 and 32,768, so
        // the cut keeps only the 32,766 CJK characters.
        const QString longText = QString(32766, QChar(0x6863)) + QStringLiteral("😀") + QString(7232, QLatin1Char('x'));
        QCOMPARE(longText.size(), 40000);
        QVector<QStringList> rows = CustomerRows;
        rows[2][2] = longText;
        rows[3][1] = QString(); // an empty cell keeps the others in their columns
        TKespStringGrid grid;
        fill(grid, rows);
        // Pixel widths for the three exported columns; at seven pixels a character, 70 must read
        // back as 10 within one pixel.
        const QList<int> pixels{70, 140, 350};
        for (int col = 0; col < pixels.size(); ++col)
            grid.SetColWidth(col + 1, pixels[col]);
        const QString fileName = m_dir.filePath(QStringLiteral("客户.xlsx"));
        MessageTesting::setNextFileName(fileName);

        ExportToExcel(&grid);

        const XlsxContents xlsx = readXlsx(fileName);
        QVector<QStringList> expected = withoutKeyColumn(rows);
        expected[2][1] = QString(32766, QChar(0x6863));
        QCOMPARE(xlsx.sheets, 1);
        QCOMPARE(xlsx.rows, expected);
        QVERIFY(xlsx.textCells);
        // The header row is frozen, so the panes split at A2.
        QCOMPARE(xlsx.frozen, QStringLiteral("A2"));
        QCOMPARE(xlsx.widths.size(), pixels.size());
        for (int col = 0; col < pixels.size(); ++col)
            QVERIFY2(qAbs(xlsx.widths[col] * 7 - pixels[col]) < 1, qPrintable(QString::number(xlsx.widths[col])));
        const QList<MessageTesting::ShownMessage> shown = MessageTesting::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("提示"));
        QVERIFY2(shown.first().text.startsWith(successMessage(fileName) + QLatin1Char('\n')),
                 qPrintable(shown.first().text));
        QVERIFY2(shown.first().text.contains(QStringLiteral("有 1 个单元格")), qPrintable(shown.first().text));
        // Row 3 is the G2 row under the header; column 2 is its name cell once the key is dropped.
        QVERIFY2(shown.first().text.contains(QStringLiteral("第 3 行第 2 列")), qPrintable(shown.first().text));
    }

    // An .xls sheet holds 65,536 rows, header included: one more is refused
    // with a pointer to .xlsx, which takes the same grid.
    void listOverTheXlsLimitGoesToXlsx()
    {
        QVector<QStringList> rows{{"sGUID", "会员号码"}};
        // 65,536 data rows plus the header make 65,537, one over the .xls limit; the key cells are
        // empty.
        for (int i = 1; i <= 65536; ++i)
            rows.append({QString(), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))});
        TKespStringGrid grid;
        fill(grid, rows);
        const QString xls = m_dir.filePath(QStringLiteral("全部.xls"));
        MessageTesting::setNextFileName(xls);

        ExportToExcel(&grid);

        // The refused export writes no file.
        QVERIFY(!QFileInfo::exists(xls));
        QList<MessageTesting::ShownMessage> shown = MessageTesting::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("错误"));
        QVERIFY2(shown.first().text.startsWith(QStringLiteral("操作Excel时出现错误,导出数据失败!")),
                 qPrintable(shown.first().text));
        QVERIFY2(shown.first().text.contains(QStringLiteral("65536")), qPrintable(shown.first().text));
        QVERIFY2(shown.first().text.contains(QStringLiteral(".xlsx")), qPrintable(shown.first().text));

        const QString xlsx = m_dir.filePath(QStringLiteral("全部.xlsx"));
        MessageTesting::setNextFileName(xlsx);
        ExportToExcel(&grid);
        const QVector<QStringList> written = readXlsx(xlsx).rows;
        // The .xlsx takes all 65,537 rows; the last keeps its zero-padded number as text.
        QCOMPARE(written.size(), rows.size());
        QCOMPARE(written.last(), QStringList{"065536"});
        shown = MessageTesting::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, successMessage(xlsx));
    }

    void existingFileIsReplacedWithoutAsking()
    {
        const QString fileName = m_dir.filePath(QStringLiteral("旧.xls"));
        // An existing non-Excel file of 100,000 bytes must be overwritten; no answer is queued, so
        // no question may be asked.
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
        old.close();
        TKespStringGrid grid;
        fill(grid, CustomerRows);
        MessageTesting::setNextFileName(fileName);

        ExportToExcel(&grid);

        QCOMPARE(readXls(fileName).rows, withoutKeyColumn(CustomerRows));
        const QList<MessageTesting::ShownMessage> shown = MessageTesting::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, successMessage(fileName));
    }

    void failureWritesNothing_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("messageStart");
        // With no file name queued the dialog counts as cancelled: nothing is written and no
        // message is shown.
        QTest::newRow("cancelled") << QString() << QString() << QString();
        // A folder of that name exists and cannot be deleted as a file.
        QTest::newRow("name in use") << "占用.xls"
                                     << "错误"
                                     << "文件已经存在,导出数据失败!";
        QTest::newRow("folder missing") << "没有的文件夹/客户.xls"
                                        << "错误"
                                        << "操作Excel时出现错误,导出数据失败!";
        QTest::newRow("folder missing, workbook") << "没有的文件夹/客户.xlsx"
                                                  << "错误"
                                                  << "操作Excel时出现错误,导出数据失败!";
        // clang-format on
    }

    void failureWritesNothing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, caption);
        QFETCH(QString, messageStart);
        // A folder with content under the target's name is the "name in use" case, and it must
        // survive every row.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("占用.xls/内容")));
        // The listing must be the same after the export, so no partial or temporary file may
        // remain.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        TKespStringGrid grid;
        fill(grid, CustomerRows);
        if (!chosen.isEmpty())
            MessageTesting::setNextFileName(m_dir.filePath(chosen));

        ExportToExcel(&grid);

        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(QDir(m_dir.filePath(QStringLiteral("占用.xls/内容"))).exists());
        const QList<MessageTesting::ShownMessage> shown = MessageTesting::takeShown();
        if (messageStart.isEmpty()) {
            QVERIFY(shown.isEmpty());
            return;
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, caption);
        QVERIFY2(shown.first().text.startsWith(messageStart), qPrintable(shown.first().text));
    }

    void cleanup()
    {
        // QTemporaryDir removes the folder only when the object is destroyed, so it is emptied and
        // made again here to stay valid for the next case.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
    }

private:
    QTemporaryDir m_dir;
};

KESP_TEST(TestExcelExport)

#include "testexcelexport.moc"
