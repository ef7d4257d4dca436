/*
 * Tests the workbook reader on packages built part by part: each case is a JSON object mapping
 * part names to XML text, which writeZip saves and ZipScript packs into one zip in the temporary
 * folder. workbookParts builds the standard layout, and the data functions rename, remove or
 * replace its parts for each variant. readsPackagesAsTheirWritersLaidThemOut reads every package
 * once in each zone in TimeZones and expects the same rows each time.
 * refusesDamagedAndMaliciousPackages expects ReadingRefusal to give DamagedWorkbookMessage, and
 * the last test writes texts with WriteXlsxFile and reads them back.
 */
#include "sheetfixtures.h"
#include "testregistry.h"
#include "timezone.h"

#include "common/exceptions.h"
#include "spreadsheet/sheetfile.h"
#include "spreadsheet/xlsxwriter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Packs parts (a JSON file of name: XML text) into a zip with python's
// zipfile, as odd writers lay them out. "<!--pad-->" in a text becomes the number of MiB of
// blanks the third argument gives, for a part that inflates far beyond its size.
const char* const ZipScript = R"(
import json, sys, zipfile
padding = ' ' * (int(sys.argv[3]) << 20) if len(sys.argv) > 3 else ''
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in json.load(open(sys.argv[2], encoding='utf-8')).items():
        z.writestr(name, text.replace('<!--pad-->', padding))
)";

// Namespace of the spreadsheet parts, used as the default xmlns of every workbook, sheet, shared
// string and style part built here.
const QString Main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// Prefix of every relationship type. It ends with a slash, so a type is prefix plus name
// ("worksheet" gives .../relationships/worksheet), and chopped(1) drops the slash to give the
// namespace bound to r: in the workbook.
const QString RelationshipTypes =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// Each entry is id, short type and target, in that order; the short type is appended to
// RelationshipTypes.
QString relationships(const QList<QStringList>& idTypeTarget)
{
    QString xml =
        QString::fromUtf8(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)");
    for (const QStringList& relationship : idTypeTarget)
        xml += QString::fromUtf8(R"(<Relationship Id="%1" Type="%2%3" Target="%4"/>)")
                   .arg(relationship[0], RelationshipTypes, relationship[1], relationship[2]);
    return xml + QStringLiteral("</Relationships>");
}

QString worksheet(const QString& sheetData)
{
    // Wraps row XML in a worksheet root and a sheetData element of the main namespace.
    return QString::fromUtf8(R"(<worksheet xmlns="%1"><sheetData>%2</sheetData></worksheet>)").arg(Main, sheetData);
}

// A workbook as Excel lays it out: one sheet, shared strings (<si> items) and cell formats (<cellXfs> items),
// and a conditional format whose number format takes an id of the cells' own.
QJsonObject workbookParts(const QString& sheetData, const QString& sharedItems = QString(),
                          const QString& numberFormats = QString(), const QString& cellFormats = QString())
{
    // Cell format 0 is the general format, so s="1" and s="2" in a sheet pick the first and second
    // entries of cellFormats. The dxf reuses id 164 with "0.00", yet a cell with s="2" must read
    // with its cell format's code, so 42 becomes "000042", not "42.00".
    return {
        {"_rels/.rels", relationships({{"rId1", "officeDocument", "xl/workbook.xml"}})},
        {"xl/workbook.xml",
         QString::fromUtf8(R"(<workbook xmlns="%1" xmlns:r="%2"><sheets><sheet name="客户" sheetId="1" r:id="rId1"/>)"
                           "</sheets></workbook>")
             .arg(Main, RelationshipTypes.chopped(1))},
        {"xl/_rels/workbook.xml.rels",
         relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                        {"rId2", "sharedStrings", "sharedStrings.xml"},
                        {"rId3", "styles", "styles.xml"}})},
        {"xl/worksheets/sheet1.xml", worksheet(sheetData)},
        {"xl/sharedStrings.xml", QString::fromUtf8(R"(<sst xmlns="%1">%2</sst>)").arg(Main, sharedItems)},
        {"xl/styles.xml",
         QString::fromUtf8(
             R"(<styleSheet xmlns="%1"><numFmts>%2</numFmts><cellXfs>)"
             R"(<xf numFmtId="0"/>%3</cellXfs><dxfs><dxf><numFmt numFmtId="164" formatCode="0.00"/></dxf></dxfs>)"
             R"(</styleSheet>)")
             .arg(Main, numberFormats, cellFormats)},
    };
}

// The same parts under other names.
QJsonObject renamed(const QJsonObject& parts, const QList<QPair<QString, QString>>& names)
{
    // QJsonObject::take removes the entry, so the old name is gone and the same text sits under
    // the new one.
    QJsonObject result = parts;
    for (const auto& [from, to] : names)
        result.insert(to, result.take(from));
    return result;
}

// Cells of every kind: shared strings (one empty), inline rich text with a
// phonetic run, a formula's text, booleans, an error, ISO dates with and
// without a date format, a number under a custom format, gaps in rows and columns.
const QString CellKinds = QString::fromUtf8(
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"/><c r="C1" t="s"><v>1</v></c></row>)"
    R"(<row r="3"><c r="A3" t="inlineStr"><is><r><rPr><i/></rPr><t>王</t></r><r><rPr><b/><i/></rPr><t xml:space="preserve">小 明</t></r>)"
    R"(<rPh sb="0" eb="1"><t>オウ</t></rPh></is></c>)"
    R"(<c r="B3" t="str"><f>A3&amp;""</f><v>王小 明</v></c><c r="C3" t="b"><v>1</v></c><c r="D3" t="b"><v>0</v></c>)"
    R"(<c r="E3" t="e"><v>#N/A</v></c><c r="G3" s="1" t="d"><v>2024-01-31T00:00:00</v></c>)"
    R"(<c r="H3" t="d"><v>2024-07-01T08:30:00</v></c><c r="I3" s="2"><v>42</v></c><c r="J3" s="1"><v>45322</v></c>)"
    R"(<c r="K3" t="d"><v>10:00:00</v></c><c r="L3" t="d"><v>2024-07-01T08:30:00+08:00</v></c>)"
    R"(<c r="M3" s="1" t="d"><v>1900-02-28</v></c><c r="N3" s="1" t="d"><v>1900-03-01</v></c></row>)");
// Item 0 is plain text; item 1 is split into two runs that must be joined to read as 备注.
const QString CellKindsShared =
    QString::fromUtf8(R"(<si><t>会员号码</t></si><si><r><t>备</t></r><r><t>注</t></r></si>)");
// Custom id 164 is six zero-padded digits: 42 reads as "000042".
const QString CellKindsFormats = QString::fromUtf8(R"(<numFmt numFmtId="164" formatCode="000000"/>)");
// Index 1 is built-in date format 14, index 2 the custom format 164.
const QString CellKindsCellFormats = QString::fromUtf8(R"(<xf numFmtId="14"/><xf numFmtId="164"/>)");
// Row 2 of the sheet has no cells and reads as an empty list; B1 has t="s" but no value, and F3 is
// skipped, so both read as empty. The phonetic run is left out of A3, and B3 gives the formula's
// cached text. Dates with a date format read as the date alone, and the unformatted one and the
// one with an offset as date and time; the serial 45322 under format 14 reads as 2024-01-31.
const QVector<QStringList> CellKindsRows{
    {"会员号码", "", "备注"},
    {},
    {"王小 明", "王小 明", "TRUE", "FALSE", "#N/A", "", "2024-01-31", "2024-07-01 08:30:00", "000042", "2024-01-31",
     "10:00:00", "2024-07-01 08:30:00", "1900-02-28", "1900-03-01"},
};

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    // m_dir is made once with the object and only checked here, so every test writes into the same
    // folder and writeZip overwrites its files.
    void init() { QVERIFY(m_dir.isValid()); }

    void readsPackagesAsTheirWritersLaidThemOut_data()
    {
        QTest::addColumn<QJsonObject>("parts");
        QTest::addColumn<QVector<QStringList>>("expected");

        const QJsonObject cellKinds = workbookParts(CellKinds, CellKindsShared, CellKindsFormats, CellKindsCellFormats);
        QTest::newRow("cells of every kind") << cellKinds << CellKindsRows;
        // One folder in four spellings, as some zip tools leave it.
        QTest::newRow("part names in other letter case than the relationships")
            << renamed(cellKinds,
                       {{"_rels/.rels", "_RELS/.RELS"},
                        {"xl/workbook.xml", "XL/Workbook.xml"},
                        {"xl/_rels/workbook.xml.rels", "XL/_rels/Workbook.xml.rels"},
                        {"xl/worksheets/sheet1.xml", "XL/Worksheets/Sheet1.xml"},
                        {"xl/sharedStrings.xml", "XL/SharedStrings.xml"},
                        {"xl/styles.xml", "XL/Styles.XML"}})
            << CellKindsRows;

        // The first sheet is the workbook's first, whatever its file is called;
        // targets relative to the workbook's folder, with "..", or from the root.
        QJsonObject elsewhere = renamed(cellKinds,
                                        {{"xl/workbook.xml", "book/main.xml"},
                                         {"xl/worksheets/sheet1.xml", "book/sheets/b.xml"},
                                         {"xl/sharedStrings.xml", "texts/shared.xml"},
                                         {"xl/styles.xml", "book/look.xml"}});
        // The old workbook relationships are dropped, so only book/_rels/main.xml.rels, found
        // through the workbook's new name, can lead to the other parts.
        elsewhere.remove("xl/_rels/workbook.xml.rels");
        // Replaces the package relationships with one whose target is absolute from the package
        // root.
        elsewhere.insert("_rels/.rels", relationships({{"rId9", "officeDocument", "/book/main.xml"}}));
        elsewhere.insert("book/_rels/main.xml.rels",
                         relationships({{"rId1", "worksheet", "sheets/a.xml"},
                                        {"rId2", "worksheet", "./sheets/b.xml"},
                                        {"rId3", "sharedStrings", "../texts/shared.xml"},
                                        {"rId4", "styles", "/book/look.xml"}}));
        // Sheet b is listed first though a.xml is rId1 and sheetId 1; only b's cells, the
        // CellKinds ones, may be read, so a.xml's text must not appear.
        elsewhere.insert("book/main.xml",
                         QString::fromUtf8(R"(<workbook xmlns="%1" xmlns:r="%2"><sheets>)"
                                           R"(<sheet name="b" sheetId="2" r:id="rId2"/>)"
                                           R"(<sheet name="a" sheetId="1" r:id="rId1"/></sheets></workbook>)")
                             .arg(Main, RelationshipTypes.chopped(1)));
        elsewhere.insert("book/sheets/a.xml",
                         worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>第二张</t></is></c></row>)"));
        QTest::newRow("parts renamed, found through the relationships") << elsewhere << CellKindsRows;

        // An empty sheet whose part is then replaced by one that uses prefixed names.
        QJsonObject prefixed = workbookParts(QString());
        prefixed.insert("xl/worksheets/sheet1.xml",
                        QString::fromUtf8(R"(<x:worksheet xmlns:x="%1"><x:sheetData><x:row r="1">)"
                                          R"(<x:c r="B1" t="inlineStr"><x:is><x:t>乙</x:t></x:is></x:c>)"
                                          R"(</x:row></x:sheetData></x:worksheet>)")
                            .arg(Main));
        // B1 alone gives a row whose first cell is empty.
        QTest::newRow("names with a namespace prefix") << prefixed << QVector<QStringList>{{"", "乙"}};

        // Excel escapes what XML cannot carry as _xHHHH_, and an underscore that would start an escape as _x005F_.
        QTest::newRow("escaped characters")
            << workbookParts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                             R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c>)"
                             R"(<c r="E1" t="inlineStr"><is><t>tab_x0009_end</t></is></c></row>)",
                             R"(<si><t>a_x000D_b</t></si><si><t>_x005F_x000D_</t></si><si><t>_x4E2D__x6587_</t></si>)"
                             R"(<si><t>_x12G4_ and _x41</t></si>)")
            << QVector<QStringList>{{"a\rb", "_x000D_", "中文", "_x12G4_ and _x41", "tab\tend"}};

        // XML as a writer may lay it out: a byte order mark, a declaration, comments and
        // instructions, CR LF line ends, references, CDATA, either quote, blanks in tags.
        QJsonObject laidOut = workbookParts(QString());
        // Line ends inside the text read as LF, whether written as CR LF or as a lone CR. The byte
        // order mark, comments and instructions leave no trace, and references and CDATA read as
        // their characters.
        laidOut.insert(
            "xl/worksheets/sheet1.xml",
            QString::fromUtf8(
                "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"
                "<!-- made by hand --><worksheet xmlns='%1'>\r\n <sheetData>\r\n"
                "  <row r = '1' >\r\n"
                "   <c r='A1' t='inlineStr'><is><t>a &amp; b &lt;c&gt; &#x4E2D;&#25991; &quot;&apos;</t></is></c>"
                "<c r=\"B1\" t=\"inlineStr\"><is><t><![CDATA[<raw> & text]]></t></is></c><?hint?>"
                "<c r=\"C1\" t=\"inlineStr\" ><is><t>line1\r\nline2\rline3</t></is></c>\r\n"
                "  </row>\r\n </sheetData>\r\n</worksheet>\r\n")
                .arg(Main));
        QTest::newRow("XML laid out by hand")
            << laidOut << QVector<QStringList>{{"a & b <c> 中文 \"'", "<raw> & text", "line1\nline2\nline3"}};

        // A sheet read in many pieces: most of its bytes are references and line ends,
        // so the pieces' ends fall inside them.
        const QString repeated = QStringLiteral("&amp;&#20013;\r\n").repeated(10);
        // Each row's text is ten copies of "&amp;&#20013;\r\n", nothing but references and a line
        // end, and reads as ten of "&中\n". Rows and cells carry no r attribute, so each cell goes
        // to the first column of the next row.
        QString manyRows;
        QVector<QStringList> manyRowsRead;
        // 20000 rows of about 200 characters each give a sheet part of some four million
        // characters.
        for (int row = 1; row <= 20000; ++row) {
            manyRows += QString::fromUtf8(R"(<row><c t="inlineStr"><is><t>%1</t></is></c></row>)").arg(repeated);
            manyRowsRead.append({QStringLiteral("&中\n").repeated(10)});
        }
        QTest::newRow("a sheet larger than many pieces") << workbookParts(manyRows) << manyRowsRead;
    }

    void readsPackagesAsTheirWritersLaidThemOut()
    {
        QFETCH(QJsonObject, parts);
        QFETCH(QVector<QStringList>, expected);
        // The zip is written once and then read in every zone.
        const QString fileName = writeZip(parts);
        // With a TTimeZone for each zone in TimeZones alive around one ReadSheet call, every
        // reading must give the same rows, so date and time texts may not shift with the zone.
        for (const char* zone : TimeZones) {
            const TTimeZone timeZone(zone);
            QCOMPARE(ReadSheet(fileName), expected);
        }
    }

    void refusesDamagedAndMaliciousPackages_data()
    {
        QTest::addColumn<QJsonObject>("parts");
        QTest::addColumn<int>("paddingMiB");

        // A valid package with two shared strings; each bad case below changes one part of a copy
        // of it.
        const QJsonObject plain = workbookParts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)",
                                                R"(<si><t>甲</t></si><si><t>乙</t></si>)");
        // Without a guard each level multiplies the text by ten: a billion "lol"s.
        QString entities = QString::fromUtf8(R"(<!ENTITY lol0 "lol">)");
        for (int level = 1; level < 10; ++level)
            entities += QString::fromUtf8(R"(<!ENTITY lol%1 "%2">)")
                            .arg(level)
                            .arg(QStringLiteral("&lol%1;").arg(level - 1).repeated(10));
        QJsonObject bomb = plain;
        bomb.insert("xl/worksheets/sheet1.xml",
                    QString::fromUtf8(R"(<?xml version="1.0"?><!DOCTYPE worksheet [%1]>)").arg(entities)
                        + worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&lol9;</t></is></c></row>)"));
        QTest::newRow("entity bomb") << bomb << 0;
        QJsonObject documentType = plain;
        documentType.insert(
            "xl/sharedStrings.xml",
            QString::fromUtf8(R"(<!DOCTYPE sst SYSTEM "strings.dtd"><sst xmlns="%1"><si><t>甲</t></si></sst>)")
                .arg(Main));
        // Even a document type without entities, in a part other than the sheet, must be refused.
        QTest::newRow("a document type in the shared strings") << documentType << 0;
        QJsonObject zipBomb = plain;
        // Only blanks are padded into the row, which is valid XML, so the refusal has to come from
        // the part's size once inflated: 100 MiB of blanks from a small compressed part.
        zipBomb.insert("xl/worksheets/sheet1.xml", worksheet(R"(<row r="1"><!--pad--></row>)"));
        QTest::newRow("zip bomb") << zipBomb << 100;
        // Index 2, with only items 0 and 1 in the list.
        QTest::newRow("a shared string beyond the list") << workbookParts(
            R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)", R"(<si><t>甲</t></si><si><t>乙</t></si>)")
                                                         << 0;
        // The <c> element is never closed.
        QTest::newRow("a sheet that is no XML") << workbookParts(R"(<row r="1"><c r="A1"><v>1</v></row>)") << 0;
        QJsonObject unrelated = plain;
        // Without the package relationships nothing leads to the workbook, though every other part
        // is present.
        unrelated.remove("_rels/.rels");
        QTest::newRow("no relationship to the workbook") << unrelated << 0;
        const QString cutOff = worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>甲</t></is></c></row>)");
        const QList<QPair<const char*, QString>> notWellFormed{
            {"an unknown reference", worksheet(R"(<row r="1"><c t="inlineStr"><is><t>a&nbsp;b</t></is></c></row>)")},
            {"a reference to no character", worksheet(R"(<row r="1"><c t="inlineStr"><is><t>&#0;</t></is></c></row>)")},
            {"a \"<\" in a value", worksheet(R"(<row r="1"><c r="A<1"/></row>)")},
            {"an attribute without quotes", worksheet(R"(<row r=1></row>)")},
            {"text beside the root", worksheet(QString()) + QStringLiteral("text")},
            {"a sheet cut off", cutOff.left(cutOff.indexOf(QStringLiteral("</sheetData>")))},
        };
        // Each entry becomes a data row of its own, with that sheet swapped into a copy of plain.
        for (const auto& [name, sheet] : notWellFormed) {
            QJsonObject parts = plain;
            parts.insert("xl/worksheets/sheet1.xml", sheet);
            QTest::newRow(name) << parts << 0;
        }
        QJsonObject utf16 = plain;
        // The bytes are UTF-8, so a declaration naming UTF-16 must be refused rather than read.
        utf16.insert("xl/worksheets/sheet1.xml", R"(<?xml version="1.0" encoding="UTF-16"?>)" + worksheet(QString()));
        QTest::newRow("a declaration of another encoding") << utf16 << 0;
    }

    void refusesDamagedAndMaliciousPackages()
    {
        QFETCH(QJsonObject, parts);
        QFETCH(int, paddingMiB);
        const QString fileName = writeZip(parts, paddingMiB);
        // Every damaged case must give the same message, whether the fault lies in the zip, the
        // relationships, the shared strings or the XML.
        QCOMPARE(ReadingRefusal(fileName), DamagedWorkbookMessage);
    }

    // The export escapes what would otherwise read back as another text.
    void readsTheExportBackUnchanged()
    {
        // Each text would read back as another unless the writer escapes it: "a_x000D_b" would
        // decode to a carriage return, "_x005F_" to an underscore, and the CR in "a\r\nb" and
        // "a\rb" would become LF through XML line-end handling.
        const QStringList texts{"a_x000D_b", "a\r\nb", "_x005F_", "a\rb"};
        const QString fileName = m_dir.filePath(QStringLiteral("导出.xlsx"));
        // One row: the callback ignores its index and returns the four texts.
        WriteXlsxFile(fileName, {QStringLiteral("客户"), 1, [&texts](int) { return texts; }, {}});
        QCOMPARE(ReadSheet(fileName), QVector<QStringList>{texts});
    }

private:
    QString writeZip(const QJsonObject& parts, int paddingMiB = 0)
    {
        // Every call writes the same 客户.xlsx, replaced each time because the script opens the zip
        // with mode "w".
        const QString fileName = m_dir.filePath(QStringLiteral("客户.xlsx"));
        QFile partsFile(m_dir.filePath(QStringLiteral("parts.json")));
        // qFatal ends the whole run, since no case can be checked without its package.
        if (!partsFile.open(QIODevice::WriteOnly) || partsFile.write(QJsonDocument(parts).toJson()) < 0)
            qFatal("cannot write the parts");
        partsFile.close();
        QStringList arguments{fileName, partsFile.fileName()};
        // The padding argument goes in only when positive, matching the script's check for a third
        // argument.
        if (paddingMiB > 0)
            arguments.append(QString::number(paddingMiB));
        if (!RunPython(ZipScript, arguments))
            qFatal("python3 could not write the zip");
        return fileName;
    }

    QTemporaryDir m_dir;
};

KESP_TEST(TestXlsxReader)
#include "testxlsxreader.moc"
