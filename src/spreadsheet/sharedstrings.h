#pragma once

#include <QString>

#include <vector>

class TByteSource;

// The shared strings of a workbook in one buffer: a worksheet refers to them
// by number, often a million times, so each is kept once and compactly.
class TSharedStrings
{
public:
    // Reads the shared strings part: each <si> is one text, its <t> texts
    // joined (rich text has several), phonetic runs left out, escapes decoded.
    // Raises Exception with DamagedWorkbookMessage when the part is damaged.
    void Read(TByteSource& part);

    int Count() const { return int(m_ends.size()); }
    // The text of that number, 0 to Count() - 1.
    QString At(int index) const;

private:
    void append(const QString& text);

    QString m_texts;
    std::vector<quint32> m_ends;
};
