/*
 * Writes sheets with WriteXlsFile into a fresh temporary folder and checks each result through two
 * independent readers: the xlrd script in ReaderScript, whose JSON report checkSheet compares with
 * the rows that went in, and ReadWithLibreOffice. Data-driven cases cover texts that must stay
 * text, empty and ragged rows, column widths, a 65536-row sheet whose shared string table spans
 * many records, and texts over the cell limit. The failure cases expect an Exception whose message
 * names the limit or the file. A directory listing then shows that the folder holds only the file
 * that was there before, or nothing at all.
 */
#include "filesizelimit.h"
#include "pythonscripts.h"
#include "sheetfixtures.h"
#include "testregistry.h"

#include "common/exceptions.h"
#include "spreadsheet/xlswriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Reads the file with xlrd, an independent reader, and reports as JSON what
// it saw: the text cells, any cell that is not text, the number formats of
// every cell and every column, the column widths, and how the workbook
// stream's records are laid out (largest record, the SST's parts and whether
// EXTSST points at the right strings).
const char* const ReaderScript = R"py(
import io, json, struct, sys, xlrd
from xlrd import compdoc

path = sys.argv[1]
log = io.StringIO()
book = xlrd.open_workbook(path, formatting_info=True, on_demand=True, logfile=log)
sheet = book.sheet_by_index(0)

def number_format(xf):
    return book.format_map[book.xf_list[xf].format_key].format_str

cells, non_text, formats = [], [], set()
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        kind = sheet.cell_type(r, c)
        formats.add(number_format(sheet.cell_xf_index(r, c)))
        if kind == xlrd.XL_CELL_TEXT:
            cells.append([r, c, sheet.cell_value(r, c)])
        elif kind != xlrd.XL_CELL_EMPTY:
            non_text.append([r, c, kind])
columns = [sheet.colinfo_map.get(c) for c in range(256)]
formats.update(number_format(info.xf_index) if info else 'no COLINFO' for info in columns)

stream = compdoc.CompDoc(open(path, 'rb').read(), logfile=log).get_named_stream('Workbook')
records, pos = [], 0
while pos < len(stream):
    rid, size = struct.unpack_from('<HH', stream, pos)
    records.append((rid, pos, size))
    pos += 4 + size
first = [r[0] for r in records].index(0xFC)
sst = [records[first]]
while records[first + len(sst)][0] == 0x3C:
    sst.append(records[first + len(sst)])
unique = struct.unpack_from('<I', stream, sst[0][1] + 8)[0]
problems = []
ext = records[first + len(sst)]
if ext[0] != 0xFF:
    problems.append('no EXTSST after the SST')
else:
    dsst = struct.unpack_from('<H', stream, ext[1] + 4)[0]
    buckets = (ext[2] - 2) // 8
    if dsst != max(unique // 128 + 1, 8) or buckets != -(-unique // dsst):
        problems.append('%d buckets of %d strings' % (buckets, dsst))
    for k in range(buckets):
        ib, cb = struct.unpack_from('<IH', stream, ext[1] + 6 + 8 * k)
        start = max(part[1] for part in sst if part[1] <= ib)
        chars = struct.unpack_from('<H', stream, ib)[0]
        if ib - start != cb or chars != len(book._sharedstrings[k * dsst].encode('utf-16-le')) // 2:
            problems.append('bucket %d' % k)

json.dump({'log': log.getvalue(), 'sheets': book.sheet_names(), 'cells': cells, 'nonText': non_text,
           'formats': sorted(formats), 'widths': [info.width if info else None for info in columns],
           'maxRecord': max(r[2] for r in records), 'sstParts': len(sst), 'sstUnique': unique,
           'extsstProblems': problems}, sys.stdout)
)py";

// The most data bytes one record may carry; checkSheet requires the largest record the script
// found anywhere in the workbook stream, SST and CONTINUE records included, to stay at or under
// it.
constexpr int MaxRecordData = 8224;

// A row of count copies of text, used for the 256- and 257-column cases.
QStringList repeated(const QString& text, int count)
{
    return QStringList(count, text);
}

// Builds the largest sheet the format allows: a header plus rows 1 to 65535, 65536 rows in all,
// one more being refused in refusesWhatTheFormatCannotHold. Column A holds the row number
// zero-padded to six digits (row 7 gives "000007"), column B a distinct name and column C one of
// three categories picked by r % 3, so column C repeats and the shared string table must hold each
// of its texts once.
QVector<QStringList> largeSheet()
{
    const QStringList categories{QStringLiteral("VIP客户"), QStringLiteral("普通客户"), QStringLiteral("潜在客户")};
    QVector<QStringList> rows{{QStringLiteral("会员号"), QStringLiteral("姓名"), QStringLiteral("类别")}};
    for (int r = 1; r < 65536; ++r)
        rows.append(
            {QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(r), categories[r % 3]});
    // Long texts that run over several CONTINUE records: emoji (surrogate
    // pairs) at both alignments, so that some record boundary falls inside a
    // pair, the longest text a cell holds, and plain two-byte characters.
    rows[100][2] = QString::fromUtf8("😀").repeated(5000);
    // The leading one-unit character shifts every following surrogate pair by one UTF-16 unit
    // against row 100, so the two rows put record boundaries at both alignments.
    rows[101][2] = QStringLiteral("中") + QString::fromUtf8("😀").repeated(5000);
    // Exactly XlsxCellTextLimit characters, so it is written whole, unlike the texts
    // cutsTextsOverTheCellLimit shortens.
    rows[102][2] = QString(XlsxCellTextLimit, QLatin1Char('a'));
    rows[103][2] = QString(20000, QChar(0x957F));
    return rows;
}

// Packs name, row count, a callback returning one row by index, and the widths into a
// TSheetContent; the lambda captures rows by value, so the content stays usable after the caller's
// vector is gone.
TSheetContent sheetOf(const QString& name, const QVector<QStringList>& rows, const QVector<double>& columnWidths)
{
    return {name, int(rows.size()), [rows](int row) { return rows.at(row); }, columnWidths};
}

} // namespace

// The *_data slots supply rows to the slot of the same name, and the private helpers share one
// temporary folder through m_dir.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesTextCells_data();
    void writesTextCells();
    void setsColumnWidths();
    void splitsLongStringTableIntoContinueRecords();
    void replacesExistingFile();
    void cutsTextsOverTheCellLimit();
    void refusesWhatTheFormatCannotHold_data();
    void refusesWhatTheFormatCannotHold();
    void keepsOldFileWhenWritingFails();
    void failsForMissingDirectory();

private:
    // Places a file in the current test's temporary folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString createOldFile();
    void checkOnlyOldFileLeft();
    void readBack(const QString& fileName, QJsonObject& book);
    void checkSheet(const QString& fileName, const QString& sheetName, const QVector<QStringList>& rows,
                    QJsonObject& book);

    // Recreated by init before each test function and each data row, so every run starts in an
    // empty folder and the directory listings in the checks see only its own files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestXlsWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Writes a small file with known contents at old.xls; the failure tests pass this name to
// WriteXlsFile so that a refused or failed write must leave it as it was.
QString TestXlsWriter::createOldFile()
{
    QFile old(path(QStringLiteral("old.xls")));
    if (old.open(QIODevice::WriteOnly))
        old.write("old contents");
    return old.fileName();
}

// Passes only if old.xls still holds its old contents and is the folder's only file; QDir::Hidden
// makes a leftover hidden temporary file fail the comparison too.
void TestXlsWriter::checkOnlyOldFileLeft()
{
    QFile old(path(QStringLiteral("old.xls")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old contents"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.xls")});
}

// Runs ReaderScript on the file and stores its JSON report in book. A failed QVERIFY here returns
// only from readBack, so callers test QTest::currentTestFailed before reading book.
void TestXlsWriter::readBack(const QString& fileName, QJsonObject& book)
{
    bool ok = false;
    book = RunPythonJson(ReaderScript, {fileName}, &ok).object();
    QVERIFY(ok);
}

// Reads the file back and checks what every written file must hold: exactly
// the non-empty texts of rows as text cells, the number format "@" on every
// cell and column, records within the size limit, and no reader complaints.
void TestXlsWriter::checkSheet(const QString& fileName, const QString& sheetName, const QVector<QStringList>& rows,
                               QJsonObject& book)
{
    readBack(fileName, book);
    if (QTest::currentTestFailed())
        return;
    // Anything xlrd wrote to its log counts as a complaint, so the log must be empty.
    QCOMPARE(book[QLatin1String("log")].toString(), QString());
    QCOMPARE(book[QLatin1String("sheets")].toArray(), QJsonArray{sheetName});
    QCOMPARE(book[QLatin1String("nonText")].toArray(), QJsonArray());
    // The script adds "no COLINFO" for any of the 256 columns without column info, so this
    // equality also demands column info with the text format on every column, not only on written
    // cells.
    QCOMPARE(book[QLatin1String("formats")].toArray(), QJsonArray{QStringLiteral("@")});
    QVERIFY(book[QLatin1String("maxRecord")].toInt() <= MaxRecordData);
    QCOMPARE(book[QLatin1String("extsstProblems")].toArray(), QJsonArray());

    // The script lists text cells row by row and left to right, the same order as this loop, so
    // one running index pairs each non-empty text with the reader's next cell; empty texts are
    // skipped because the writer puts no cell there.
    const QJsonArray cells = book[QLatin1String("cells")].toArray();
    qsizetype next = 0;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].isEmpty())
                continue;
            QVERIFY2(next < cells.size(), "a written cell is missing");
            const QJsonArray cell = cells[next++].toArray();
            // Comparing "row,column: text" strings shows position and text together when they
            // differ.
            QCOMPARE(QStringLiteral("%1,%2: %3")
                         .arg(QString::number(cell[0].toInt()), QString::number(cell[1].toInt()), cell[2].toString()),
                     QStringLiteral("%1,%2: %3").arg(QString::number(r), QString::number(c), rows[r][c]));
        }
    }
    // Fails if the reader found text cells beyond those written.
    QCOMPARE(cells.size(), next);
}

void TestXlsWriter::writesTextCells_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QVector<QStringList>>("rows");

    QTest::newRow("texts that look like numbers, formulas or dates stay text")
        << QStringLiteral("客户列表")
        << QVector<QStringList>{
               {QStringLiteral("会员号"), QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("备注")},
               {QStringLiteral("00123"), QStringLiteral("张三"), QStringLiteral("13800138000123456789"),
                QStringLiteral("他说\"你好\"，'好的'")},
               {QStringLiteral("0"), QStringLiteral("1e5"), QStringLiteral("=SUM(A1:A2)"), QStringLiteral("%1 @#@ 50%")},
               {QStringLiteral("-12.50"), QStringLiteral("TRUE"), QStringLiteral("2024-01-02"),
                QString::fromUtf8("😀👍 表情")}};
    QTest::newRow("one-byte and two-byte texts side by side")
        << QStringLiteral("Sheet1")
        << QVector<QStringList>{{QStringLiteral("Café"), QStringLiteral("naïve ÿ"), QStringLiteral("中文 and ASCII")},
                                {QStringLiteral("tab\there"), QStringLiteral("line\nbreak"), QStringLiteral(" spaces ")}};
    // Row 1 has a gap in the middle, row 3 is an empty list, and row 4 runs past the header's
    // three columns.
    QTest::newRow("empty cells and ragged rows")
        << QStringLiteral("Sheet1")
        << QVector<QStringList>{{QStringLiteral("A"), QString(), QStringLiteral("C")},
                                {QString(), QStringLiteral("x")},
                                {},
                                {QString(), QString(), QStringLiteral("z"), QStringLiteral("beyond the header")},
                                {QStringLiteral("x")}};
    QTest::newRow("header with sort mark only") << QStringLiteral("客户")
                                                << QVector<QStringList>{{QStringLiteral("▲姓名"), QStringLiteral("电话")}};
    // 256 columns is the most a sheet takes; 257 are refused in refusesWhatTheFormatCannotHold.
    QTest::newRow("256 columns") << QStringLiteral("Sheet1")
                                 << QVector<QStringList>{repeated(QStringLiteral("列"), 256),
                                                         repeated(QStringLiteral("x"), 256)};
    // A sheet without rows must still be written and read back with its name and no cells.
    QTest::newRow("no rows") << QStringLiteral("Sheet1") << QVector<QStringList>();
    // clang-format on
}

void TestXlsWriter::writesTextCells()
{
    QFETCH(QString, sheetName);
    QFETCH(QVector<QStringList>, rows);

    // A non-ASCII file name, so the path must pass through the writer and both readers intact.
    const QString fileName = path(QStringLiteral("客户.xls"));
    WriteXlsFile(fileName, sheetOf(sheetName, rows, {}));
    QJsonObject book;
    checkSheet(fileName, sheetName, rows, book);
    // And as LibreOffice reads it, the empty cells at the ends of rows aside.
    QVector<QStringList> shown = rows;
    // Only trailing empty texts are dropped; a row of nothing but empties becomes an empty list,
    // as the readers give it.
    for (QStringList& row : shown) {
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    }
    QCOMPARE(ReadWithLibreOffice(fileName), shown);
}

void TestXlsWriter::setsColumnWidths()
{
    const QString fileName = path(QStringLiteral("widths.xls"));
    // Widths 12, 0, 300 and -1 for columns A to D, and none for column E.
    WriteXlsFile(fileName, sheetOf(QStringLiteral("Sheet1"), {repeated(QStringLiteral("x"), 5)}, {12, 0, 300, -1}));

    QJsonObject book;
    readBack(fileName, book);
    if (QTest::currentTestFailed())
        return;
    const QJsonArray widths = book[QLatin1String("widths")].toArray();
    // Column 255 gets no width of its own, so its width stands for the standard one; a positive
    // value also shows it has column info.
    const QJsonValue standard = widths[255];
    QVERIFY(standard.toInt() > 0);
    // Widths come back in 1/256ths of a character: 12 gives 3072.
    QCOMPARE(widths[0].toInt(), 12 * 256);
    // Zero and negative widths fall back to the standard width, as does column E past the end of
    // the list.
    QCOMPARE(widths[1], standard);
    // 300 is clamped to 255, which reads back as 255 × 256 = 65280.
    QCOMPARE(widths[2].toInt(), 255 * 256); // the widest column the format allows
    QCOMPARE(widths[3], standard);
    QCOMPARE(widths[4], standard);
}

void TestXlsWriter::splitsLongStringTableIntoContinueRecords()
{
    const QVector<QStringList> rows = largeSheet();
    const QString fileName = path(QStringLiteral("large.xls"));
    WriteXlsFile(fileName, sheetOf(QStringLiteral("客户列表"), rows, {10, 20, 10}));

    QJsonObject book;
    checkSheet(fileName, QStringLiteral("客户列表"), rows, book);
    if (QTest::currentTestFailed())
        return;
    // More than ten parts shows the table was split into an SST record and many CONTINUE records
    // rather than fitting in one.
    QVERIFY(book[QLatin1String("sstParts")].toInt() > 10);
    // Counts the distinct texts over all rows; the SST's unique-string count must equal it, so
    // each repeated category is stored once.
    QSet<QString> distinct;
    for (const QStringList& row : rows)
        distinct.unite(QSet<QString>(row.begin(), row.end()));
    QCOMPARE(book[QLatin1String("sstUnique")].toInt(), distinct.size());
}

void TestXlsWriter::replacesExistingFile()
{
    const QString fileName = path(QStringLiteral("out.xls"));
    // A first write with other cells and another sheet name; the second write to the same path
    // must leave no trace of them.
    WriteXlsFile(
        fileName,
        sheetOf(QStringLiteral("Sheet1"), {{QStringLiteral("旧"), QStringLiteral("old")}, {QStringLiteral("1")}}, {}));
    const QVector<QStringList> rows{{QStringLiteral("新")}};
    WriteXlsFile(fileName, sheetOf(QStringLiteral("新表"), rows, {}));

    QJsonObject book;
    checkSheet(fileName, QStringLiteral("新表"), rows, book);
    // Hidden files are listed too, so no temporary or backup file may remain beside out.xls.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xls")});
}

void TestXlsWriter::cutsTextsOverTheCellLimit()
{
    const QString fileName = path(QStringLiteral("long.xls"));
    // XlsxCellTextLimit - 1 letters and then an emoji of two UTF-16 units, limit + 1 units in all.
    // Cutting at the limit would split the surrogate pair, so the expected text below drops the
    // emoji whole and keeps limit - 1 letters.
    const QString emojiAtTheLimit = QString(XlsxCellTextLimit - 1, QLatin1Char('a')) + QString::fromUtf8("😀");
    const CutCells cut = WriteXlsFile(
        fileName,
        sheetOf(QStringLiteral("Sheet1"),
                {{QStringLiteral("x")}, {QStringLiteral("x"), QString(40000, QLatin1Char('b')), emojiAtTheLimit}}, {}));
    // Two cells were over the limit, and cut.named gives their positions counting from 1: row 2,
    // columns 2 and 3.
    QCOMPARE(cut.count, 2);
    QCOMPARE(cut.named, (QStringList{QStringLiteral("第 2 行第 2 列"), QStringLiteral("第 2 行第 3 列")}));
    QJsonObject book;
    // The 40000 b's come back cut to exactly XlsxCellTextLimit.
    checkSheet(fileName, QStringLiteral("Sheet1"),
               {{QStringLiteral("x")},
                {QStringLiteral("x"), QString(XlsxCellTextLimit, QLatin1Char('b')),
                 QString(XlsxCellTextLimit - 1, QLatin1Char('a'))}},
               book);
}

void TestXlsWriter::refusesWhatTheFormatCannotHold_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QVector<QStringList>>("rows");
    QTest::addColumn<QVector<double>>("columnWidths");
    // Each reason is a piece the exception message must contain: the row or column limit, the bad
    // name in quotes, or the words for a sheet name.
    QTest::addColumn<QString>("reason");

    const QVector<QStringList> oneCell{{QStringLiteral("x")}};
    // One row more than the 65536 the format holds.
    QTest::newRow("65537 rows") << QStringLiteral("Sheet1") << QVector<QStringList>(65537, oneCell.first())
                                << QVector<double>() << QStringLiteral("65536 行");
    QTest::newRow("257 columns") << QStringLiteral("Sheet1") << QVector<QStringList>{repeated(QStringLiteral("x"), 257)}
                                 << QVector<double>() << QStringLiteral("256 列");
    // Widths alone can exceed the column limit, even with one cell.
    QTest::newRow("257 column widths") << QStringLiteral("Sheet1") << oneCell << QVector<double>(257, 10)
                                       << QStringLiteral("256 列");
    QTest::newRow("sheet name with a slash") << QStringLiteral("a/b") << oneCell << QVector<double>()
                                             << QStringLiteral("“a/b”");
    // 32 characters are refused, as are an empty name and one with a slash.
    QTest::newRow("sheet name of 32 characters") << QString(32, QLatin1Char('s')) << oneCell << QVector<double>()
                                                 << QStringLiteral("工作表名称");
    QTest::newRow("empty sheet name") << QString() << oneCell << QVector<double>() << QStringLiteral("工作表名称");
    // clang-format on
}

void TestXlsWriter::refusesWhatTheFormatCannotHold()
{
    QFETCH(QString, sheetName);
    QFETCH(QVector<QStringList>, rows);
    QFETCH(QVector<double>, columnWidths);
    QFETCH(QString, reason);

    // The target already exists, so the check afterwards shows that a refused sheet leaves the old
    // file as it was and no other file behind.
    const QString fileName = createOldFile();
    try {
        WriteXlsFile(fileName, sheetOf(sheetName, rows, columnWidths));
        // Reached only when WriteXlsFile returns normally.
        QFAIL("no exception");
    } catch (const Exception& e) {
        QVERIFY2(e.Message.contains(reason), qPrintable(e.Message));
    }
    checkOnlyOldFileLeft();
}

void TestXlsWriter::keepsOldFileWhenWritingFails()
{
    const QString fileName = createOldFile();
    const QVector<QStringList> rows(5000, {QStringLiteral("客户名称"), QStringLiteral("13800138000")});
    try {
        // fullDisk lives only inside the try block, so it is gone before checkOnlyOldFileLeft
        // runs; writing 5000 rows while it exists must throw an Exception whose message names the
        // target file.
        FileSizeLimit fullDisk(64 * 1024);
        WriteXlsFile(fileName, sheetOf(QStringLiteral("Sheet1"), rows, {}));
        QFAIL("no exception");
    } catch (const Exception& e) {
        QVERIFY2(e.Message.contains(fileName), qPrintable(e.Message));
    }
    checkOnlyOldFileLeft();
}

void TestXlsWriter::failsForMissingDirectory()
{
    // The subfolder "missing" is never created, so the write must fail.
    const QString fileName = path(QStringLiteral("missing/out.xls"));
    try {
        WriteXlsFile(fileName, sheetOf(QStringLiteral("Sheet1"), {{QStringLiteral("x")}}, {}));
        QFAIL("no exception");
    } catch (const Exception& e) {
        QVERIFY2(e.Message.contains(fileName), qPrintable(e.Message));
    }
    QVERIFY(!QFile::exists(fileName));
    // The listing includes folders and hidden files, so the writer may create neither the missing
    // folder nor a temporary file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

KESP_TEST(TestXlsWriter)
#include "testxlswriter.moc"
