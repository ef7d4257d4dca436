/*
 * Checks that the sheet readers turn CSV and xlsx/xls files into the rows a user would see, and
 * refuse with a set message what they cannot read. Each test writes its input into the temporary
 * folder m_dir, through fixtures such as WriteCsv, a Python script run by RunPython, LibreOffice,
 * or as raw bytes through writeFile. It then compares ReadSheet's rows with expected ones, or
 * ReadingRefusal's text with a message. Reads that depend on numbers and dates are repeated under
 * every entry of TimeZones. Several tests reuse the name 客户.csv, each write replacing the last.
 */
#include "sheetfixtures.h"
#include "testregistry.h"
#include "timezone.h"

#include "common/exceptions.h"
#include "spreadsheet/csvreader.h"
#include "spreadsheet/sheetfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The texts that spoil a careless reader: leading zeros, long digits, quotes,
// the batch separator, line breaks, delimiters inside a cell, emoji.
const QVector<QStringList> HostileRows{
    {"会员号码", "会员姓名", "备注"},
    {"007", "13800138000", "O'Brien \"VIP\""},
    {"甲@#@乙", "第一行\n第二行", "a,b;c\td"},
    {"😀🎉", "", "  前后空格  "},
};

// Typed cells as a spreadsheet user makes them: numbers, dates, times, text that looks like a number.
const char* const TypedXlsxScript = R"(
import datetime, sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["号码", "电话", "金额", "生日", "来访", "时刻", "文字"])
sheet.append(["007", 13800138000, 1.5, datetime.date(2024, 1, 31),
              datetime.datetime(2024, 2, 29, 8, 30, 5), datetime.time(9, 15), "第一行\n第二行"])
sheet["A3"] = "隔一格"
sheet["C3"] = 0.1 + 0.2
sheet["D3"] = datetime.date(1999, 12, 31)
sheet["D3"].number_format = "[$-804]yyyy\\年m\\月d\\日"
book.save(sys.argv[1])
)";

// Numbers under the formats a spreadsheet shows as typed (the README's
// list), a date, a time and texts, for Calc to save.
const char* const FormattedXlsxScript = R"py(
import datetime, sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["值", "格式"])
for value, format in [(123, "000000"), (3.14159, "0.00"), (1234.5, "#,##0.00"), (0.15, "0%"),
                      (0.1234, "0.00%"), (12345678, "#,##0"), (1234567.891, "0.00E+00"), (-5.5, "0.00;(0.00)"),
                      (0, "0.0"), (42, "@"), (datetime.datetime(2024, 1, 31, 8, 30, 15), "yyyy-mm-dd hh:mm:ss"),
                      (datetime.date(2024, 2, 29), "yyyy/m/d"), (1.5, "[h]:mm:ss"), (0.75, "h:mm AM/PM"),
                      (45000, 'yyyy"年"m"月"d"日"'), ("007", "General"), ("第一行\n第二行 😀", "General")]:
    sheet.append([value, format])
    sheet.cell(sheet.max_row, 1).number_format = format
book.save(sys.argv[1])
)py";

} // namespace

class TestSheetReaders : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so a folder that could not be created fails
    // each test at once rather than writing to a bad path.
    void init() { QVERIFY(m_dir.isValid()); }

    void readsCsvInEachEncodingAndDelimiter_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("delimiter");
        // Nine rows, three encodings by three delimiters; a tab is spelled "tab" in the row name,
        // so one row is named "gb18030 tab".
        for (const char* encoding : {"utf-8", "utf-8-sig", "gb18030"}) {
            for (const char* delimiter : {",", ";", "\t"})
                QTest::addRow("%s %s", encoding, delimiter == QByteArray("\t") ? "tab" : delimiter)
                    << QString::fromLatin1(encoding) << QString::fromLatin1(delimiter);
        }
        // clang-format on
    }

    void readsCsvInEachEncodingAndDelimiter()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, delimiter);
        const QString fileName = m_dir.filePath(QStringLiteral("客户.csv"));
        QVERIFY(WriteCsv(fileName, HostileRows, encoding, delimiter));

        TCsvReader reader(fileName);
        // Both utf-8 and utf-8-sig must be reported as "UTF-8" and only gb18030 as "GB18030"; the
        // reader gets just the file name, so it must find the encoding and delimiter from the
        // bytes alone.
        QCOMPARE(reader.encodingName(), encoding == QLatin1String("gb18030") ? "GB18030" : "UTF-8");
        QCOMPARE(reader.delimiter(), delimiter.at(0));
        // HostileRows must come back unchanged, so line breaks, quotes, foreign delimiters and
        // leading zeros inside cells must survive every combination.
        QCOMPARE(ReadSheet(fileName), HostileRows);
    }

    void readsXlsxTexts()
    {
        const QString fileName = m_dir.filePath(QStringLiteral("客户.xlsx"));
        QVERIFY(WriteXlsxTexts(fileName, HostileRows));
        QCOMPARE(ReadSheet(fileName), HostileRows);
    }

    void showsXlsxNumbersAndDatesAsTheSpreadsheetDoes()
    {
        const QString fileName = m_dir.filePath(QStringLiteral("typed.xlsx"));
        QVERIFY(RunPython(TypedXlsxScript, {fileName}));
        // 0.1 + 0.2 is stored as 0.30000000000000004 yet must show as "0.3"; the third row stops
        // at D3, its last filled cell, while the empty B3 before it still gives "".
        const QVector<QStringList> expected{
            {"号码", "电话", "金额", "生日", "来访", "时刻", "文字"},
            {"007", "13800138000", "1.5", "2024-01-31", "2024-02-29 8:30:05", "9:15:00", "第一行\n第二行"},
            {"隔一格", "", "0.3", "1999年12月31日"},
        };
        // A TTimeZone is built from each entry of TimeZones and lives for one read, so the same
        // expected rows must come out under every entry.
        for (const char* zone : TimeZones) {
            const TTimeZone timeZone(zone);
            QCOMPARE(ReadSheet(fileName), expected);
        }
    }

    // Workbooks saved by LibreOffice Calc, read as Calc itself shows them.
    void readsCalcFilesAsCalcShowsThem()
    {
        const QString source = m_dir.filePath(QStringLiteral("formats.xlsx"));
        QVERIFY(RunPython(FormattedXlsxScript, {source}));
        // The one source workbook is saved by LibreOffice as xls and as xlsx, and the rows
        // LibreOffice reads back from that saved file are the reference, not a hand-written table.
        for (const QString& kind : {QStringLiteral("xls"), QStringLiteral("xlsx")}) {
            const QString fileName = m_dir.filePath(QStringLiteral("calc.") + kind);
            QVERIFY(SaveWithLibreOffice(source, fileName));
            const QVector<QStringList> shown = ReadWithLibreOffice(fileName);
            // 18 rows: the header plus the 17 value and format pairs of FormattedXlsxScript; any
            // other count means the reference read lost or gained rows.
            QCOMPARE(shown.size(), 18);
            for (const char* zone : TimeZones) {
                const TTimeZone timeZone(zone);
                QCOMPARE(ReadSheet(fileName), shown);
            }
        }
    }

    void refusesFilesItCannotRead_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("a document") << "说明.doc" << QByteArray("just words") << NotASpreadsheetMessage;
        QTest::newRow("xlsx that is no zip") << "坏.xlsx" << QByteArray("just words") << DamagedWorkbookMessage;
        // The explicit length 10 keeps the zero bytes; without it QByteArray would stop at the
        // first zero and hold only 5 bytes.
        QTest::newRow("zip without a workbook")
            << "坏.xlsx" << QByteArray("PK\x03\x04\x14\x00\x00\x00\x00\x00", 10) << DamagedWorkbookMessage;
        // The expected message is CorruptWorkbookMessage here but DamagedWorkbookMessage in the
        // two xlsx rows, so the two file kinds report damage with different texts.
        QTest::newRow("compound file without a workbook")
            << "坏.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\0')
            << CorruptWorkbookMessage;
        // The length 8 is needed because the UTF-16 text holds a zero byte after each letter;
        // without it only 3 bytes would be kept.
        QTest::newRow("UTF-16 CSV") << "u16.csv"
                                    << QByteArray("\xFF\xFE"
                                                  "a\0,\0b\0",
                                                  8)
                                    << UnknownEncodingMessage;
        // No length is needed as these bytes hold no zero; \xFF can never occur in UTF-8, so the
        // file must be refused, not guessed as some other encoding.
        QTest::newRow("Latin-1 CSV") << "l1.csv" << QByteArray("caf\xE9,\xFF\n") << UnknownEncodingMessage;
        // clang-format on
    }

    void refusesFilesItCannotRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // writeFile returns the full path inside m_dir, so each row's name becomes a file in the
        // shared folder.
        QCOMPARE(ReadingRefusal(writeFile(name, bytes)), message);
    }

    // GB18030 decodes these too, into characters no one wrote: they are refused, not misread.
    void refusesCsvInOtherEncodings_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QVector<QStringList>>("rows");
        // The same traditional-Chinese rows serve Big5 and all three UTF-16 rows.
        const QVector<QStringList> chinese{{"會員號碼", "會員姓名", "地址"}, {"001", "陳大文", "台北市信義路五段7號"}};
        QTest::newRow("Big5") << "big5" << chinese;
        QTest::newRow("Shift-JIS") << "shift_jis" << QVector<QStringList>{{"会員番号", "氏名"}, {"001", "山田太郎"}};
        // Each accented letter followed by a letter: every byte pair is valid GB18030.
        QTest::newRow("Windows-1252") << "cp1252"
                                      << QVector<QStringList>{
                                             {"Name", "Stadt"}, {"Müller", "Zürich"}, {"Renée", "Straße"}};
        QTest::newRow("UTF-16 with BOM") << "utf-16" << chinese;
        QTest::newRow("UTF-16 little-endian") << "utf-16-le" << chinese;
        QTest::newRow("UTF-16 big-endian") << "utf-16-be" << chinese;
    }

    void refusesCsvInOtherEncodings()
    {
        QFETCH(QString, encoding);
        QFETCH(QVector<QStringList>, rows);
        const QString fileName = m_dir.filePath(QStringLiteral("客户.csv"));
        // Every row is written with a comma delimiter and must give UnknownEncodingMessage, even
        // where its bytes would also decode as GB18030.
        QVERIFY(WriteCsv(fileName, rows, encoding, QStringLiteral(",")));
        QCOMPARE(ReadingRefusal(fileName), UnknownEncodingMessage);
    }

    // Rare and traditional characters are outside GB2312, yet GB18030 text all the same.
    void readsGb18030WithRareCharacters()
    {
        // 𠀀 lies outside the Basic Multilingual Plane and takes four bytes in GB18030; it and the
        // other rare characters must come back unchanged.
        const QVector<QStringList> rows{{"会员姓名", "地址"}, {"王喆", "臺北市"}, {"龘", "𠀀"}};
        const QString fileName = m_dir.filePath(QStringLiteral("客户.csv"));
        QVERIFY(WriteCsv(fileName, rows, QStringLiteral("gb18030"), QStringLiteral(",")));
        QCOMPARE(ReadSheet(fileName), rows);
    }

    // Excel's first line "sep=;" names the delimiter; the comma, more frequent, would be guessed.
    void readsTheDelimiterExcelNames()
    {
        // Written as raw bytes, so the sep=; line and the CRLF line ends reach the reader exactly
        // as Excel writes them.
        const QString fileName =
            writeFile(QStringLiteral("客户.csv"), "\xEF\xBB\xBFsep=;\r\n号码,区号;姓名\r\n001,010;张三\r\n");
        // With ; as delimiter each comma stays inside its cell, so "号码,区号" is one cell, and the
        // sep= line itself yields no row.
        QCOMPARE(ReadSheet(fileName), (QVector<QStringList>{{"号码,区号", "姓名"}, {"001,010", "张三"}}));
    }

    void refusesCsvWithAnOpenQuote()
    {
        const QString fileName = writeFile(QStringLiteral("open.csv"), "号码,姓名\n001,\"张三\n002,李四\n");
        QCOMPARE(ReadingRefusal(fileName), QStringLiteral("CSV文件第2行的引号没有成对出现，无法导入!"));
    }

private:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        // A failed open or a short write ends the run with qFatal, since comparing against a
        // partial file would fail for the wrong reason.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

    // Created with the test object and shared by every test; init only checks that it exists.
    QTemporaryDir m_dir;
};

KESP_TEST(TestSheetReaders)
#include "testsheetreaders.moc"
