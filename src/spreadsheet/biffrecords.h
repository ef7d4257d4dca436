#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

// The records of a BIFF stream, one at a time, each read together with the
// CONTINUE records that carry the rest of its data. Every read is checked
// against the record's length: a record that runs past its data or past the
// stream raises Exception with CorruptWorkbookMessage, so a broken or hostile
// file is refused and never read out of bounds.
class TBiffRecords
{
public:
    explicit TBiffRecords(const QByteArray& stream);

    // Makes the record at the stream offset the next one.
    void seek(qsizetype offset);
    // Moves to the next record; false at the end of the stream.
    bool next();

    quint16 id() const { return m_id; }
    // Data bytes of the current record not read yet, over all its parts.
    qsizetype remaining() const;

    quint8 u8();
    quint16 u16();
    quint32 u32();
    double f64();
    void skip(qsizetype count);
    QByteArray bytes(qsizetype count);

    // A BIFF8 text: its character count (lengthSize bytes), an option byte,
    // the counts of its rich-text runs and phonetic data when the options say
    // so, the characters one byte (Latin-1) or two bytes (UTF-16) each, then
    // the runs and the phonetic data, which are skipped. The characters are
    // appended to out. Where they go on in a CONTINUE record, that record
    // starts with a new option byte: its part may be stored the other way.
    void appendBiff8Text(QString& out, int lengthSize);

private:
    struct Part
    {
        qsizetype offset;
        qsizetype size;
        qsizetype before; // data bytes of the record in the parts before
    };

    [[noreturn]] static void corrupt();
    // Makes sure the current part has a byte left, moving on to the next part.
    void needByte();
    const uchar* take(qsizetype count);
    template <typename T>
    T little();
    void appendChars(QString& out, qsizetype count, bool twoBytes);

    QByteArray m_stream;
    qsizetype m_nextOffset = 0;
    quint16 m_id = 0;
    QVarLengthArray<Part, 4> m_parts;
    qsizetype m_size = 0;
    int m_part = 0;
    qsizetype m_inPart = 0;
};
