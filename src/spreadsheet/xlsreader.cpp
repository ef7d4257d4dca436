#include "xlsreader.h"

#include "biffformat.h"
#include "biffrecords.h"
#include "common/exceptions.h"
#include "xlsfile.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using namespace BiffFormat;

enum class Biff { V2, V3, V4, V5, V8 };

// Excel 4.0's workbook of several sheets names this substream type.
constexpr quint16 Biff4WorkbookSubstream = 0x0100;

constexpr quint16 WorksheetSheetType = 0;
constexpr quint16 DefaultCodePage = 1252;
// Excel 2.x stores a cell's number format in the cell itself, among 64.
constexpr int Biff2FormatCount = 64;
constexpr quint8 Biff2FormatMask = 0x3F;

// What a formula's cached result is, when it is no number.
constexpr quint16 FormulaNotANumber = 0xFFFF;
enum FormulaResult : quint8 { StringResult = 0, BooleanResult = 1, ErrorResult = 2, EmptyResult = 3 };

bool isBof(quint16 id)
{
    return id == Biff2Bof || id == Biff3Bof || id == Biff4Bof || id == Bof;
}

// The name of a Windows code page among the system's converters.
QByteArray codePageName(quint16 codePage)
{
    switch (codePage) {
    case 367:
        return "US-ASCII";
    case 874:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        return "windows-" + QByteArray::number(codePage);
    case 932:
        return "windows-31j";
    case 936:
        // GBK's characters as GB18030 has them, as everywhere in the program.
        return "GB18030";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    case 10000:
    case 32768: // Apple Roman as Excel 2.x to 4.0 for the Macintosh name it
        return "macintosh";
    }
    return "cp" + QByteArray::number(codePage);
}

// The decoder of the byte texts of Excel 5.0/95 and older: the file's code
// page, else Excel's own default, else Latin-1, which every system has.
QStringDecoder codePageDecoder(quint16 codePage)
{
    for (const QByteArray& name : {codePageName(codePage), QByteArray("windows-1252")}) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder;
    }
    return QStringDecoder(QStringConverter::Latin1);
}

// A number stored as an RK value: 30 bits of an integer or of a double's top
// bits, perhaps to be divided by 100.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    }
    return QString();
}

// Excel 2.x numbers its cell records apart; they hold what the later ones do.
quint16 laterCellId(quint16 biff2Id)
{
    switch (biff2Id) {
    case Biff2Number:
        return Number;
    case Biff2Label:
        return Label;
    case Biff2BoolErr:
        return BoolErr;
    case Biff2String:
        return String;
    case Formula:
    case Biff2Integer:
        return biff2Id;
    }
    return 0;
}

[[noreturn]] void corrupt()
{
    throw Exception(CorruptWorkbookMessage);
}

} // namespace

// Reads the workbook globals and the first worksheet's records into a Sheet.
class TXlsReader::Parser
{
public:
    explicit Parser(const QByteArray& stream)
        : m_records(stream)
    {
    }

    Sheet parse()
    {
        quint16 type = nextBof();
        if (type == GlobalsSubstream || type == Biff4WorkbookSubstream) {
            readSubstream();
            type = firstWorksheet();
        }
        if (type == WorksheetSubstream)
            readSubstream();
        std::stable_sort(m_sheet.cells.begin(), m_sheet.cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        collectXfFormats();
        return std::move(m_sheet);
    }

private:
    struct CellPlace
    {
        quint16 row;
        quint16 column;
        quint16 xf;
    };

    // Reads the BOF record that must come next; the first one tells the version.
    quint16 nextBof()
    {
        if (!m_records.next() || !isBof(m_records.id()))
            corrupt();
        const quint16 id = m_records.id();
        const quint16 version = m_records.u16();
        const quint16 type = m_records.u16();
        if (!m_version) {
            m_version = id == Biff2Bof    ? Biff::V2
                : id == Biff3Bof          ? Biff::V3
                : id == Biff4Bof          ? Biff::V4
                : version >= Biff8Version ? Biff::V8
                                          : Biff::V5;
        }
        return type;
    }

    // The substream type of the first worksheet after the globals, or 0 when
    // the workbook has none.
    quint16 firstWorksheet()
    {
        if (m_version >= Biff::V5) {
            if (!m_sheetOffset)
                return 0;
            m_records.seek(*m_sheetOffset);
            const quint16 type = nextBof();
            if (type != WorksheetSubstream)
                corrupt();
            return type;
        }
        // An Excel 4.0 workbook: its sheets follow the globals, each with its
        // own formats.
        for (;;) {
            const quint16 type = nextBof();
            if (type == WorksheetSubstream) {
                m_formatCodes.clear();
                m_formatCount = 0;
                m_xfFormats.clear();
                return type;
            }
            skipSubstream();
        }
    }

    // One number format per XF, parsed once per format. Excel 5.0 and later
    // store only the formats that are not built in; older versions store
    // every format they use.
    void collectXfFormats()
    {
        if (m_version == Biff::V2) {
            for (int format = 0; format < Biff2FormatCount; ++format)
                m_xfFormats.append(format);
        }
        QHash<int, TNumberFormat> formats;
        m_sheet.xfFormats.reserve(m_xfFormats.size());
        for (int id : std::as_const(m_xfFormats)) {
            auto format = formats.find(id);
            if (format == formats.end()) {
                const auto code = m_formatCodes.constFind(id);
                format = formats.insert(id,
                                        code != m_formatCodes.cend() ? TNumberFormat(*code)
                                            : m_version >= Biff::V5  ? TNumberFormat::BuiltIn(id)
                                                                     : TNumberFormat());
            }
            m_sheet.xfFormats.append(*format);
        }
    }

    void skipSubstream()
    {
        int depth = 0;
        for (;;) {
            if (!m_records.next())
                corrupt();
            if (isBof(m_records.id()))
                ++depth;
            else if (m_records.id() == Eof && depth-- == 0)
                return;
        }
    }

    // The records up to the substream's EOF; substreams inside it (a chart
    // on a worksheet) are skipped. A stream that ends before is damaged.
    void readSubstream()
    {
        for (;;) {
            if (!m_records.next())
                corrupt();
            const quint16 id = m_records.id();
            if (id == Eof)
                return;
            if (isBof(id))
                skipSubstream();
            else
                readRecord(id);
        }
    }

    void readRecord(quint16 id)
    {
        switch (id) {
        case FilePass:
            throw Exception(PasswordWorkbookMessage);
        case CodePage: {
            const quint16 codePage = m_records.u16();
            if (codePage != Utf16CodePage)
                m_decoder = codePageDecoder(codePage);
            return;
        }
        case DateMode:
            m_sheet.date1904 = m_records.u16() == 1;
            return;
        case Biff2Format:
        case Format:
            readFormat(id);
            return;
        case Xf:
        case Biff3Xf:
        case Biff4Xf:
            readXf(id);
            return;
        case Sst:
            if (m_version == Biff::V8)
                readSharedStrings();
            return;
        case BoundSheet:
            readBoundSheet();
            return;
        }
        readCell(m_version == Biff::V2 ? laterCellId(id) : id);
    }

    void readFormat(quint16 id)
    {
        if (id != (m_version >= Biff::V4 ? Format : Biff2Format))
            return;
        // Excel 5.0 and later number their formats; older versions count them in order.
        int formatId;
        if (m_version >= Biff::V5) {
            formatId = m_records.u16();
        } else {
            if (m_version == Biff::V4)
                m_records.skip(2);
            formatId = m_formatCount++;
        }
        QString code;
        // Some writers count a format's length one too long; its cells then
        // show in the General format rather than the file being refused.
        try {
            if (m_version == Biff::V8)
                m_records.appendBiff8Text(code, 2);
            else
                code = byteText(1);
        } catch (const Exception&) {
            return;
        }
        m_formatCodes.insert(formatId, code);
    }

    void readXf(quint16 id)
    {
        if (id == Xf && m_version >= Biff::V5) {
            m_records.skip(2); // font
            m_xfFormats.append(m_records.u16());
        } else if ((id == Biff3Xf && m_version == Biff::V3) || (id == Biff4Xf && m_version == Biff::V4)) {
            m_records.skip(1);
            m_xfFormats.append(m_records.u8());
        }
    }

    void readBoundSheet()
    {
        if (m_version < Biff::V5)
            return;
        const quint32 offset = m_records.u32();
        m_records.skip(1); // visibility
        if (m_records.u8() == WorksheetSheetType && !m_sheetOffset)
            m_sheetOffset = offset;
    }

    void readSharedStrings()
    {
        m_records.skip(4); // references from cells
        const quint32 count = m_records.u32();
        m_sheet.textEnds.reserve(std::min<qsizetype>(count, m_records.remaining()));
        for (quint32 i = 0; i < count && m_records.remaining() > 0; ++i) {
            m_records.appendBiff8Text(m_sheet.texts, 2);
            m_sheet.textEnds.append(m_sheet.texts.size());
        }
        m_sharedStringCount = m_sheet.textEnds.size();
    }

    // The byte text of Excel 5.0/95 and older, its length in lengthSize bytes.
    QString byteText(int lengthSize)
    {
        const qsizetype length = lengthSize == 1 ? m_records.u8() : m_records.u16();
        m_decoder.resetState();
        return m_decoder(m_records.bytes(length));
    }

    // A text cell's text, appended to the store.
    void readText(int lengthSize)
    {
        if (m_version == Biff::V8)
            m_records.appendBiff8Text(m_sheet.texts, lengthSize);
        else
            m_sheet.texts += byteText(lengthSize);
        m_sheet.textEnds.append(m_sheet.texts.size());
    }

    CellPlace place()
    {
        const quint16 row = m_records.u16();
        const quint16 column = m_records.u16();
        if (column >= MaxColumns)
            corrupt();
        if (m_version == Biff::V2) {
            // Three attribute bytes: the XF, the number format and font, the alignment.
            m_records.skip(1);
            const quint16 format = m_records.u8() & Biff2FormatMask;
            m_records.skip(1);
            return {row, column, format};
        }
        return {row, column, m_records.u16()};
    }

    Cell& add(const CellPlace& place, CellKind kind)
    {
        m_pendingString.reset();
        Cell cell{};
        cell.row = place.row;
        cell.column = place.column;
        cell.xf = place.xf;
        cell.kind = kind;
        m_sheet.cells.append(cell);
        return m_sheet.cells.last();
    }

    void addNumber(const CellPlace& place, double value) { add(place, CellKind::Number).number = value; }

    void addText(const CellPlace& place, int lengthSize)
    {
        readText(lengthSize);
        add(place, CellKind::Text).text = quint32(m_sheet.textEnds.size() - 1);
    }

    void addBoolErr(const CellPlace& place, quint8 value, bool isError)
    {
        add(place, isError ? CellKind::Error : CellKind::Boolean).code = value;
    }

    void readCell(quint16 id)
    {
        const int textLengthSize = m_version == Biff::V2 ? 1 : 2;
        switch (id) {
        case Biff2Integer: {
            const CellPlace at = place();
            addNumber(at, m_records.u16());
            return;
        }
        case Number: {
            const CellPlace at = place();
            addNumber(at, m_records.f64());
            return;
        }
        case Rk: {
            const CellPlace at = place();
            addNumber(at, rkValue(m_records.u32()));
            return;
        }
        case MulRk:
            readMulRk();
            return;
        case Label:
        case RString: {
            const CellPlace at = place();
            addText(at, textLengthSize);
            return;
        }
        case LabelSst: {
            const CellPlace at = place();
            const quint32 index = m_records.u32();
            if (m_version != Biff::V8 || index >= m_sharedStringCount)
                corrupt();
            add(at, CellKind::Text).text = index;
            return;
        }
        case BoolErr: {
            const CellPlace at = place();
            const quint8 value = m_records.u8();
            addBoolErr(at, value, m_records.u8());
            return;
        }
        case Formula:
        case Biff3Formula:
        case Biff4Formula:
            readFormula();
            return;
        case String:
            readFormulaString(textLengthSize);
            return;
        }
    }

    void readMulRk()
    {
        const quint16 row = m_records.u16();
        quint16 column = m_records.u16();
        constexpr qsizetype XfRkSize = 6;
        constexpr qsizetype LastColumnSize = 2;
        while (m_records.remaining() >= XfRkSize + LastColumnSize) {
            if (column >= MaxColumns)
                corrupt();
            const quint16 xf = m_records.u16();
            addNumber({row, column++, xf}, rkValue(m_records.u32()));
        }
    }

    // A formula's cached result; a text result follows in a STRING record.
    void readFormula()
    {
        const CellPlace at = place();
        const QByteArray result = m_records.bytes(sizeof(double));
        const auto byte = [&result](int i) { return quint8(result[i]); };
        if (qFromLittleEndian<quint16>(result.constData() + 6) != FormulaNotANumber) {
            addNumber(at, qFromLittleEndian<double>(result.constData()));
            return;
        }
        switch (byte(0)) {
        case StringResult:
            m_pendingString = at;
            return;
        case BooleanResult:
        case ErrorResult:
            addBoolErr(at, byte(2), byte(0) == ErrorResult);
            return;
        }
        m_pendingString.reset();
    }

    void readFormulaString(int lengthSize)
    {
        if (!m_pendingString)
            return;
        const CellPlace at = *m_pendingString;
        addText(at, lengthSize);
    }

    TBiffRecords m_records;
    std::optional<Biff> m_version;
    QStringDecoder m_decoder = codePageDecoder(DefaultCodePage);
    QHash<int, QString> m_formatCodes;
    int m_formatCount = 0;
    QVector<int> m_xfFormats;
    std::optional<quint32> m_sheetOffset;
    quint32 m_sharedStringCount = 0;
    std::optional<CellPlace> m_pendingString;
    Sheet m_sheet;
};

TXlsReader::TXlsReader(const QString& fileName)
    : m_sheet(Parser(ReadBiffStream(fileName)).parse())
{
}

QString TXlsReader::cellText(const Cell& cell) const
{
    switch (cell.kind) {
    case CellKind::Number:
        return cell.xf < m_sheet.xfFormats.size() ? m_sheet.xfFormats[cell.xf].Format(cell.number, m_sheet.date1904)
                                                  : GeneralNumberText(cell.number);
    case CellKind::Text: {
        const qsizetype start = cell.text == 0 ? 0 : m_sheet.textEnds[cell.text - 1];
        return m_sheet.texts.mid(start, m_sheet.textEnds[cell.text] - start);
    }
    case CellKind::Boolean:
        return cell.code ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Error:
        return errorText(cell.code);
    }
    return QString();
}

bool TXlsReader::ReadRow(QStringList& cells)
{
    cells.clear();
    const QVector<Cell>& all = m_sheet.cells;
    if (m_nextCell >= all.size())
        return false;
    for (; m_nextCell < all.size() && all[m_nextCell].row == m_nextRow; ++m_nextCell) {
        const Cell& cell = all[m_nextCell];
        if (cells.size() <= cell.column)
            cells.resize(cell.column + 1);
        cells[cell.column] = cellText(cell);
    }
    ++m_nextRow;
    return true;
}
