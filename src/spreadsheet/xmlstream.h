#pragma once

#include <cstddef>

typedef struct XML_ParserStruct* XML_Parser;

// The bytes of one XML document, read a piece at a time.
class TByteSource
{
public:
    virtual ~TByteSource() = default;
    // Fills up to size bytes; 0 at the end. Raises Exception when the bytes cannot be read.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// What a document holds, as a parser meets it. Element and attribute names
// come without their namespace prefix ("x:c" is "c"); attributes are pairs
// of name and value ending with a null.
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

// One document parsed with libexpat as its bytes are read, never whole in
// memory. A document type declaration is refused before anything of it is
// read: the parts of a workbook have none, so no entity can be declared and
// no entity bomb can go off.
class TXmlStream
{
public:
    TXmlStream(TByteSource& source, TXmlHandler& handler);
    ~TXmlStream();
    TXmlStream(const TXmlStream&) = delete;
    TXmlStream& operator=(const TXmlStream&) = delete;

    // Parses the next piece of the document: false once it has ended.
    // Raises Exception with DamagedWorkbookMessage when the document is not
    // well-formed XML or declares a document type.
    bool ParseMore();
    void ParseAll();

private:
    static void startElement(void* stream, const char* name, const char** attributes);
    static void endElement(void* stream, const char* name);
    static void characterData(void* stream, const char* text, int length);
    static void startDoctype(void* stream, const char*, const char*, const char*, int);

    TByteSource& m_source;
    TXmlHandler& m_handler;
    XML_Parser m_parser;
    bool m_ended = false;
};
