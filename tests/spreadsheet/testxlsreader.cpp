/*
 * Tests the legacy Excel reader on BIFF workbooks of many writers and versions. initTestCase runs
 * BiffScript once to write the hand-built case files into m_dir. readsRecordsOfEachKind,
 * refusesProtectedAndDamagedFiles and survivesBrokenFiles read those files, so initTestCase must
 * run first. Other tests make their own input: xlwt through XlwtScript, the program's exporter
 * through WriteXlsFile, or checked-in files of other writers found through publicFile. Reads go
 * through readAll, which turns a refusal into a failure, or through ReadingRefusal where a refusal
 * is expected; survivesBrokenFiles drives TXlsReader directly on damaged copies.
 */
#include "sheetfixtures.h"
#include "testregistry.h"
#include "timezone.h"

#include "common/exceptions.h"
#include "spreadsheet/xlsreader.h"
#include "spreadsheet/xlswriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The rows of a file that must be read; a refusal fails the test with its message.
QVector<QStringList> readAll(const QString& fileName)
{
    // ReadSheet's rows are returned as they are; a thrown Exception becomes a reported failure
    // naming the file and the reader's message.
    try {
        return ReadSheet(fileName);
    } catch (const Exception& error) {
        QTest::qFail(qPrintable(QStringLiteral("%1 refused: %2").arg(fileName, error.Message)), __FILE__, __LINE__);
    }
    // Reached only after a refusal; the empty rows let the caller's comparison still run, and it
    // fails as well unless no rows were expected.
    return {};
}

// A file of another writer, checked in under tests/spreadsheet/files (its
// README names where each comes from).
QString publicFile(const QString& name)
{
    // KESP_SOURCE_DIR must name the source tree; if it is unset the path starts at /tests and the
    // checked-in files are not found.
    return qEnvironmentVariable("KESP_SOURCE_DIR") + QStringLiteral("/tests/spreadsheet/files/") + name;
}

// 9000 copies of 中 plus a tail: 9001 two-byte characters are 18002 bytes, past the 8224 data bytes
// one BIFF8 record holds, so the text must span records, and the tail shows that the last piece
// was read too.
const QString LongChinese = QString(9000, QChar(0x4E2D)) + QStringLiteral("尾");
// The same length in Latin letters is 9003 bytes even at one byte each, so it too must span
// records.
const QString LongLatin = QString(9000, QLatin1Char('x')) + QStringLiteral("end");

// A workbook as xlwt, an independent writer of BIFF8, makes it: numbers under
// number formats, dates, booleans, and texts longer than one record holds.
const char* const XlwtScript = R"(
import datetime, sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("客户")
style = lambda code: xlwt.easyxf(num_format_str=code)
for column, title in enumerate(["会员号码", "姓名", "电话", "生日", "金额", "比例", "来访", "备注", "是否"]):
    sheet.write(0, column, title)
sheet.write(1, 0, 42, style("000000"))
sheet.write(1, 1, "张三")
sheet.write(1, 2, 13800138000)
sheet.write(1, 3, datetime.date(2024, 1, 31), style("YYYY-MM-DD"))
sheet.write(1, 4, 1234.5, style("#,##0.00"))
sheet.write(1, 5, 0.15, style("0%"))
sheet.write(1, 6, datetime.datetime(2024, 2, 29, 8, 30, 5), style("yyyy-mm-dd hh:mm:ss"))
sheet.write(1, 7, sys.argv[2])
sheet.write(1, 8, True)
sheet.write(2, 0, "007")
sheet.write(2, 1, "O'Brien \"VIP\"")
sheet.write(2, 2, sys.argv[3])
sheet.write(2, 3, "😀 第一行\n第二行")
sheet.write(2, 4, -0.5)
sheet.write(2, 8, False)
sheet.write(4, 1, "隔一行")
book.save(sys.argv[1])
)";

// BIFF records written byte by byte, for what no library at hand writes:
// Excel 5.0/95 and 2.x workbooks, strings over CONTINUE records, formula
// results, protected and broken files. The compound file around a stream is
// xlwt's, under any stream name. Writes one file per case into the folder.
const char* const BiffScript = R"py(
import io, struct, sys, os
from xlwt.CompoundDoc import XlsDoc

out = sys.argv[1]

def rec(rid, data=b""):
    return struct.pack("<HH", rid, len(data)) + data

EOF = rec(0x000A)

def bof(version, kind):
    if version == 8:
        return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))
    return rec(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))

def place(row, column, xf=0):
    return struct.pack("<HHH", row, column, xf)

def number(row, column, value, xf=0):
    return rec(0x0203, place(row, column, xf) + struct.pack("<d", value))

def rk(row, column, raw, xf=0):
    return rec(0x027E, place(row, column, xf) + struct.pack("<I", raw))

def label5(row, column, data):
    return rec(0x0204, place(row, column) + struct.pack("<H", len(data)) + data)

def label8(row, column, text):
    return rec(0x0204, place(row, column) + struct.pack("<HB", len(text), 1) + text.encode("utf-16-le"))

def formula(row, column, result):
    return rec(0x0006, place(row, column) + result + struct.pack("<HIH", 0, 0, 0))

def special(kind, value=0):
    return struct.pack("<BBBBBBH", kind, 0, value, 0, 0, 0, 0xFFFF)

def boolerr(row, column, value, is_error):
    return rec(0x0205, place(row, column) + struct.pack("<BB", value, is_error))

def xf(version, fmt):
    return rec(0x00E0, struct.pack("<HHH", 0, fmt, 1) + bytes(14 if version == 8 else 10))

def fmt(version, index, code):
    data = code.encode("latin-1")
    if version == 8:
        return rec(0x041E, struct.pack("<HHB", index, len(data), 0) + data)
    return rec(0x041E, struct.pack("<HB", index, len(data)) + data)

def workbook(version, globals_records, sheet_records, sheet_offset=None):
    head = bof(version, 0x0005) + b"".join(globals_records)
    name = b"Sheet1"
    size = 6 + (1 if version == 5 else 2) + len(name)
    offset = len(head) + 4 + size + len(EOF) if sheet_offset is None else sheet_offset
    shortname = struct.pack("<B", len(name)) if version == 5 else struct.pack("<BB", len(name), 0)
    head += rec(0x0085, struct.pack("<IBB", offset, 0, 0) + shortname + name) + EOF
    return head + bof(version, 0x0010) + b"".join(sheet_records)

def save(name, stream, stream_name="Workbook"):
    buffer = io.BytesIO()
    XlsDoc().save(buffer, stream)
    data = bytearray(buffer.getvalue())
    at = data.rfind("Workbook\0".encode("utf-16-le"))
    entry = (stream_name + "\0").encode("utf-16-le")
    data[at:at + 64] = entry.ljust(64, b"\0")
    data[at + 64:at + 66] = struct.pack("<H", len(entry))
    open(os.path.join(out, name), "wb").write(bytes(data))

def save_bare(name, stream):
    open(os.path.join(out, name), "wb").write(stream)

# Excel 5.0/95 in GBK, its stream named BOOK, rows out of order: numbers, RK
# and MULRK, texts plain and rich, formula results of each kind, blanks.
gbk = lambda text: text.encode("gbk")
save("biff5.xls", workbook(5,
    [rec(0x0042, struct.pack("<H", 936)), fmt(5, 164, "0000"), xf(5, 0), xf(5, 14), xf(5, 164)],
    [label5(0, 0, gbk("客户名称")), label5(0, 1, gbk("数量")),
     label5(3, 0, gbk("最后一行")),
     rec(0x00D6, place(3, 1) + struct.pack("<H", 4) + gbk("富文") + struct.pack("<B", 1) + bytes(2)),
     rec(0x00BE, struct.pack("<HHHHHH", 3, 2, 0, 0, 0, 4)),
     number(1, 0, 3.5), rk(1, 1, (7 << 2) | 2), rk(1, 2, (125 << 2) | 3), rk(1, 3, 45322 << 2 | 2, 1),
     rec(0x0201, place(1, 4)),
     rec(0x00BD, struct.pack("<HH", 2, 0) + b"".join(struct.pack("<HI", x, (v << 2) | 2)
                                                     for x, v in [(0, 1), (2, 12), (0, 3)]) + struct.pack("<H", 2)),
     formula(2, 3, struct.pack("<d", 0.5)),
     formula(2, 4, special(0)), rec(0x0221, bytes(8)), rec(0x0207, struct.pack("<H", 4) + gbk("公式")),
     formula(2, 5, special(1, 1)), formula(2, 6, special(2, 0x2A)), formula(2, 7, special(3)),
     boolerr(2, 8, 0, 0), boolerr(2, 9, 0x07, 1), EOF]), "BOOK")

# BIFF8 shared strings going on in CONTINUE records: a text that turns from
# one-byte to two-byte characters and back, rich-text runs and phonetic data
# cut by a record boundary. 1904 dates and a custom format; LABEL, RSTRING and
# a formula's STRING in BIFF8.
runs = bytes(range(8))
phonetic = bytes(range(10))
sst = [
    struct.pack("<II", 9, 5) + struct.pack("<HB", 5, 0) + b"ABC",
    b"\x01" + "中文".encode("utf-16-le") + struct.pack("<HBH", 4, 8, 2) + b"Rich" + runs[:3],
    runs[3:] + struct.pack("<HBI", 2, 5, len(phonetic)) + "日本".encode("utf-16-le") + phonetic[:4],
    phonetic[4:] + struct.pack("<HB", 4, 1) + "中".encode("utf-16-le"),
    b"\x00xyz" + struct.pack("<HB", 4, 0) + b"tail",
]
labelsst = lambda row, column, index: rec(0x00FD, place(row, column) + struct.pack("<I", index))
save("continue.xls", workbook(8,
    [rec(0x0042, struct.pack("<H", 1200)), rec(0x0022, struct.pack("<H", 1)), fmt(8, 164, "000000"),
     xf(8, 0), xf(8, 14), xf(8, 164), rec(0x00FC, sst[0])] + [rec(0x003C, part) for part in sst[1:]],
    [labelsst(4, 0, 4), labelsst(0, 0, 0), labelsst(3, 0, 3), labelsst(1, 0, 1), labelsst(2, 0, 2),
     labelsst(0, 1, 2), label8(1, 1, "标签"), number(1, 2, 43860, 1), number(1, 3, 42, 2),
     formula(2, 1, special(0)), rec(0x0207, struct.pack("<HB", 2, 1) + "结果".encode("utf-16-le")),
     rec(0x00D6, place(4, 1) + struct.pack("<HB", 4, 0) + b"rich" + struct.pack("<H", 1) + bytes(4)), EOF]),
    "WORKBOOK")

# Excel 2.x: a bare stream, formats counted in order, the number format in each cell.
def cell2(rid, row, column, data, format_index=0):
    return rec(rid, struct.pack("<HH", row, column) + bytes([0, format_index, 0]) + data)
save_bare("biff2.xls", rec(0x0009, struct.pack("<HH", 2, 0x0010))
    + b"".join(rec(0x001E, struct.pack("<B", len(code)) + code) for code in [b"General", b"0.00", b"yyyy-mm-dd"])
    + cell2(0x0004, 0, 0, b"\x04" + "Café".encode("cp1252"))
    + cell2(0x0002, 0, 1, struct.pack("<H", 42))
    + cell2(0x0003, 1, 0, struct.pack("<d", 3.14159), 1)
    + cell2(0x0003, 1, 1, struct.pack("<d", 45322), 2)
    + cell2(0x0005, 1, 2, struct.pack("<BB", 1, 0))
    + cell2(0x0006, 2, 0, special(0) + bytes(2)) + rec(0x0007, b"\x04text") + EOF)

# An Excel 4.0 workbook: a bare stream of the globals and then each sheet,
# every sheet with formats and XFs of its own.
bof4 = lambda kind: rec(0x0409, struct.pack("<HHH", 0, kind, 0))
format4 = lambda code: rec(0x041E, struct.pack("<HB", 0, len(code)) + code)
xf4 = lambda index: rec(0x0443, struct.pack("<BB", 0, index) + bytes(10))
save_bare("biff4w.xls", bof4(0x0100) + format4(b"0%") + xf4(0) + EOF
    + bof4(0x0020) + EOF
    + bof4(0x0010) + format4(b"General") + format4(b"0.00") + xf4(0) + xf4(1)
    + number(0, 0, 2.5, 1) + rec(0x0204, place(0, 1, 0) + struct.pack("<H", 5) + b"first") + EOF
    + bof4(0x0010) + rec(0x0204, place(0, 0, 0) + struct.pack("<H", 6) + b"second") + EOF)

# Excel 5.0/95 texts in the code page of CODEPAGE.
for page, codec, text in [(936, "gbk", "客户"), (950, "big5", "客戶"), (1252, "cp1252", "Café €"),
                          (932, "cp932", "顧客"), (1251, "cp1251", "Клиент")]:
    save("cp%d.xls" % page, workbook(5, [rec(0x0042, struct.pack("<H", page))],
                                     [label5(0, 0, text.encode(codec)), EOF]))

# Files to refuse.
plain = workbook(8, [], [number(0, 0, 1), EOF])
save("filepass.xls", workbook(8, [rec(0x002F, bytes(54))], [number(0, 0, 1), EOF]))
save("encrypted.xlsx", b"\x04\x00\x02\x00" + bytes(60), "EncryptionInfo")
save("nostream.xls", plain, "Other")
save("sstcut.xls", workbook(8, [rec(0x00FC, struct.pack("<IIHB", 1, 1, 100, 0) + b"abc")],
                            [labelsst(0, 0, 0), EOF]))
save("sstindex.xls", workbook(8, [rec(0x00FC, struct.pack("<IIHB", 1, 1, 1, 0) + b"a")],
                              [labelsst(0, 0, 5), EOF]))
save("sheetoffset.xls", workbook(8, [], [number(0, 0, 1), EOF], sheet_offset=0xFFFFFF))
save("noeof.xls", workbook(8, [], [number(0, 0, 1)]))
save("column.xls", workbook(8, [], [number(0, 300, 1), EOF]))
save_bare("trailing.xls", workbook(5, [], [label5(0, 0, b"ok"), EOF]) + struct.pack("<HH", 0x1234, 1000) + b"junk")
save_bare("words.xls", "会员号码,姓名\n".encode("utf-8"))
save_bare("overrun.xls", workbook(5, [], [number(0, 0, 1)]) + struct.pack("<HH", 0x0203, 1000) + bytes(20))
)py";

} // namespace

class TestXlsReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Writes every case file of BiffScript into m_dir once for the whole class; if this fails,
        // the tests that read those files have no input.
        QVERIFY(RunPython(BiffScript, {m_dir.path()}));
    }

    // Dates carry no time zone: they read the same under every zone.
    void readsWhatXlwtWrites_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // One row per entry of TimeZones, named by the entry itself.
        for (const char* zone : TimeZones)
            QTest::newRow(zone) << QByteArray(zone);
    }

    void readsWhatXlwtWrites()
    {
        QFETCH(QByteArray, zone);
        // timeZone lives for the whole function, so xlwt's writing and the reading both happen
        // under the row's zone.
        const TTimeZone timeZone(zone.constData());
        const QString fileName = m_dir.filePath(QStringLiteral("xlwt.xls"));
        // The script takes the output path and the two long texts as arguments and writes the
        // texts as cells H2 and C3.
        QVERIFY(RunPython(XlwtScript, {fileName, LongChinese, LongLatin}));
        // Formats decide the text: 42 under "000000" gives "000042", 0.15 under "0%" gives "15%",
        // 1234.5 under "#,##0.00" gives "1,234.50", and 13800138000 without a format keeps every
        // digit. Row 4 is empty because xlwt wrote nothing there, and each row is padded with ""
        // only up to its last written cell.
        const QVector<QStringList> expected{
            {"会员号码", "姓名", "电话", "生日", "金额", "比例", "来访", "备注", "是否"},
            {"000042", "张三", "13800138000", "2024-01-31", "1,234.50", "15%", "2024-02-29 08:30:05", LongChinese,
             "TRUE"},
            {"007", "O'Brien \"VIP\"", LongLatin, "😀 第一行\n第二行", "-0.5", "", "", "", "FALSE"},
            {},
            {"", "隔一行"},
        };
        QCOMPARE(readAll(fileName), expected);
    }

    void readsRecordsOfEachKind_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVector<QStringList>>("rows");
        // Traced: the RK raw (125 << 2) | 3 is the integer 125 with the divide-by-100 flag, so
        // "1.25"; 45322 under XF 1, built-in date format 14, gives "2024-01-31"; the MULRK value
        // 12 under XF 2, format "0000", gives "0012". Error codes 0x2A and 0x07 show as "#N/A" and
        // "#DIV/0!". BLANK and MULBLANK cells at row ends add no cells, and rows written as 0, 3,
        // 1, 2 come back in order.
        QTest::newRow("Excel 5.0/95 in GBK, stream BOOK, rows out of order, formula results")
            << "biff5.xls" << QVector<QStringList>{
                   {"客户名称", "数量"},
                   {"3.5", "7", "1.25", "2024-01-31"},
                   {"1", "0012", "3", "0.5", "公式", "TRUE", "#N/A", "", "FALSE", "#DIV/0!"},
                   {"最后一行", "富文"}};
        // 1904 dates: serial 43860 plus the 1462 days between the 1900 and 1904 systems is 45322,
        // so "2024-01-31". Shared string 0 starts as one-byte "ABC" and goes on after a record
        // boundary as two-byte "中文", giving "ABC中文"; string 3 switches back the other way, giving
        // "中xyz". 42 under XF 2, format "000000", gives "000042".
        QTest::newRow("BIFF8 strings over CONTINUE, 1904 dates, stream WORKBOOK")
            << "continue.xls" << QVector<QStringList>{
                   {"ABC中文", "日本"},
                   {"Rich", "标签", "2024-01-31", "000042"},
                   {"日本", "结果"},
                   {"中xyz"},
                   {"tail", "rich"}};
        // Excel 2.x cells carry their format index themselves: 3.14159 under format 1, "0.00",
        // gives "3.14", and 45322 under format 2, "yyyy-mm-dd", gives "2024-01-31".
        QTest::newRow("Excel 2.x bare stream") << "biff2.xls" << QVector<QStringList>{
                   {"Café", "42"}, {"3.14", "2024-01-31", "TRUE"}, {"text"}};
        // Only the first worksheet is read, with its own FORMAT and XF records: its XF 1 points to
        // its second format "0.00", so 2.5 gives "2.50", and the sheet holding "second" adds
        // nothing.
        QTest::newRow("Excel 4.0 workbook: its first worksheet") << "biff4w.xls" << QVector<QStringList>{
                   {"2.50", "first"}};
        // Bytes after the final EOF, here a record header claiming 1000 bytes, must not spoil the
        // rows already read; the same header before the end makes overrun.xls a refusal.
        QTest::newRow("bytes after the last record") << "trailing.xls" << QVector<QStringList>{{"ok"}};
        // Each code page row holds one BIFF5 text encoded in the page its CODEPAGE record names,
        // so the bytes must be decoded by that page and not by a fixed one.
        QTest::newRow("code page 936") << "cp936.xls" << QVector<QStringList>{{"客户"}};
        QTest::newRow("code page 950") << "cp950.xls" << QVector<QStringList>{{"客戶"}};
        QTest::newRow("code page 1252") << "cp1252.xls" << QVector<QStringList>{{"Café €"}};
        QTest::newRow("code page 932") << "cp932.xls" << QVector<QStringList>{{"顧客"}};
        QTest::newRow("code page 1251") << "cp1251.xls" << QVector<QStringList>{{"Клиент"}};
        // clang-format on
    }

    void readsRecordsOfEachKind()
    {
        QFETCH(QString, file);
        QFETCH(QVector<QStringList>, rows);
        QCOMPARE(readAll(m_dir.filePath(file)), rows);
    }

    void refusesProtectedAndDamagedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // Both password cases expect PasswordWorkbookMessage, though one is a FILEPASS record in
        // BIFF8 and the other a compound file whose stream is named EncryptionInfo.
        QTest::newRow("FILEPASS") << "filepass.xls" << PasswordWorkbookMessage;
        QTest::newRow("encrypted .xlsx") << "encrypted.xlsx" << PasswordWorkbookMessage;
        QTest::newRow("no workbook stream") << "nostream.xls" << CorruptWorkbookMessage;
        QTest::newRow("shared string past its record") << "sstcut.xls" << CorruptWorkbookMessage;
        QTest::newRow("shared string index past the table") << "sstindex.xls" << CorruptWorkbookMessage;
        QTest::newRow("sheet offset past the stream") << "sheetoffset.xls" << CorruptWorkbookMessage;
        QTest::newRow("sheet without its end") << "noeof.xls" << CorruptWorkbookMessage;
        // The number sits at column 300, past IV, the 256th and last column BIFF8 allows.
        QTest::newRow("column past IV") << "column.xls" << CorruptWorkbookMessage;
        QTest::newRow("record past the stream") << "overrun.xls" << CorruptWorkbookMessage;
        // words.xls holds UTF-8 text under an .xls name and must be refused as corrupt, not read
        // as CSV.
        QTest::newRow("neither compound file nor BIFF") << "words.xls" << CorruptWorkbookMessage;
    }

    void refusesProtectedAndDamagedFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // ReadingRefusal's text must equal the row's message exactly.
        QCOMPARE(ReadingRefusal(m_dir.filePath(file)), message);
    }

    // Files from the test folders of xlrd (formula_test_sjmachin.xls), Apache POI
    // (testEXCEL_5.xls, testEXCEL_3.xls, BOOK_in_capitals.xls, 50779_1.xls) and
    // SheetJS (LONumbers.xls, quattro_write_97.xls); files/README.md gives their
    // commits and licences.
    void readsFilesOfOtherWriters_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QString>("file");
        // Each row checks a file's total row count as well as one row by index, so a reader that
        // drops or adds rows elsewhere fails even when the checked row is right.
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        // A number formula result shows up to 15 significant digits, as in "0.142857142857143".
        QTest::newRow("formulas: number") << "formula_test_sjmachin.xls" << 8 << 2
            << QStringList{"formula number", "0.142857142857143"};
        QTest::newRow("formulas: text") << "formula_test_sjmachin.xls" << 8 << 3
            << QStringList{"formula text", "ABCDEF"};
        // A zero-length text result adds no cell, so the row holds only its label.
        QTest::newRow("formulas: empty text") << "formula_test_sjmachin.xls" << 8 << 4
            << QStringList{"formula zero-length text"};
        QTest::newRow("formulas: boolean") << "formula_test_sjmachin.xls" << 8 << 5
            << QStringList{"formula boolean", "TRUE"};
        QTest::newRow("formulas: error") << "formula_test_sjmachin.xls" << 8 << 6
            << QStringList{"formula error", "#DIV/0!"};
        QTest::newRow("formulas: Cyrillic text") << "formula_test_sjmachin.xls" << 8 << 7
            << QStringList{"formula non-latin1 text", "МОСКВА Москва"};
        QTest::newRow("Excel 5.0/95 formulas") << "testEXCEL_5.xls" << 22 << 9
            << QStringList{"", "5", "25", "", "1,125"};
        QTest::newRow("Excel 5.0/95 currency") << "testEXCEL_5.xls" << 22 << 19
            << QStringList{"", "15", "225", "", "$1,253.82"};
        QTest::newRow("Excel 3.0") << "testEXCEL_3.xls" << 35 << 1
            << QStringList{"Season", "", "California", "", "", "Arizona", "", "", "United States 2/"};
        QTest::newRow("Crystal Reports, stream BOOK") << "BOOK_in_capitals.xls" << 23 << 9
            << QStringList{"Report Date: ", "16-Jan-2013"};
        QTest::newRow("phonetic data over CONTINUE") << "50779_1.xls" << 81 << 79
            << QStringList{"北海道青森県岩手県福島県栃木県埼玉県東京都千葉県神奈川県長野県"};
        QTest::newRow("after the CONTINUE") << "50779_1.xls" << 81 << 80
            << QStringList{"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん0080"};
        QTest::newRow("LibreOffice Calc") << "LONumbers.xls" << 38 << 3
            << QStringList{"YYYY", "1900", "-1.2", "1900", "-12.34", "1900", "-123.456", "1903", "-1234.5678", "1933"};
        QTest::newRow("Quattro Pro") << "quattro_write_97.xls" << 4 << 2
            << QStringList{"foo", "bar", "2014-02-19 00:00", "0.3"};
        // clang-format on
    }

    void readsFilesOfOtherWriters()
    {
        QFETCH(QString, file);
        QFETCH(int, rowCount);
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        const QVector<QStringList> rows = readAll(publicFile(file));
        // Checked first, and every data row's index is below its count, the highest being row 80
        // of 81, so rows[row] stays inside the vector.
        QCOMPARE(rows.size(), rowCount);
        QCOMPARE(rows[row], cells);
    }

    // The program's own export of long texts imports again exactly.
    void readsBackTheProgramsExport()
    {
        QVector<QStringList> rows{{"会员号码", "备注", "地址"}};
        // "a_x000D_b" must come back as written, not as an escaped character; "=SUM(A1:A2)" must
        // stay text and "\r\n" must stay two characters.
        rows.append({"007", LongChinese, "a_x000D_b"});
        rows.append({"", "O'Brien \"VIP\" 甲@#@乙 50%", "第一行\r\n第二行"});
        // 3000 repeats of two emoji give 6000 characters, 12000 UTF-16 units.
        rows.append({QString::fromUtf8("😀🎉").repeated(3000), "  前后空格  ", "=SUM(A1:A2)"});
        // 3000 more rows padded to six digits, 0 giving "000000" and 2999 giving "002999", for
        // 3004 rows in all.
        for (int i = 0; i < 3000; ++i)
            rows.append({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(i)});
        const QString fileName = m_dir.filePath(QStringLiteral("导出.xls"));
        // Rows are handed to WriteXlsFile through the lambda by index, up to rows.size().
        WriteXlsFile(fileName,
                     {QStringLiteral("客户列表"), int(rows.size()), [&rows](int row) { return rows[row]; }, {}});
        QCOMPARE(readAll(fileName), rows);
    }

    // Cut and flipped bytes give a refusal or some rows, never a crash or a hang.
    void survivesBrokenFiles()
    {
        // Writes 导出.xls again, replacing the file readsBackTheProgramsExport left under that name
        // in the shared folder.
        const QString exported = m_dir.filePath(QStringLiteral("导出.xls"));
        WriteXlsFile(exported,
                     {QStringLiteral("Sheet1"),
                      2,
                      [](int row) {
                          return QStringList{QStringLiteral("行%1").arg(row), LongChinese};
                      },
                      {}});
        const QStringList sources{m_dir.filePath(QStringLiteral("biff5.xls")),
                                  m_dir.filePath(QStringLiteral("continue.xls")),
                                  m_dir.filePath(QStringLiteral("biff2.xls")), exported,
                                  publicFile(QStringLiteral("formula_test_sjmachin.xls"))};
        // Only these two messages may come out of a damaged file.
        const QStringList messages{CorruptWorkbookMessage, PasswordWorkbookMessage};
        // The fixed seed breaks the files the same way on every run, so a failure can be repeated.
        QRandomGenerator random(17);
        const QString broken = m_dir.filePath(QStringLiteral("broken.xls"));
        for (const QString& source : sources) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray original = file.readAll();
            // 150 rounds for each of the five sources, 750 files: rounds 0, 3, 6 and so on cut the
            // file, the others set one to four random positions to random bytes.
            for (int round = 0; round < 150; ++round) {
                QByteArray bytes = original;
                if (round % 3 == 0) {
                    // bounded(n) returns a value in [0, n), so the cut file is always shorter than
                    // the original, and a zero cut leaves it empty.
                    bytes.truncate(random.bounded(int(bytes.size())));
                } else {
                    for (int flips = 1 + random.bounded(4); flips > 0; --flips)
                        bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
                }
                QFile out(broken);
                // Truncate drops the previous round's bytes, since broken.xls is reused every
                // round.
                QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(bytes);
                out.close();
                try {
                    TXlsReader reader(broken);
                    QStringList cells;
                    // All rows are read until ReadRow returns false, so damage past the first rows
                    // is reached too.
                    while (reader.ReadRow(cells)) { }
                } catch (const Exception& error) {
                    // A caught Exception must carry one of the two messages; any other exception
                    // type is not caught here and leaves the test.
                    QVERIFY2(messages.contains(error.Message), qPrintable(error.Message));
                }
            }
        }
    }

private:
    // Created with the test object and shared by every test of the class; initTestCase fills it
    // before the other tests run.
    QTemporaryDir m_dir;
};

KESP_TEST(TestXlsReader)
#include "testxlsreader.moc"
