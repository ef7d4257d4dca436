#include "sharedstrings.h"

#include "common/exceptions.h"
#include "sheetreader.h"
#include "xlsxescapes.h"
#include "xmlstream.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

class TSharedStringsHandler : public TXmlHandler
{
public:
    explicit TSharedStringsHandler(std::function<void(const QString&)> append)
        : m_append(std::move(append))
    {
    }

    void StartElement(const char* name, const char**) override
    {
        if (std::strcmp(name, "si") == 0)
            m_text.clear();
        else if (std::strcmp(name, "rPh") == 0)
            ++m_phonetic;
        else if (std::strcmp(name, "t") == 0)
            m_inText = m_phonetic == 0;
    }
    void EndElement(const char* name) override
    {
        if (std::strcmp(name, "t") == 0)
            m_inText = false;
        else if (std::strcmp(name, "rPh") == 0)
            --m_phonetic;
        else if (std::strcmp(name, "si") == 0)
            m_append(DecodeXlsxEscapes(QString::fromUtf8(m_text.data(), qsizetype(m_text.size()))));
    }
    void Text(const char* text, int length) override
    {
        if (m_inText)
            m_text.append(text, std::size_t(length));
    }

private:
    std::function<void(const QString&)> m_append;
    std::string m_text;
    int m_phonetic = 0;
    bool m_inText = false;
};

} // namespace

void TSharedStrings::Read(TByteSource& part)
{
    TSharedStringsHandler handler([this](const QString& text) { append(text); });
    TXmlStream(part, handler).ParseAll();
    m_texts.squeeze();
}

void TSharedStrings::append(const QString& text)
{
    if (m_texts.size() + text.size() > std::numeric_limits<quint32>::max())
        throw Exception(DamagedWorkbookMessage);
    m_texts += text;
    m_ends.push_back(quint32(m_texts.size()));
}

QString TSharedStrings::At(int index) const
{
    const quint32 start = index == 0 ? 0 : m_ends[std::size_t(index) - 1];
    return QString(m_texts.constData() + start, qsizetype(m_ends[std::size_t(index)] - start));
}
