#pragma once

#include "sheetreader.h"

#include <QSet>
#include <QVector>
#include <QXmlStreamReader>

#include <memory>

class QIODevice;
typedef struct _GsfInfile GsfInfile;

// The first worksheet of an .xlsx workbook. The shared strings and the cell
// formats are read first; the sheet itself is streamed from its zip entry.
// The zip is read with libgsf: QuaZip carries its own minizip, whose exported
// functions take the place of libxlsxwriter's and break the .xlsx export.
class TXlsxReader : public TSheetReader
{
public:
    // Raises Exception with DamagedWorkbookMessage when the workbook cannot be read.
    explicit TXlsxReader(const QString& fileName);
    ~TXlsxReader() override;
    TXlsxReader(const TXlsxReader&) = delete;
    TXlsxReader& operator=(const TXlsxReader&) = delete;

    bool ReadRow(QStringList& cells) override;

private:
    // Opens a zip entry for reading; null when the workbook has no such entry.
    std::unique_ptr<QIODevice> openEntry(const QString& path);
    QString firstSheetPath();
    void readSharedStrings();
    void readStyles();
    // Reads one <c> element, whose attributes are given, to its end.
    QString readCell(const QXmlStreamAttributes& attributes);
    QString cellText(const QString& type, int style, const QString& value) const;

    GsfInfile* m_zip = nullptr;
    std::unique_ptr<QIODevice> m_sheet;
    QXmlStreamReader m_xml;
    QStringList m_sharedStrings;
    // Per cell format (the "s" of a cell): how its numbers show.
    enum class NumberKind { Number, Date, DateTime, Time };
    QVector<NumberKind> m_styleKinds;
    bool m_date1904 = false;
};
