#include "sheetreader.h"

#include <cmath>

const QString NotASpreadsheetMessage = QStringLiteral("所选文件不是Excel文件或CSV文件，无法导入!");
const QString DamagedWorkbookMessage = QStringLiteral("Excel文件设有密码或已经损坏，无法导入!");
const QString PasswordWorkbookMessage = QStringLiteral("Excel文件设有密码，无法导入!");
const QString CorruptWorkbookMessage = QStringLiteral("Excel文件已经损坏，无法导入!");
const QString UnknownEncodingMessage = QStringLiteral("CSV文件的编码既不是UTF-8也不是GB18030，无法导入!");

QString GeneralNumberText(double value)
{
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}
