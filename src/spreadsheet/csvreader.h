#pragma once

#include "sheetreader.h"

#include <QFile>
#include <QStringDecoder>

// A CSV file as RFC 4180 writes it: fields in double quotes may hold the
// delimiter, line breaks and doubled quotes. The encoding (UTF-8 with or
// without BOM, or GB18030) is told by the bytes, the delimiter (comma,
// semicolon or tab) by the first lines, unless a first line "sep=;" names it.
class TCsvReader : public TSheetReader
{
public:
    // Raises Exception with UnknownEncodingMessage for any other encoding.
    explicit TCsvReader(const QString& fileName);

    bool ReadRow(QStringList& cells) override;

    // "UTF-8" or "GB18030".
    QString encodingName() const { return m_encoding; }
    QChar delimiter() const { return m_delimiter; }

private:
    // The next character, or a null character at the end of the file.
    QChar take();
    QChar peek();
    bool fill();
    bool takeSeparatorLine();

    QFile m_file;
    QString m_encoding;
    QStringDecoder m_decoder;
    QChar m_delimiter;
    QString m_buffer;
    int m_position = 0;
    int m_rowNumber = 0;
};
