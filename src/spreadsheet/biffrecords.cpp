/*
 * Reads a BIFF stream record by record. next gathers a record and the CONTINUE records after it
 * into parts, each with its stream offset, size and the data bytes before it. The readers walk
 * m_part and m_inPart across those parts, so a value may straddle two of them. seek only sets
 * where the next call to next starts. Every read checks its bounds and throws through corrupt.
 */
#include "biffrecords.h"

#include "biffformat.h"
#include "common/exceptions.h"
#include "sheetreader.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

using namespace BiffFormat;

constexpr quint8 TwoByteCharsFlag = 0x01;
constexpr quint8 PhoneticFlag = 0x04;
constexpr quint8 RichTextFlag = 0x08;
constexpr qsizetype RichTextRunSize = 4;

} // namespace

TBiffRecords::TBiffRecords(const QByteArray& stream)
    : m_stream(stream)
{
}

void TBiffRecords::corrupt()
{
    throw Exception(CorruptWorkbookMessage);
}

void TBiffRecords::seek(qsizetype offset)
{
    // An offset equal to the size is allowed: next then finds no header and returns false.
    if (offset < 0 || offset > m_stream.size())
        corrupt();
    m_nextOffset = offset;
}

bool TBiffRecords::next()
{
    // The header at offset; false where none fits, as in the few bytes of
    // padding some writers leave at the end.
    const auto header = [this](qsizetype offset, quint16& id, qsizetype& size) {
        if (offset + RecordHeaderSize > m_stream.size())
            return false;
        const char* at = m_stream.constData() + offset;
        id = qFromLittleEndian<quint16>(at);
        size = qFromLittleEndian<quint16>(at + 2);
        return true;
    };
    qsizetype size = 0;
    // With no header left, m_id and the parts of the current record stay as they were.
    if (!header(m_nextOffset, m_id, size))
        return false;
    m_parts.clear();
    m_size = 0;
    // The lookahead writes this scratch id, so m_id keeps the first record's id while CONTINUE
    // headers are read.
    quint16 id = m_id;
    do {
        // A part running past the stream is corrupt: a header at offset 100 with size 20 needs 124
        // bytes, more than a 110-byte stream.
        if (m_nextOffset + RecordHeaderSize + size > m_stream.size())
            corrupt();
        m_parts.append({m_nextOffset + RecordHeaderSize, size, m_size});
        m_size += size;
        m_nextOffset += RecordHeaderSize + size;
    } while (header(m_nextOffset, id, size) && id == Continue);
    m_part = 0;
    m_inPart = 0;
    return true;
}

qsizetype TBiffRecords::remaining() const
{
    // before plus m_inPart is how much has been read: parts of 10 and 5 bytes, with 3 read in the
    // second, leave 15 - 10 - 3 = 2.
    return m_parts.isEmpty() ? 0 : m_size - m_parts[m_part].before - m_inPart;
}

void TBiffRecords::needByte()
{
    // Empty parts, such as a zero-length CONTINUE, are stepped over; running out of parts, or
    // having none, is corrupt.
    while (m_part < m_parts.size() && m_inPart == m_parts[m_part].size) {
        if (m_part + 1 == m_parts.size())
            corrupt();
        ++m_part;
        m_inPart = 0;
    }
    if (m_part >= m_parts.size())
        corrupt();
}

// count bytes from the current part alone.
const uchar* TBiffRecords::take(qsizetype count)
{
    const Part& part = m_parts[m_part];
    if (count > part.size - m_inPart)
        corrupt();
    const uchar* at = reinterpret_cast<const uchar*>(m_stream.constData()) + part.offset + m_inPart;
    m_inPart += count;
    return at;
}

template <typename T>
T TBiffRecords::little()
{
    needByte();
    // When the whole value lies in one part it is read directly.
    if (m_parts[m_part].size - m_inPart >= qsizetype(sizeof(T)))
        return qFromLittleEndian<T>(take(sizeof(T)));
    // A value split over two parts, byte by byte.
    uchar bytes[sizeof(T)];
    for (uchar& byte : bytes) {
        needByte();
        byte = *take(1);
    }
    return qFromLittleEndian<T>(bytes);
}

quint8 TBiffRecords::u8()
{
    return little<quint8>();
}

quint16 TBiffRecords::u16()
{
    return little<quint16>();
}

quint32 TBiffRecords::u32()
{
    return little<quint32>();
}

double TBiffRecords::f64()
{
    const quint64 bits = little<quint64>();
    double value;
    // memcpy reinterprets the 64 bits as a double without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TBiffRecords::skip(qsizetype count)
{
    // Checking against all parts first means a skip never fails halfway; the same holds for bytes.
    if (count > remaining())
        corrupt();
    while (count > 0) {
        needByte();
        const qsizetype step = std::min(count, m_parts[m_part].size - m_inPart);
        take(step);
        count -= step;
    }
}

QByteArray TBiffRecords::bytes(qsizetype count)
{
    if (count > remaining())
        corrupt();
    QByteArray out;
    out.reserve(count);
    while (out.size() < count) {
        needByte();
        const qsizetype step = std::min(count - out.size(), m_parts[m_part].size - m_inPart);
        out.append(reinterpret_cast<const char*>(take(step)), step);
    }
    return out;
}

void TBiffRecords::appendChars(QString& out, qsizetype count, bool twoBytes)
{
    while (count > 0) {
        // Unlike needByte, moving into a CONTINUE part reads its leading option byte, which may
        // switch between one and two bytes per character.
        if (m_inPart == m_parts[m_part].size) {
            if (m_part + 1 == m_parts.size())
                corrupt();
            ++m_part;
            m_inPart = 0;
            twoBytes = u8() & TwoByteCharsFlag;
        }
        const qsizetype charSize = twoBytes ? 2 : 1;
        // With 7 bytes left and two-byte characters, step is 3; the odd byte then leaves step 0 on
        // the next round.
        const qsizetype step = std::min(count, (m_parts[m_part].size - m_inPart) / charSize);
        // Half a character before a part's end: no writer splits one.
        if (step == 0)
            corrupt();
        const uchar* chars = take(step * charSize);
        const qsizetype start = out.size();
        out.resize(start + step);
        // Each Latin-1 byte equals its UTF-16 code unit, so widening the bytes into char16_t is
        // the whole conversion.
        char16_t* to = reinterpret_cast<char16_t*>(out.data()) + start;
        if (twoBytes)
            qFromLittleEndian<quint16>(chars, step, to);
        else
            std::copy(chars, chars + step, to);
        count -= step;
    }
}

void TBiffRecords::appendBiff8Text(QString& out, int lengthSize)
{
    // lengthSize 1 reads an 8-bit count; any other value reads a 16-bit count.
    const quint16 length = lengthSize == 1 ? u8() : u16();
    const quint8 options = u8();
    const quint16 runs = options & RichTextFlag ? u16() : 0;
    const quint32 phoneticSize = options & PhoneticFlag ? u32() : 0;
    appendChars(out, length, options & TwoByteCharsFlag);
    // The runs and phonetic data come after the characters, so they are skipped only afterwards: 2
    // runs skip 8 bytes.
    skip(qsizetype(runs) * RichTextRunSize);
    skip(phoneticSize);
}
