/*
 * Reads and replaces one key's values in the DiyRemark table, with the key in DiyText and each
 * value in Remark, every text passed through SqlEscape before it is quoted into the SQL.
 */
#include "valuelist.h"

#include "data/dbaccess.h"
#include "data/sqltext.h"

void LoadValueList(const QString& key, QStringList& values)
{
    FillStrings(QStringLiteral("select Remark from DiyRemark where DiyText = '%1' ").arg(SqlEscape(key)),
                QStringLiteral("Remark"), values);
}

void SaveValueList(const QString& key, const QStringList& lines)
{
    const QString escapedKey = SqlEscape(key);
    QStringList batch{QStringLiteral("delete from DiyRemark where diyText='%1' ").arg(escapedKey)};
    for (const QString& line : lines) {
        // Lines of only white space are dropped, but the lines kept are stored untrimmed: {"a", "
        // ", " b"} gives the delete and two inserts, " b" keeping its space.
        if (!line.trimmed().isEmpty())
            batch.append(QStringLiteral("insert into DiyRemark(DiyText,Remark) values('%1','%2') ")
                             .arg(escapedKey, SqlEscape(line)));
    }
    DbExecute(batch.join(QStringLiteral("@#@")));
}
