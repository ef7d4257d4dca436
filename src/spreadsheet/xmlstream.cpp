#include "xmlstream.h"

#include "common/exceptions.h"
#include "sheetreader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// Large pieces: each pass over the buffer has its own cost.
constexpr std::size_t PieceSize = 256 * 1024;
// Markup longer than this (one tag, one comment) is no part of a workbook.
constexpr std::size_t MaxMarkupSize = 16 * 1024 * 1024;
// The longest reference: "&#x10FFFF;".
constexpr std::ptrdiff_t MaxReferenceLength = 10;
constexpr unsigned LastCodePoint = 0x10FFFF;
const std::string_view Utf8Bom("\xEF\xBB\xBF");

[[noreturn]] void damaged()
{
    throw Exception(DamagedWorkbookMessage);
}

// What a character may end or need within markup, looked up in one step:
// tags are scanned a character at a time, and this is most of a sheet's parse.
enum TCharacterClass : unsigned char {
    Space = 1,
    EndsName = 2,          // an element's: white space, "/" or ">"
    EndsAttributeName = 4, // white space, "=", "/" or ">"
    NeedsNormalizing = 8,  // in an attribute's value: a reference, a line end, a tab or "<"
};

constexpr std::array<unsigned char, 256> characterClasses()
{
    std::array<unsigned char, 256> classes{};
    for (const char c : {' ', '\n', '\t', '\r'})
        classes[static_cast<unsigned char>(c)] |= Space | EndsName | EndsAttributeName;
    for (const char c : {'/', '>'})
        classes[static_cast<unsigned char>(c)] |= EndsName | EndsAttributeName;
    classes['='] |= EndsAttributeName;
    for (const char c : {'&', '<', '\r', '\n', '\t'})
        classes[static_cast<unsigned char>(c)] |= NeedsNormalizing;
    return classes;
}

constexpr std::array<unsigned char, 256> CharacterClasses = characterClasses();

bool is(char c, TCharacterClass characterClass)
{
    return (CharacterClasses[static_cast<unsigned char>(c)] & characterClass) != 0;
}

bool isSpace(char c)
{
    return is(c, Space);
}

bool startsWith(const char* p, const char* end, std::string_view prefix)
{
    return std::size_t(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

const char* find(const char* p, const char* end, std::string_view wanted)
{
    return static_cast<const char*>(memmem(p, std::size_t(end - p), wanted.data(), wanted.size()));
}

// The characters XML allows.
bool isXmlCharacter(unsigned code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= LastCodePoint);
}

char* putUtf8(char* out, unsigned code)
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

// Writes the character of the reference at p (its "&") at out; the position after its ";".
// A reference is never shorter than its character in UTF-8, so the text shrinks in place.
const char* resolveReference(const char* p, const char* end, char*& out)
{
    const auto semicolon =
        static_cast<const char*>(std::memchr(p, ';', std::size_t(std::min(end - p, MaxReferenceLength))));
    if (!semicolon)
        damaged();
    const std::string_view name(p + 1, std::size_t(semicolon - p - 1));
    if (name == "lt")
        *out++ = '<';
    else if (name == "gt")
        *out++ = '>';
    else if (name == "amp")
        *out++ = '&';
    else if (name == "quot")
        *out++ = '"';
    else if (name == "apos")
        *out++ = '\'';
    else if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const char* digits = name.data() + (hex ? 2 : 1);
        unsigned code = 0;
        const std::from_chars_result result = std::from_chars(digits, semicolon, code, hex ? 16 : 10);
        if (digits == semicolon || result.ec != std::errc() || result.ptr != semicolon || !isXmlCharacter(code))
            damaged();
        out = putUtf8(out, code);
    } else {
        damaged();
    }
    return semicolon + 1;
}

// Resolves references and line ends (CR LF and a lone CR become LF) in place;
// in an attribute's value, white space becomes a space and "<" is not allowed.
// The text's new end.
char* normalized(char* begin, char* end, bool references, bool attribute)
{
    char* out = begin;
    for (const char* p = begin; p < end;) {
        char c = *p;
        if (c == '&' && references) {
            p = resolveReference(p, end, out);
            continue;
        }
        if (c == '\r') {
            c = '\n';
            if (p + 1 < end && p[1] == '\n')
                ++p;
        }
        if (attribute) {
            if (c == '<')
                damaged();
            if (c == '\n' || c == '\t')
                c = ' ';
        }
        *out++ = c;
        ++p;
    }
    return out;
}

// Whether the XML declaration from p to end names an encoding other than UTF-8.
bool namesOtherEncoding(const char* p, const char* end)
{
    const char* encoding = find(p, end, "encoding");
    if (!encoding)
        return false;
    const char* quote = std::find_if(encoding, end, [](char c) { return c == '"' || c == '\''; });
    const char* closing = quote == end ? end : std::find(quote + 1, end, *quote);
    if (closing == end)
        return true;
    const std::string_view name(quote + 1, std::size_t(closing - quote - 1));
    return name.size() != 5 || strncasecmp(name.data(), "UTF-8", 5) != 0;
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
{
}

bool TXmlStream::ParseMore()
{
    if (m_ended)
        return false;
    // The markup cut off at the end of the last piece moves to the front, the next piece after it.
    const std::size_t rest = m_end - m_begin;
    if (rest > MaxMarkupSize)
        damaged();
    if (m_begin > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, rest);
    m_begin = 0;
    m_end = rest;
    if (m_buffer.size() < m_end + PieceSize)
        m_buffer.resize(m_end + PieceSize);
    const std::size_t size = m_source.Read(m_buffer.data() + m_end, PieceSize);
    m_end += size;
    const bool last = size == 0;
    parseBuffered(last);
    if (last) {
        if (m_begin != m_end || !m_openStarts.empty() || !m_rootSeen)
            damaged();
        m_ended = true;
    }
    return !m_ended;
}

void TXmlStream::ParseAll()
{
    while (ParseMore()) { }
}

void TXmlStream::parseBuffered(bool last)
{
    char* p = m_buffer.data() + m_begin;
    char* const end = m_buffer.data() + m_end;
    if (m_atStart) {
        if (end - p < std::ptrdiff_t(Utf8Bom.size()) && !last)
            return;
        m_atStart = false;
        if (startsWith(p, end, Utf8Bom))
            p += Utf8Bom.size();
        else if (startsWith(p, end, "\xFF\xFE") || startsWith(p, end, "\xFE\xFF"))
            damaged(); // UTF-16, which no writer of workbooks uses
    }
    while (p < end) {
        if (*p != '<') {
            auto lessThan = static_cast<char*>(std::memchr(p, '<', std::size_t(end - p)));
            if (lessThan) {
                text(p, lessThan, true);
                p = lessThan;
                continue;
            }
            // The text goes on in the next piece: a reference or a CR LF cut here waits for it.
            char* cut = end;
            if (!last) {
                char* from = std::max(p, end - MaxReferenceLength);
                auto ampersand = static_cast<char*>(memrchr(from, '&', std::size_t(end - from)));
                if (ampersand && !std::memchr(ampersand, ';', std::size_t(end - ampersand)))
                    cut = ampersand;
                if (cut > p && cut[-1] == '\r')
                    --cut;
            }
            text(p, cut, true);
            p = cut;
            break;
        }
        if (end - p < 2)
            break;
        char* next = p[1] == '/'         ? parseEndTag(p, end)
            : p[1] == '?' || p[1] == '!' ? parseOther(p, end)
                                         : parseStartTag(p, end);
        if (!next)
            break;
        p = next;
    }
    m_begin = std::size_t(p - m_buffer.data());
}

char* TXmlStream::parseStartTag(char* p, char* end)
{
    // One pass finds the name and the attributes; nothing is changed in place
    // before the whole tag is in the buffer, since a tag cut off by the end
    // of a piece is parsed again with the next.
    char* const name = p + 1;
    const char* localName = name;
    char* q = name;
    for (; q < end && !is(*q, EndsName); ++q) {
        if (*q == ':')
            localName = q + 1;
    }
    char* const nameEnd = q;
    if (q == end)
        return nullptr;
    if (nameEnd == name)
        damaged();
    m_attributeSpans.clear();
    for (;;) {
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return nullptr;
        if (*q == '/' || *q == '>')
            break;
        TAttributeSpan attribute;
        attribute.name = q;
        while (q < end && !is(*q, EndsAttributeName))
            ++q;
        attribute.nameEnd = q;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return nullptr;
        if (*q != '=' || attribute.nameEnd == attribute.name)
            damaged();
        ++q;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return nullptr;
        if (*q != '"' && *q != '\'')
            damaged();
        attribute.value = q + 1;
        attribute.valueEnd = static_cast<char*>(std::memchr(attribute.value, *q, std::size_t(end - attribute.value)));
        if (!attribute.valueEnd)
            return nullptr;
        q = attribute.valueEnd + 1;
        if (q == end)
            return nullptr;
        if (!is(*q, EndsName))
            damaged();
        m_attributeSpans.push_back(attribute);
    }
    const bool empty = *q == '/';
    if (empty && ++q == end)
        return nullptr;
    if (*q != '>')
        damaged();
    char* const close = q;

    if (m_openStarts.empty() && m_rootSeen)
        damaged(); // a second root
    m_rootSeen = true;
    m_attributes.clear();
    for (const TAttributeSpan& attribute : m_attributeSpans) {
        *attribute.nameEnd = '\0';
        char* valueEnd = attribute.valueEnd;
        if (std::any_of(attribute.value, valueEnd, [](char c) { return is(c, NeedsNormalizing); }))
            valueEnd = normalized(attribute.value, valueEnd, true, true);
        *valueEnd = '\0';
        m_attributes.push_back(attribute.name);
        m_attributes.push_back(attribute.value);
    }
    m_attributes.push_back(nullptr);
    if (!empty) {
        m_openStarts.push_back(m_openNames.size());
        m_openNames.append(name, std::size_t(nameEnd - name));
    }
    *nameEnd = '\0';
    m_handler.StartElement(localName, m_attributes.data());
    if (empty)
        m_handler.EndElement(localName);
    return close + 1;
}

char* TXmlStream::parseEndTag(char* p, char* end)
{
    auto close = static_cast<char*>(std::memchr(p, '>', std::size_t(end - p)));
    if (!close)
        return nullptr;
    char* const name = p + 2;
    const char* localName = name;
    char* nameEnd = name;
    for (; nameEnd < close && !isSpace(*nameEnd); ++nameEnd) {
        if (*nameEnd == ':')
            localName = nameEnd + 1;
    }
    if (std::any_of(nameEnd, close, [](char c) { return !isSpace(c); }))
        damaged();
    if (m_openStarts.empty()
        || std::string_view(m_openNames).substr(m_openStarts.back())
            != std::string_view(name, std::size_t(nameEnd - name)))
        damaged(); // elements that do not nest
    m_openNames.resize(m_openStarts.back());
    m_openStarts.pop_back();
    *nameEnd = '\0';
    m_handler.EndElement(localName);
    return close + 1;
}

// Processing instructions and comments are passed over, a CDATA section is
// text; anything else that starts with "<!" is refused, a document type first.
char* TXmlStream::parseOther(char* p, char* end)
{
    if (p[1] == '?') {
        const char* close = find(p + 2, end, "?>");
        if (!close)
            return nullptr;
        if (startsWith(p, close, "<?xml ") && namesOtherEncoding(p, close))
            damaged();
        return const_cast<char*>(close) + 2;
    }
    const std::string_view comment("<!--");
    const std::string_view cdata("<![CDATA[");
    if (std::size_t(end - p) < comment.size())
        return nullptr;
    if (startsWith(p, end, comment)) {
        const char* close = find(p + comment.size(), end, "-->");
        return close ? const_cast<char*>(close) + 3 : nullptr;
    }
    if (std::size_t(end - p) < cdata.size())
        return nullptr;
    if (!startsWith(p, end, cdata) || m_openStarts.empty())
        damaged();
    char* close = const_cast<char*>(find(p + cdata.size(), end, "]]>"));
    if (!close)
        return nullptr;
    text(p + cdata.size(), close, false);
    return close + 3;
}

void TXmlStream::text(char* begin, char* end, bool references)
{
    if (begin == end)
        return;
    // Outside the root element only white space may stand.
    if (m_openStarts.empty()) {
        if (!std::all_of(begin, end, isSpace))
            damaged();
        return;
    }
    const std::size_t size = std::size_t(end - begin);
    const bool plain = !std::memchr(begin, '\r', size) && (!references || !std::memchr(begin, '&', size));
    if (!plain)
        end = normalized(begin, end, references, false);
    if (end > begin)
        m_handler.Text(begin, int(end - begin));
}
