#include "xmlstream.h"

#include "common/exceptions.h"
#include "sheetreader.h"

#include <expat.h>

#include <cstring>
#include <new>

namespace {

// Large pieces: each call into the parser has its own cost.
constexpr int PieceSize = 256 * 1024;

[[noreturn]] void damaged()
{
    throw Exception(DamagedWorkbookMessage);
}

} // namespace

void TXmlHandler::Text(const char*, int) { }

const char* LocalName(const char* name)
{
    // Called for every element: names are short, a plain loop beats a library call.
    for (const char* c = name; *c; ++c) {
        if (*c == ':')
            return c + 1;
    }
    return name;
}

const char* AttributeValue(const char** attributes, const char* localName)
{
    for (; *attributes; attributes += 2) {
        if (std::strcmp(LocalName(attributes[0]), localName) == 0)
            return attributes[1];
    }
    return nullptr;
}

TXmlStream::TXmlStream(TByteSource& source, TXmlHandler& handler)
    : m_source(source)
    , m_handler(handler)
    , m_parser(XML_ParserCreate(nullptr))
{
    if (!m_parser)
        throw std::bad_alloc();
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, startElement, endElement);
    XML_SetCharacterDataHandler(m_parser, characterData);
    XML_SetStartDoctypeDeclHandler(m_parser, startDoctype);
}

TXmlStream::~TXmlStream()
{
    XML_ParserFree(m_parser);
}

bool TXmlStream::ParseMore()
{
    if (m_ended)
        return false;
    void* buffer = XML_GetBuffer(m_parser, PieceSize);
    if (!buffer)
        throw std::bad_alloc();
    const std::size_t size = m_source.Read(static_cast<char*>(buffer), PieceSize);
    const bool last = size == 0;
    if (XML_ParseBuffer(m_parser, int(size), last) != XML_STATUS_OK)
        damaged();
    m_ended = last;
    return !m_ended;
}

void TXmlStream::ParseAll()
{
    while (ParseMore()) { }
}

void TXmlStream::startElement(void* stream, const char* name, const char** attributes)
{
    static_cast<TXmlStream*>(stream)->m_handler.StartElement(LocalName(name), attributes);
}

void TXmlStream::endElement(void* stream, const char* name)
{
    static_cast<TXmlStream*>(stream)->m_handler.EndElement(LocalName(name));
}

void TXmlStream::characterData(void* stream, const char* text, int length)
{
    static_cast<TXmlStream*>(stream)->m_handler.Text(text, length);
}

// Stopping at the declaration ends the parse before an entity can be declared;
// libexpat's own limit on entity amplification (on by default since 2.4) is a second guard.
void TXmlStream::startDoctype(void* stream, const char*, const char*, const char*, int)
{
    XML_StopParser(static_cast<TXmlStream*>(stream)->m_parser, XML_FALSE);
}
