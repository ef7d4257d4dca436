/*
 * Reads the first worksheet of an .xlsx workbook as rows of cell texts. The constructor follows
 * the package relationships to the workbook part, reads its date system and first sheet id, loads
 * the shared strings and styles, then opens the sheet part in a stream that calls back into this
 * reader's own StartElement, EndElement and Text. ReadRow makes the stream parse more until a
 * finished row is queued in m_parsedRows, so the row and cell fields carry state from one callback
 * to the next. Each cell's raw value becomes text in cellText, through the shared strings, the
 * cell's number format and the 1904 flag.
 */
#include "xlsxreader.h"

#include "common/exceptions.h"
#include "xlsxescapes.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr int LastColumn = 16383; // XFD, the widest sheet a workbook holds
constexpr int LastRow = 1048576;
constexpr int Letters = 'Z' - 'A' + 1;
constexpr int SecondsPerDay = 24 * 60 * 60;
const QString TrueText = QStringLiteral("TRUE");
const QString FalseText = QStringLiteral("FALSE");

// Every malformed part or value ends the read through this one exception; being noreturn, callers
// need no return after it.
[[noreturn]] void damaged()
{
    throw Exception(DamagedWorkbookMessage);
}

bool isNamed(const char* name, const char* wanted)
{
    return std::strcmp(name, wanted) == 0;
}

// Whether an attribute name is the one letter given.
bool isLetter(const char* name, char letter)
{
    return name[0] == letter && name[1] == '\0';
}

// Column A is 0, Z 25, AA 26: the letters of a cell reference such as "AB12".
int columnOfReference(const char* reference)
{
    int column = 0;
    // Base 26 without a zero digit: each letter adds 1 to 26, so "AB" counts 1 * 26 + 2 = 28 and
    // returns 27. The loop stops once the count passes LastColumn + 1, so a long run of letters
    // cannot overflow int, and the test below rejects it; a reference without letters counts 0 and
    // is rejected too.
    for (; column <= LastColumn + 1; ++reference) {
        const char c = *reference;
        if (c >= 'A' && c <= 'Z')
            column = column * Letters + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * Letters + (c - 'a' + 1);
        else
            break;
    }
    if (column == 0 || column > LastColumn + 1)
        damaged();
    return column - 1;
}

// Answers -1 for empty text, non-digits, an int overflow or anything left after the number; a
// written negative also comes back negative, and each caller rejects negatives or treats them as
// out of range.
int numberOf(const char* text, std::size_t length)
{
    int number = 0;
    const std::from_chars_result result = std::from_chars(text, text + length, number);
    if (result.ec != std::errc() || result.ptr != text + length)
        return -1;
    return number;
}

int numberOf(const char* text)
{
    return numberOf(text, std::strlen(text));
}

// Reads the first sheet's relationship id and the date system.
class TWorkbookHandler : public TXmlHandler
{
public:
    void StartElement(const char* name, const char** attributes) override
    {
        // Only "1" or "true" selects the 1904 system; any other value, or no attribute, keeps
        // 1900. Only the first sheet element with an id is kept.
        if (isNamed(name, "workbookPr")) {
            const char* date1904 = AttributeValue(attributes, "date1904");
            this->date1904 = date1904 && (isNamed(date1904, "1") || isNamed(date1904, "true"));
        } else if (isNamed(name, "sheet") && firstSheetId.isEmpty()) {
            firstSheetId = QString::fromUtf8(AttributeValue(attributes, "id"));
        }
    }
    void EndElement(const char*) override { }

    bool date1904 = false;
    QString firstSheetId;
};

} // namespace

TXlsxReader::TXlsxReader(const QString& fileName)
    : m_package(fileName)
{
    // Order matters: the shared strings and styles must be loaded before the sheet stream exists,
    // since cells become text as they are parsed. A part whose OpenPart gives null is just
    // skipped; a missing sheet is damaged.
    const QString workbookPath = TargetOfType(m_package.Relationships(QString()), QStringLiteral("officeDocument"));
    const QString sheetId = readWorkbook(workbookPath);
    const QVector<TRelationship> parts = m_package.Relationships(workbookPath);
    if (const auto sharedStrings = m_package.OpenPart(TargetOfType(parts, QStringLiteral("sharedStrings"))))
        m_sharedStrings.Read(*sharedStrings);
    if (const auto styles = m_package.OpenPart(TargetOfType(parts, QStringLiteral("styles"))))
        m_styles.Read(*styles);
    const auto sheet = std::find_if(parts.cbegin(), parts.cend(),
                                    [&sheetId](const TRelationship& part) { return part.id == sheetId; });
    if (sheet == parts.cend())
        damaged();
    m_sheetPart = m_package.OpenPart(sheet->target);
    if (!m_sheetPart)
        damaged();
    // The stream calls back through the private TXmlHandler base; m_sheet reads from m_sheetPart,
    // which is declared before it and so outlives it.
    TXmlHandler& sheetHandler = *this;
    m_sheet = std::make_unique<TXmlStream>(*m_sheetPart, sheetHandler);
}

TXlsxReader::~TXlsxReader() = default;

QString TXlsxReader::readWorkbook(const QString& workbookPath)
{
    const std::unique_ptr<TZipEntry> workbook = m_package.OpenPart(workbookPath);
    if (!workbook)
        damaged();
    TWorkbookHandler handler;
    TXmlStream(*workbook, handler).ParseAll();
    if (handler.firstSheetId.isEmpty())
        damaged();
    m_date1904 = handler.date1904;
    return handler.firstSheetId;
}

// False only once the stream has nothing more and no row is queued. A row after a gap is first
// handed out as empty rows: with rows 1 and 4 in the file, row 4 is queued with emptyRowsBefore 2,
// so three calls give empty, empty, then its cells.
bool TXlsxReader::ReadRow(QStringList& cells)
{
    while (m_parsedRows.empty()) {
        if (!m_sheet->ParseMore() && m_parsedRows.empty())
            return false;
    }
    TParsedRow& next = m_parsedRows.front();
    if (next.emptyRowsBefore > 0) {
        --next.emptyRowsBefore;
        cells.clear();
        return true;
    }
    cells = std::move(next.cells);
    m_parsedRows.pop_front();
    return true;
}

void TXlsxReader::StartElement(const char* name, const char** attributes)
{
    switch (name[0]) {
    case 'c':
        if (name[1] == '\0')
            startCell(attributes);
        break;
    case 'v':
        m_inValue = name[1] == '\0';
        break;
    case 'i':
        // Not <i/>, the italics of a run.
        if (isNamed(name, "is"))
            m_inInlineString = true;
        break;
    // A t counts only inside is and outside any rPh, whose phonetic reading would otherwise join
    // the cell's text.
    case 't':
        // An inline string's texts: one, or one per run of rich text.
        m_inValue = m_inInlineString && m_phonetic == 0 && name[1] == '\0';
        break;
    case 'r':
        if (isNamed(name, "row"))
            startRow(attributes);
        else if (isNamed(name, "rPh"))
            ++m_phonetic;
        break;
    }
}

void TXlsxReader::EndElement(const char* name)
{
    switch (name[0]) {
    case 'c':
        if (name[1] == '\0')
            endCell();
        break;
    case 'v':
    case 't':
        m_inValue = false;
        break;
    case 'i':
        if (isNamed(name, "is"))
            m_inInlineString = false;
        break;
    case 'r':
        if (isNamed(name, "row")) {
            // The gap is the count of row numbers skipped since the last row; this row's width
            // becomes the capacity reserved for the next.
            const int emptyRows = m_rowNumber - m_lastRowNumber - 1;
            m_lastRowWidth = m_cells.size();
            m_parsedRows.push_back({emptyRows, std::move(m_cells)});
            m_lastRowNumber = m_rowNumber;
        } else if (isNamed(name, "rPh")) {
            --m_phonetic;
        }
        break;
    }
}

void TXlsxReader::Text(const char* text, int length)
{
    // Pieces are appended, so a value split over several calls, or the texts of several runs, are
    // whole in m_value when the cell ends.
    if (m_inValue)
        m_value.append(text, std::size_t(length));
}

// Rows come in order; a row without its number follows the one before.
void TXlsxReader::startRow(const char** attributes)
{
    const char* reference = AttributeValue(attributes, "r");
    // An unreadable r gives -1 and is damaged. A number not past the last row is pushed to the
    // next, so the gap is never negative: r="3" after row 5 becomes row 6.
    const int number = reference ? numberOf(reference) : m_lastRowNumber + 1;
    if (number < 1 || number > LastRow)
        damaged();
    m_rowNumber = std::max(number, m_lastRowNumber + 1);
    // Rows are mostly as wide as the one before.
    m_cells = QStringList();
    m_cells.reserve(m_lastRowWidth);
    // A first cell without r is incremented to column 0.
    m_column = -1;
}

void TXlsxReader::startCell(const char** attributes)
{
    // A cell without r takes the column after the previous one; an r may jump back, and endCell
    // then overwrites that slot. An absent or unknown t keeps Number; an unreadable s becomes -1,
    // which NumberFormat answers with General.
    ++m_column;
    m_type = TCellType::Number;
    m_style = 0;
    m_value.clear();
    for (; *attributes; attributes += 2) {
        const char* name = attributes[0];
        const char* value = attributes[1];
        if (isLetter(name, 'r')) {
            m_column = columnOfReference(value);
        } else if (isLetter(name, 's')) {
            m_style = numberOf(value);
        } else if (isLetter(name, 't')) {
            if (isNamed(value, "s"))
                m_type = TCellType::Shared;
            else if (isNamed(value, "inlineStr") || isNamed(value, "str"))
                m_type = TCellType::Text;
            else if (isNamed(value, "b"))
                m_type = TCellType::Boolean;
            else if (isNamed(value, "e"))
                m_type = TCellType::Error;
            else if (isNamed(value, "d"))
                m_type = TCellType::Date;
        }
    }
}

void TXlsxReader::endCell()
{
    // An empty value, even of a shared string (<c t="s"/>), is an empty cell.
    if (m_value.empty())
        return;
    QString text = cellText();
    if (text.isEmpty())
        return;
    if (m_column < m_cells.size()) {
        m_cells[m_column] = std::move(text);
        return;
    }
    // A cell past the end pads the gap with empty texts: at column 3 in a row of one cell, two
    // empties are added, then the text lands at index 3.
    while (m_cells.size() < m_column)
        m_cells.append(QString());
    m_cells.append(std::move(text));
}

QString TXlsxReader::cellText() const
{
    switch (m_type) {
    case TCellType::Shared: {
        // A non-number or out-of-range index is damaged.
        const int index = numberOf(m_value.data(), m_value.size());
        if (index < 0 || index >= m_sharedStrings.Count())
            damaged();
        return m_sharedStrings.At(index);
    }
    case TCellType::Text: {
        const QString text = QString::fromUtf8(m_value.data(), qsizetype(m_value.size()));
        // The escape decoder runs only when "_x" appears at all.
        return m_value.find("_x") == std::string::npos ? text : DecodeXlsxEscapes(text);
    }
    case TCellType::Boolean:
        if (m_value == "1" || m_value == "true")
            return TrueText;
        if (m_value == "0" || m_value == "false")
            return FalseText;
        // A boolean other than 1, 0, true or false, an error value and a number that does not
        // parse whole are all shown as written.
        break;
    case TCellType::Date:
        return dateCellText();
    case TCellType::Error:
        break;
    case TCellType::Number: {
        double number = 0;
        const char* end = m_value.data() + m_value.size();
        // The whole value must parse, so "12abc" falls through to its raw text.
        const std::from_chars_result result = std::from_chars(m_value.data(), end, number);
        if (result.ec == std::errc() && result.ptr == end)
            return m_styles.NumberFormat(m_style).Format(number, m_date1904);
        break;
    }
    }
    return QString::fromUtf8(m_value.data(), qsizetype(m_value.size()));
}

// A date cell holds an ISO 8601 date, date and time, or time. It shows as
// its cell format shows the date's serial number; under a format that is no
// date (General), as the date it is.
QString TXlsxReader::dateCellText() const
{
    const QString value = QString::fromUtf8(m_value.data(), qsizetype(m_value.size()));
    // "2024-01-31", "2024-01-31T08:30:00" or, for a time alone, "08:30:00".
    // The zone of a moment, if a writer gave one, is left out: spreadsheet dates have none.
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d\\d:?\\d\\d)$"));
    const bool hasTime = value.contains(QLatin1Char(':'));
    // Without a T, timeStart is 0: "08:30:00" gives an empty date text and the whole value as
    // time, while "2024-01-31T08:30:00" splits at index 10 into "2024-01-31" and "08:30:00".
    const qsizetype timeStart = value.indexOf(QLatin1Char('T')) + 1;
    const QString dateText = !hasTime ? value : value.left(std::max<qsizetype>(timeStart - 1, 0));
    const QString timeText = hasTime ? value.mid(timeStart).remove(zone) : QString();
    const QDate epoch = m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // A time alone sits on the epoch, serial day 0.
    const QDate date = dateText.isEmpty() ? epoch : QDate::fromString(dateText, Qt::ISODate);
    const QTime time = timeText.isEmpty() ? QTime(0, 0) : QTime::fromString(timeText, Qt::ISODateWithMs);
    // A value that is no valid date or time is shown as written.
    if (!date.isValid() || !time.isValid())
        return value;
    const TNumberFormat& format = m_styles.NumberFormat(m_style);
    if (format.IsDateTime()) {
        // 1900-01-01 is 2 days after the 1899-12-30 epoch but serial 1, hence the step below for
        // dates before March 1900. A time alone of 12:00:00 becomes 0 + 0.5.
        qint64 days = epoch.daysTo(date);
        // The 1900 date system counts a 29 February 1900 that never was.
        if (!m_date1904 && date > epoch && date < QDate(1900, 3, 1))
            --days;
        return format.Format(double(days) + time.msecsSinceStartOfDay() / 1000.0 / SecondsPerDay, m_date1904);
    }
    // Under a format that is no date, milliseconds are dropped and midnight shows the date alone.
    const QString timeShown = time.toString(QStringLiteral("HH:mm:ss"));
    if (dateText.isEmpty())
        return timeShown;
    const QString dateShown = date.toString(QStringLiteral("yyyy-MM-dd"));
    return time == QTime(0, 0) ? dateShown : dateShown + QLatin1Char(' ') + timeShown;
}
