#include "pythonscripts.h"
#include "sheetfixtures.h"
#include "testregistry.h"

#include "spreadsheet/xlsxwriter.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the first sheet's texts as Excel does, independently of openpyxl: the
// XML of the zip's parts, shared and inline strings, and the escapes
// "_xHHHH_" undone in one pass, so "_x005F_" gives back the "_" of a literal
// "_x…_" that follows it.
const char* const ExcelRuleReader = R"py(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
book = zipfile.ZipFile(sys.argv[1])
sheet = ET.fromstring(book.read("xl/worksheets/sheet1.xml"))
m = sheet.tag.split("}")[0] + "}"  # the main namespace, as the root element names it
unescape = lambda text: re.sub("_x([0-9A-Fa-f]{4})_", lambda h: chr(int(h.group(1), 16)), text)
text_of = lambda node: "".join(t.text or "" for t in node.iter(m + "t"))
shared = []
if "xl/sharedStrings.xml" in book.namelist():
    shared = [text_of(si) for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall(m + "si")]
rows = []
for row in sheet.iter(m + "row"):
    texts = []
    for cell in row.findall(m + "c"):
        value = shared[int(cell.find(m + "v").text)] if cell.get("t") == "s" else text_of(cell)
        texts.append(unescape(value))
    rows.append(texts)
json.dump(rows, sys.stdout)
)py";

} // namespace

// The .xlsx writer's texts come back as they were, escapes included, in
// Excel's reading, openpyxl's and LibreOffice's.
class TestXlsxWriter : public QObject
{
    Q_OBJECT

private slots:
    void textsReadBackAsWritten()
    {
        // A text, and whether openpyxl (which reads "_xHHHH_" only partly) can tell it apart.
        const QList<QPair<QString, bool>> texts{
            {QStringLiteral("客户 O'Brien \"VIP\" <a&b>"), true},
            {QStringLiteral("  两端有空格 "), true},
            {QStringLiteral("a\tb\nc"), true},
            {QStringLiteral("a\r\nb"), true},
            {QStringLiteral("a_x000D_b"), true},
            {QStringLiteral("_xABCD_ _x12_ x_y _"), true},
            {QStringLiteral("a_x1_b _x1F_"), true},
            {QStringLiteral("😀🎉"), true},
            {QStringLiteral("_x005F_"), false},
            {QStringLiteral("a\x01b\x1F"), false},
            {QString(QChar(0xFFFE)), false},
        };
        QVector<QStringList> rows{{QStringLiteral("文本")}};
        for (const auto& text : texts)
            rows.append({text.first});
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("文本.xlsx"));
        WriteXlsxFile(fileName,
                      {QStringLiteral("Sheet1"), int(rows.size()), [&rows](int row) { return rows.at(row); }, {10}});

        bool ok = false;
        QCOMPARE(JsonRows(RunPythonJson(ExcelRuleReader, {fileName}, &ok).array()), rows);
        QVERIFY(ok);
        // LibreOffice keeps a line break as LF alone, however it was written.
        QVector<QStringList> lineFeeds = rows;
        for (QStringList& row : lineFeeds)
            row.replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(ReadWithLibreOffice(fileName), lineFeeds);
        const QVector<QStringList> openpyxl = ReadXlsxTexts(fileName);
        QCOMPARE(openpyxl.size(), rows.size());
        for (int index = 0; index < texts.size(); ++index) {
            if (texts.at(index).second)
                QCOMPARE(openpyxl.at(index + 1), rows.at(index + 1));
        }
    }

    // A lone half of a surrogate pair is no character: it becomes U+FFFD, the rest stays.
    void loneSurrogateBecomesReplacement()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("半.xlsx"));
        const QString text = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b");
        WriteXlsxFile(fileName, {QStringLiteral("Sheet1"), 1, [&text](int) { return QStringList{text}; }, {}});
        QCOMPARE(ReadXlsxTexts(fileName), (QVector<QStringList>{{QStringLiteral("a\uFFFDb")}}));
    }
};

KESP_TEST(TestXlsxWriter)
#include "testxlsxwriter.moc"
