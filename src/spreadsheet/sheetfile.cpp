#include "sheetfile.h"

#include "common/exceptions.h"
#include "csvreader.h"
#include "xlsfile.h"
#include "xlsreader.h"
#include "xlsxreader.h"

#include <QFile>
#include <QFileInfo>

std::unique_ptr<TSheetReader> OpenSheet(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("无法打开文件%1!").arg(fileName));
    const QByteArray magic = file.read(8);
    file.close();
    // A zip is an .xlsx; an OLE2 compound file is an .xls, or an .xlsx
    // encrypted with a password; Excel 2.x to 4.0 wrote bare BIFF streams.
    if (magic.startsWith("PK\x03\x04"))
        return std::make_unique<TXlsxReader>(fileName);
    if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) || IsBiffStream(magic))
        return std::make_unique<TXlsReader>(fileName);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return std::make_unique<TCsvReader>(fileName);
    // Neither a compound file nor a BIFF stream can be no .xls but a damaged one.
    if (suffix == QLatin1String("xls"))
        throw Exception(CorruptWorkbookMessage);
    if (suffix == QLatin1String("xlsx"))
        throw Exception(DamagedWorkbookMessage);
    throw Exception(NotASpreadsheetMessage);
}
