#include "xlsxwriter.h"

#include "common/exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <gsf/gsf-outfile-zip.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// The sheet of a long list is nearly all of the file: zlib's fastest level
// writes it in less than half the time of its default, for a file about a
// fifth larger.
constexpr int DeflateLevel = 1;
// The sheet goes to the zip in pieces of about this size, so a long list never sits in memory whole.
constexpr int SheetPieceBytes = 1 << 20;
// Column widths as spreadsheets store them: pixels over the width of a digit,
// in 1/256 of a character; a column without a width gets the default 8.43.
constexpr int DigitPixels = 7;
constexpr int PaddingPixels = 5;
constexpr double DefaultColumnWidth = 8.43;

const QByteArray XmlDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QByteArray MainNamespace = QByteArrayLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QByteArray RelationshipsNamespace =
    QByteArrayLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

const QByteArray ContentTypes = XmlDeclaration
    + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "</Types>";

const QByteArray PackageRelationships = XmlDeclaration
    + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\""
    + RelationshipsNamespace + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

const QByteArray WorkbookRelationships = XmlDeclaration
    + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\""
    + RelationshipsNamespace + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
    + RelationshipsNamespace + "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\""
    + RelationshipsNamespace + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";

// Cell format 1 is the text format "@" (built-in number format 49), so digits typed later stay text too.
const QByteArray TextStyle = QByteArrayLiteral("1");
const QByteArray Styles = XmlDeclaration + "<styleSheet xmlns=\"" + MainNamespace
    + "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "</styleSheet>";

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// Whether text holds an escape at position: "_x", one to four hex digits and
// "_". Excel reads "_xHHHH_" as the character HHHH; LibreOffice also reads
// the shorter forms, of control characters ("_x1_").
bool isEscapeAt(const QString& text, qsizetype position)
{
    if (position + 3 >= text.size() || text.at(position + 1) != QLatin1Char('x'))
        return false;
    qsizetype digits = 0;
    while (digits < 4 && position + 2 + digits < text.size() && isHexDigit(text.at(position + 2 + digits)))
        ++digits;
    const qsizetype end = position + 2 + digits;
    return digits > 0 && end < text.size() && text.at(end) == QLatin1Char('_');
}

bool holdsEscape(const QString& text)
{
    for (qsizetype at = text.indexOf(u"_x"); at >= 0; at = text.indexOf(u"_x", at + 1)) {
        if (isEscapeAt(text, at))
            return true;
    }
    return false;
}

// The most bytes one UTF-16 unit becomes: an escape "_xHHHH_".
constexpr int MaxBytesPerUnit = 7;

char* writeEscape(char* out, char16_t unit)
{
    static const char Hex[] = "0123456789ABCDEF";
    *out++ = '_';
    *out++ = 'x';
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = Hex[(unit >> shift) & 0xF];
    *out++ = '_';
    return out;
}

char* writeUtf8(char* out, char32_t code)
{
    if (code < 0x80) {
        *out++ = char(code);
    } else if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
        *out++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

char* writeLiteral(char* out, const char* literal, size_t length)
{
    std::memcpy(out, literal, length);
    return out + length;
}

// A text as XML character data in UTF-8. What XML cannot carry (control
// characters, U+FFFE, U+FFFF) is written as spreadsheets escape it,
// "_xHHHH_", and an "_x" that some spreadsheet would read as an escape gets
// its underscore escaped ("_x005F_"), so every text reads back as it was. Written
// straight into the buffer: a long list has millions of cells.
void appendText(QByteArray& xml, const QString& text)
{
    const qsizetype start = xml.size();
    const qsizetype size = text.size();
    xml.resize(start + size * MaxBytesPerUnit);
    char* out = xml.data() + start;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit >= 0x80 || unit < 0x20) {
            if (unit == u'\t' || unit == u'\n')
                *out++ = char(unit);
            else if (unit == u'\r') // as a reference: XML reads a bare one as a line feed
                out = writeLiteral(out, "&#13;", 5);
            else if (unit < 0x20 || unit == 0xFFFE || unit == 0xFFFF)
                out = writeEscape(out, unit);
            else if (QChar::isHighSurrogate(unit) && i + 1 < size && text.at(i + 1).isLowSurrogate())
                out = writeUtf8(out, QChar::surrogateToUcs4(unit, text.at(++i).unicode()));
            else // a surrogate without its other half is no character
                out = writeUtf8(out, QChar::isSurrogate(unit) ? char32_t(QChar::ReplacementCharacter) : unit);
            continue;
        }
        switch (unit) {
        case u'&':
            out = writeLiteral(out, "&amp;", 5);
            break;
        case u'<':
            out = writeLiteral(out, "&lt;", 4);
            break;
        case u'>':
            out = writeLiteral(out, "&gt;", 4);
            break;
        case u'_':
            out = isEscapeAt(text, i) ? writeEscape(out, unit) : writeLiteral(out, "_", 1);
            break;
        default:
            *out++ = char(unit);
        }
    }
    xml.truncate(out - xml.constData());
}

// "A", "B", … "Z", "AA", …: the column part of a cell reference.
QByteArray columnName(int column)
{
    QByteArray name;
    for (int number = column + 1; number > 0; number = (number - 1) / 26)
        name.prepend(char('A' + (number - 1) % 26));
    return name;
}

double storedWidth(double width)
{
    if (width <= 0)
        width = DefaultColumnWidth;
    const double pixels =
        width < 1 ? std::round(width * (DigitPixels + PaddingPixels)) : std::round(width * DigitPixels) + PaddingPixels;
    return std::floor(pixels / DigitPixels * 256) / 256;
}

QByteArray sheetStart(const QVector<double>& columnWidths)
{
    QByteArray xml = XmlDeclaration + "<worksheet xmlns=\"" + MainNamespace + "\" xmlns:r=\"" + RelationshipsNamespace
        + "\"><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
          "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
          "<selection pane=\"bottomLeft\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!columnWidths.isEmpty()) {
        xml += "<cols>";
        for (int column = 0; column < columnWidths.size(); ++column) {
            const QByteArray number = QByteArray::number(column + 1);
            xml += "<col min=\"" + number + "\" max=\"" + number + "\" width=\""
                + QByteArray::number(storedWidth(columnWidths.at(column)), 'g', 16) + "\" style=\"" + TextStyle
                + "\" customWidth=\"1\"/>";
        }
        xml += "</cols>";
    }
    return xml + "<sheetData>";
}

// What follows a cell's reference: the text format, an inline or a shared text.
const QByteArray InlineCellAttributes = "\" s=\"" + TextStyle + "\" t=\"inlineStr\"><is>";
const QByteArray SharedCellAttributes = "\" s=\"" + TextStyle + "\" t=\"s\"><v>";
const QByteArray SheetEnd = QByteArrayLiteral("</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                                              "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>");

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GsfPointer = std::unique_ptr<T, GObjectUnref>;

// The workbook's zip: its parts written one after another, each at once.
class Package
{
public:
    Package(const QString& partialName, const QString& targetName)
        : m_targetName(targetName)
    {
        static const bool gsfReady = (gsf_init(), true);
        Q_UNUSED(gsfReady);
        GError* error = nullptr;
        m_sink.reset(gsf_output_stdio_new(QFile::encodeName(partialName).constData(), &error));
        if (!m_sink)
            failWith(error);
        m_zip.reset(gsf_outfile_zip_new(m_sink.get(), &error));
        if (!m_zip)
            failWith(error);
    }
    // Left unfinished by a failure: the part, then the folders inside out, the zip and its file last.
    ~Package()
    {
        m_part.reset();
        while (!m_folders.empty())
            m_folders.pop_back();
    }

    // Opens the part at path ("xl/worksheets/sheet1.xml"); write to it, then closePart().
    void openPart(const QByteArray& path)
    {
        GsfOutfile* folder = m_zip.get();
        const QList<QByteArray> names = path.split('/');
        for (int depth = 0; depth + 1 < names.size(); ++depth)
            folder = subfolder(folder, names.mid(0, depth + 1).join('/'), names.at(depth));
        m_part.reset(gsf_outfile_new_child_full(folder, names.last().constData(), FALSE, "deflate-level", DeflateLevel,
                                                nullptr));
        if (!m_part)
            fail(GSF_OUTPUT(m_zip.get()));
    }
    void write(const QByteArray& bytes)
    {
        if (!gsf_output_write(m_part.get(), size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData())))
            fail(m_part.get());
    }
    void closePart()
    {
        if (!gsf_output_close(m_part.get()))
            fail(m_part.get());
        m_part.reset();
    }
    void addPart(const QByteArray& path, const QByteArray& bytes)
    {
        openPart(path);
        write(bytes);
        closePart();
    }
    void close()
    {
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
            if (!gsf_output_close(GSF_OUTPUT(folder->second.get())))
                fail(GSF_OUTPUT(folder->second.get()));
        }
        if (!gsf_output_close(GSF_OUTPUT(m_zip.get())))
            fail(GSF_OUTPUT(m_zip.get()));
        if (!gsf_output_close(m_sink.get()))
            fail(m_sink.get());
    }

private:
    GsfOutfile* subfolder(GsfOutfile* parent, const QByteArray& path, const QByteArray& name)
    {
        for (const auto& [known, folder] : m_folders) {
            if (known == path)
                return folder.get();
        }
        GsfOutfile* folder = GSF_OUTFILE(gsf_outfile_new_child(parent, name.constData(), TRUE));
        if (!folder)
            fail(GSF_OUTPUT(parent));
        m_folders.emplace_back(path, GsfPointer<GsfOutfile>(folder));
        return folder;
    }
    [[noreturn]] void fail(GsfOutput* output) const
    {
        const GError* error = gsf_output_error(output);
        failWith(error ? error->message : "unknown error");
    }
    [[noreturn]] void failWith(GError* error) const
    {
        const QString reason = QString::fromUtf8(error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        failWith(reason.toUtf8().constData());
    }
    [[noreturn]] void failWith(const char* reason) const
    {
        throw Exception(QStringLiteral("写入文件 %1 时出错：%2").arg(m_targetName, QString::fromUtf8(reason)));
    }

    QString m_targetName;
    GsfPointer<GsfOutput> m_sink;
    GsfPointer<GsfOutfile> m_zip;
    std::vector<std::pair<QByteArray, GsfPointer<GsfOutfile>>> m_folders;
    GsfPointer<GsfOutput> m_part;
};

QByteArray workbook(const QString& sheetName)
{
    QByteArray name;
    appendText(name, sheetName);
    return XmlDeclaration + "<workbook xmlns=\"" + MainNamespace + "\" xmlns:r=\"" + RelationshipsNamespace
        + "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"" + name.replace('"', "&quot;")
        + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// <t>text</t>, its blanks at either end kept where it has them.
void appendTextElement(QByteArray& xml, const QString& text)
{
    const bool keepBlanks = text.front().isSpace() || text.back().isSpace();
    xml.append(keepBlanks ? "<t xml:space=\"preserve\">" : "<t>");
    appendText(xml, text);
    xml.append("</t>");
}

// Texts that hold an escape-like "_x…_" go to the shared strings: there
// every reader undoes the escape of its underscore, some (openpyxl) only
// there. They are few, so the rest of a long list stays inline and streamed.
class SharedStrings
{
public:
    int add(const QString& text)
    {
        ++m_references;
        const auto known = m_index.constFind(text);
        if (known != m_index.cend())
            return known.value();
        m_index.insert(text, int(m_texts.size()));
        m_texts.append(text);
        return int(m_texts.size()) - 1;
    }
    QByteArray xml() const
    {
        QByteArray xml = XmlDeclaration + "<sst xmlns=\"" + MainNamespace + "\" count=\""
            + QByteArray::number(m_references) + "\" uniqueCount=\"" + QByteArray::number(m_texts.size()) + "\">";
        for (const QString& text : m_texts) {
            xml.append("<si>");
            appendTextElement(xml, text);
            xml.append("</si>");
        }
        return xml + "</sst>";
    }

private:
    QStringList m_texts;
    QHash<QString, int> m_index;
    int m_references = 0;
};

// Writes the sheet's rows into the open part, a piece at a time; answers the cut cells.
CutCells writeSheetData(Package& package, const TSheetContent& sheet, SharedStrings& shared)
{
    CutCells cut;
    std::vector<QByteArray> columns;
    QByteArray xml = sheetStart(sheet.columnWidths);
    xml.reserve(SheetPieceBytes + SheetPieceBytes / 4);
    for (int r = 0; r < sheet.rowCount; ++r) {
        const QStringList texts = sheet.rowTexts(r);
        const QByteArray rowNumber = QByteArray::number(r + 1);
        bool rowOpen = false;
        for (int c = 0; c < texts.size(); ++c) {
            QString text = texts.at(c);
            if (text.isEmpty())
                continue;
            if (CutToCell(text))
                cut.add(r, c);
            if (!rowOpen) {
                xml.append("<row r=\"").append(rowNumber).append("\">");
                rowOpen = true;
            }
            while (int(columns.size()) <= c)
                columns.push_back(columnName(int(columns.size())));
            xml.append("<c r=\"").append(columns[c]).append(rowNumber);
            if (holdsEscape(text)) {
                xml.append(SharedCellAttributes).append(QByteArray::number(shared.add(text))).append("</v></c>");
                continue;
            }
            xml.append(InlineCellAttributes);
            appendTextElement(xml, text);
            xml.append("</is></c>");
        }
        if (rowOpen)
            xml.append("</row>");
        if (xml.size() >= SheetPieceBytes) {
            package.write(xml);
            xml.resize(0); // keeps the buffer for the next piece
        }
    }
    package.write(xml + SheetEnd);
    return cut;
}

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
        Package package(partialName, fileName);
        package.addPart("[Content_Types].xml", ContentTypes);
        package.addPart("_rels/.rels", PackageRelationships);
        package.addPart("xl/workbook.xml", workbook(sheet.name));
        package.addPart("xl/_rels/workbook.xml.rels", WorkbookRelationships);
        package.addPart("xl/styles.xml", Styles);
        package.openPart("xl/worksheets/sheet1.xml");
        SharedStrings shared;
        cut = writeSheetData(package, sheet, shared);
        package.closePart();
        package.addPart("xl/sharedStrings.xml", shared.xml());
        package.close();
    }
    if (std::rename(QFile::encodeName(partialName).constData(), QFile::encodeName(fileName).constData()) != 0)
        throw Exception(
            QStringLiteral("无法创建文件 %1：%2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    return cut;
}
