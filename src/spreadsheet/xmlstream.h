#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The bytes of one XML document, read a piece at a time.
class TByteSource
{
public:
    virtual ~TByteSource() = default;
    // Fills up to size bytes; 0 at the end. Raises Exception when the bytes cannot be read.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// What a document holds, as a parser meets it. Element names come without
// their namespace prefix ("x:c" is "c"); attributes as written, pairs of
// name and value ending with a null, their references resolved.
class TXmlHandler
{
public:
    virtual ~TXmlHandler() = default;
    virtual void StartElement(const char* name, const char** attributes) = 0;
    virtual void EndElement(const char* name) = 0;
    // Character data, in pieces: one text may come in several calls.
    virtual void Text(const char* text, int length);
};

// A name without its namespace prefix: "r:id" is "id".
const char* LocalName(const char* name);
// The value of the attribute of that local name, or null.
const char* AttributeValue(const char** attributes, const char* localName);

// One part of a workbook parsed as its bytes are read, never whole in memory.
// The parts are XML in UTF-8 without a document type; this parser reads just
// that, in place, at the speed of a scan for the next "<": a worksheet of a
// million cells reads several times faster than through libexpat, whose own
// parse alone took longer than the whole read may. Anything else is refused,
// a document type declaration before any of it is read, so no entity can be
// declared and no entity bomb go off. Well-formedness is checked as far as
// reading depends on it: elements nest and close, a reference is one of the
// five predefined or a character's, attributes are quoted.
class TXmlStream
{
public:
    TXmlStream(TByteSource& source, TXmlHandler& handler);

    // Parses the next piece of the document: false once it has ended.
    // Raises Exception with DamagedWorkbookMessage when the document is not
    // such XML or declares a document type.
    bool ParseMore();
    void ParseAll();

private:
    // Parses the complete markup and text from m_begin on; stops at markup cut off by the end of the buffer.
    void parseBuffered(bool last);
    // Each takes the markup from p (at its "<") to end; the position after it, or null when the markup is cut off.
    char* parseStartTag(char* p, char* end);
    char* parseEndTag(char* p, char* end);
    char* parseOther(char* p, char* end);
    void text(char* begin, char* end, bool references);

    TByteSource& m_source;
    TXmlHandler& m_handler;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    // Where a start tag's attribute stands in the buffer, before it is null-terminated.
    struct TAttributeSpan
    {
        char* name;
        char* nameEnd;
        char* value;
        char* valueEnd;
    };

    // The names of the open elements one after the other, and where each starts.
    std::string m_openNames;
    std::vector<std::size_t> m_openStarts;
    std::vector<TAttributeSpan> m_attributeSpans;
    std::vector<const char*> m_attributes;
    bool m_atStart = true;
    bool m_rootSeen = false;
    bool m_ended = false;
};
