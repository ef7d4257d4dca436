/*
 * Builds, from a workbook's styles part, the number format of each cell format, indexed as a
 * cell's s attribute indexes them. A streamed handler collects the custom format codes by id and
 * the numFmtId of each xf in cellXfs, in order; Read turns each id into a custom or built-in
 * format, and NumberFormat answers per style.
 */
#include "xlsxstyles.h"

#include "xmlstream.h"

#include <QHash>

#include <cstring>

namespace {

// Collects the custom format codes and, per cell format, its format's id.
// The differential formats of conditional formatting have theirs elsewhere.
class TStylesHandler : public TXmlHandler
{
public:
    void StartElement(const char* name, const char** attributes) override
    {
        // numFmt and xf count only inside their lists, since xf also appears outside cellXfs. A
        // missing or unreadable numFmtId reads as 0; a repeated custom id keeps its last code.
        if (std::strcmp(name, "numFmts") == 0) {
            m_inNumberFormats = true;
        } else if (m_inNumberFormats && std::strcmp(name, "numFmt") == 0) {
            customCodes.insert(QByteArray(AttributeValue(attributes, "numFmtId")).toInt(),
                               QString::fromUtf8(AttributeValue(attributes, "formatCode")));
        } else if (std::strcmp(name, "cellXfs") == 0) {
            m_inCellFormats = true;
        } else if (m_inCellFormats && std::strcmp(name, "xf") == 0) {
            formatIds.append(QByteArray(AttributeValue(attributes, "numFmtId")).toInt());
        }
    }
    void EndElement(const char* name) override
    {
        if (std::strcmp(name, "numFmts") == 0)
            m_inNumberFormats = false;
        else if (std::strcmp(name, "cellXfs") == 0)
            m_inCellFormats = false;
    }

    QHash<int, QString> customCodes;
    QVector<int> formatIds;

private:
    bool m_inNumberFormats = false;
    bool m_inCellFormats = false;
};

} // namespace

void TXlsxStyles::Read(TByteSource& part)
{
    TStylesHandler handler;
    TXmlStream(part, handler).ParseAll();
    // Many cell formats share one number format: each is parsed once.
    QHash<int, TNumberFormat> formats;
    // The position in formatIds is the style index, so m_formats gets one entry per xf, in order.
    for (const int id : std::as_const(handler.formatIds)) {
        auto found = formats.find(id);
        if (found == formats.end()) {
            const auto custom = handler.customCodes.constFind(id);
            found = formats.insert(
                id, custom == handler.customCodes.cend() ? TNumberFormat::BuiltIn(id) : TNumberFormat(*custom));
        }
        m_formats.append(*found);
    }
}

const TNumberFormat& TXlsxStyles::NumberFormat(int style) const
{
    // Negative or past-the-end styles, such as an unreadable s or a workbook without styles, get
    // General.
    return style >= 0 && style < m_formats.size() ? m_formats.at(style) : m_general;
}
