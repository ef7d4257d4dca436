#include "xlsxreader.h"

#include "common/exceptions.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>

#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cmath>

namespace {

// A zip entry as a sequential device, so QXmlStreamReader inflates it as it reads.
class TZipEntryDevice : public QIODevice
{
public:
    explicit TZipEntryDevice(GsfInput* input)
        : m_input(input)
    {
        open(QIODevice::ReadOnly);
    }
    ~TZipEntryDevice() override { g_object_unref(m_input); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 size = qMin<qint64>(maxSize, gsf_input_remaining(m_input));
        if (size <= 0)
            return gsf_input_eof(m_input) ? -1 : 0;
        return gsf_input_read(m_input, size, reinterpret_cast<guint8*>(data)) ? size : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    GsfInput* m_input;
};

// Built-in number formats by their ids (ECMA-376 18.8.30 and the East Asian ones).
struct TFormatIds
{
    int first;
    int last;
};
constexpr TFormatIds BuiltinDateFormats[] = {{14, 22}, {27, 36}, {45, 47}, {50, 58}};
constexpr TFormatIds BuiltinTimeOnlyFormats[] = {{18, 21}, {45, 47}};
constexpr int BuiltinDateTimeFormat = 22; // m/d/yy h:mm
constexpr int SecondsPerDay = 24 * 60 * 60;
constexpr int LastColumn = 16383; // XFD, the widest sheet a workbook holds

template <size_t N>
bool isAmong(int id, const TFormatIds (&ranges)[N])
{
    return std::any_of(ranges, ranges + N,
                       [id](const TFormatIds& range) { return id >= range.first && id <= range.last; });
}

// What a custom format code shows, once quoted texts, [colours] and escaped characters are left out.
QString formatLetters(const QString& code)
{
    static const QRegularExpression literal(QStringLiteral(R"("[^"]*"|\[[^\]]*\]|\\.)"));
    return QString(code).remove(literal).toLower();
}

// Column A is 0, Z 25, AA 26: the letters of a cell reference such as "AB12".
int columnOfReference(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * ('Z' - 'A' + 1) + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

QString serialDateText(double serial, bool date1904, bool withDate, bool withTime)
{
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 seconds = std::llround(serial * SecondsPerDay);
    const QDateTime moment = QDateTime(epoch, QTime(0, 0)).addSecs(seconds);
    QStringList parts;
    if (withDate)
        parts.append(moment.date().toString(QStringLiteral("yyyy-MM-dd")));
    if (withTime)
        parts.append(moment.time().toString(QStringLiteral("HH:mm:ss")));
    return parts.join(QLatin1Char(' '));
}

[[noreturn]] void damaged()
{
    throw Exception(DamagedWorkbookMessage);
}

// Package paths in relationships are relative to xl/ unless they start at the root.
QString packagePath(const QString& target)
{
    return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
}

} // namespace

TXlsxReader::TXlsxReader(const QString& fileName)
{
    static const bool gsfReady = (gsf_init(), true);
    Q_UNUSED(gsfReady);
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(fileName).constData(), nullptr);
    if (!file)
        damaged();
    m_zip = gsf_infile_zip_new(file, nullptr);
    g_object_unref(file);
    if (!m_zip)
        damaged();
    const QString sheetPath = firstSheetPath();
    readSharedStrings();
    readStyles();
    m_sheet = openEntry(sheetPath);
    if (!m_sheet)
        damaged();
    // The sheet's names carry no prefixes: resolving namespaces would only cost time.
    m_xml.setNamespaceProcessing(false);
    m_xml.setDevice(m_sheet.get());
}

TXlsxReader::~TXlsxReader()
{
    m_xml.setDevice(nullptr);
    m_sheet.reset();
    if (m_zip)
        g_object_unref(m_zip);
}

std::unique_ptr<QIODevice> TXlsxReader::openEntry(const QString& path)
{
    GsfInput* entry = GSF_INPUT(g_object_ref(m_zip));
    for (const QString& name : path.split(QLatin1Char('/'))) {
        GsfInput* child =
            GSF_IS_INFILE(entry) ? gsf_infile_child_by_name(GSF_INFILE(entry), name.toUtf8().constData()) : nullptr;
        g_object_unref(entry);
        if (!child)
            return nullptr;
        entry = child;
    }
    return std::make_unique<TZipEntryDevice>(entry);
}

// The first <sheet> of the workbook, found through its relationship.
QString TXlsxReader::firstSheetPath()
{
    QString relationId;
    {
        const std::unique_ptr<QIODevice> workbook = openEntry(QStringLiteral("xl/workbook.xml"));
        if (!workbook)
            damaged();
        QXmlStreamReader xml(workbook.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr"))
                m_date1904 = xml.attributes().value(QLatin1String("date1904")) == QLatin1String("1")
                    || xml.attributes().value(QLatin1String("date1904")) == QLatin1String("true");
            if (xml.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    if (attribute.name() == QLatin1String("id"))
                        relationId = attribute.value().toString();
                }
                break;
            }
        }
    }
    if (relationId.isEmpty())
        damaged();
    const std::unique_ptr<QIODevice> relations = openEntry(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!relations)
        damaged();
    QXmlStreamReader xml(relations.get());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")
            && xml.attributes().value(QLatin1String("Id")) == relationId)
            return packagePath(xml.attributes().value(QLatin1String("Target")).toString());
    }
    damaged();
}

// Each <si> is one string: its <t> texts joined (rich text has several), phonetic runs left out.
void TXlsxReader::readSharedStrings()
{
    const std::unique_ptr<QIODevice> entry = openEntry(QStringLiteral("xl/sharedStrings.xml"));
    if (!entry)
        return;
    QXmlStreamReader xml(entry.get());
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("si"))
                text.clear();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("si"))
                m_sharedStrings.append(text);
            else if (xml.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    if (xml.hasError())
        damaged();
}

void TXlsxReader::readStyles()
{
    const std::unique_ptr<QIODevice> entry = openEntry(QStringLiteral("xl/styles.xml"));
    if (!entry)
        return;
    QXmlStreamReader xml(entry.get());
    QHash<int, NumberKind> customKinds;
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            const QString letters = formatLetters(attributes.value(QLatin1String("formatCode")).toString());
            const bool date = letters.contains(QLatin1Char('y')) || letters.contains(QLatin1Char('d'));
            const bool time = letters.contains(QLatin1Char('h')) || letters.contains(QLatin1Char('s'));
            if (date || time) {
                customKinds.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                   date && time ? NumberKind::DateTime
                                       : date   ? NumberKind::Date
                                                : NumberKind::Time);
            }
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellFormats = true;
        } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
            const int id = attributes.value(QLatin1String("numFmtId")).toInt();
            NumberKind kind = customKinds.value(id, NumberKind::Number);
            if (isAmong(id, BuiltinDateFormats)) {
                kind = isAmong(id, BuiltinTimeOnlyFormats) ? NumberKind::Time
                    : id == BuiltinDateTimeFormat          ? NumberKind::DateTime
                                                           : NumberKind::Date;
            }
            m_styleKinds.append(kind);
        }
    }
    if (xml.hasError())
        damaged();
}

bool TXlsxReader::ReadRow(QStringList& cells)
{
    cells.clear();
    while (!m_xml.atEnd()) {
        if (m_xml.readNext() != QXmlStreamReader::StartElement || m_xml.name() != QLatin1String("row"))
            continue;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("c")) {
                m_xml.skipCurrentElement();
                continue;
            }
            // Taken once per cell: attributes() copies them.
            const QXmlStreamAttributes attributes = m_xml.attributes();
            const QStringView reference = attributes.value(QLatin1String("r"));
            const int column = reference.isEmpty() ? int(cells.size()) : columnOfReference(reference);
            const QString text = readCell(attributes);
            if (column < 0 || column > LastColumn)
                damaged();
            while (cells.size() < column)
                cells.append(QString());
            cells.append(text);
        }
        if (m_xml.hasError())
            damaged();
        return true;
    }
    if (m_xml.hasError())
        damaged();
    return false;
}

QString TXlsxReader::readCell(const QXmlStreamAttributes& attributes)
{
    const QString type = attributes.value(QLatin1String("t")).toString();
    const int style = attributes.value(QLatin1String("s")).toInt();
    QString value;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("v")) {
            value = m_xml.readElementText();
        } else if (m_xml.name() == QLatin1String("is")) {
            // An inline string: its <t> texts, as in a shared string.
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("t"))
                    value += m_xml.readElementText();
                else if (m_xml.name() == QLatin1String("r")) {
                    while (m_xml.readNextStartElement()) {
                        if (m_xml.name() == QLatin1String("t"))
                            value += m_xml.readElementText();
                        else
                            m_xml.skipCurrentElement();
                    }
                } else
                    m_xml.skipCurrentElement();
            }
        } else {
            m_xml.skipCurrentElement();
        }
    }
    return cellText(type, style, value);
}

QString TXlsxReader::cellText(const QString& type, int style, const QString& value) const
{
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= m_sharedStrings.size())
            damaged();
        return m_sharedStrings.at(index);
    }
    if (type == QLatin1String("b"))
        return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (value.isEmpty() || (!type.isEmpty() && type != QLatin1String("n")))
        return value; // inline strings, formula texts, errors
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value;
    switch (m_styleKinds.value(style, NumberKind::Number)) {
    case NumberKind::Date:
        return serialDateText(number, m_date1904, true, false);
    case NumberKind::DateTime:
        return serialDateText(number, m_date1904, true, true);
    case NumberKind::Time:
        return serialDateText(number, m_date1904, false, true);
    case NumberKind::Number:
        break;
    }
    return GeneralNumberText(number);
}
