#include "loginoper.h"

#include "controls/listviewfill.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"

TLoginOper* LoginOper = nullptr;

const QString AdminName = QStringLiteral("Admin");
const QString SeeOthersRight = QStringLiteral("允许查看其它登录账号数据");

void TLoginOper::ListNames(QStringList& names)
{
    names.clear();
    DbAccess->OpenQuery(QStringLiteral("select OperName from Oper order by OperName"));
    for (TResultSet& data = DbAccess->QueryData; !data.Eof(); data.Next())
        names.append(data.Fields(0).AsString());
}

void TLoginOper::ListOpers(QTreeWidget* listView)
{
    FillListView(QStringLiteral("select OperName,Remark from Oper order by OperName"), listView);
}

bool TLoginOper::HasRight(const QString& right) const
{
    if (OperName == AdminName)
        return true;
    return Rights.contains(right, Qt::CaseInsensitive);
}

bool TLoginOper::Login(const QString& name, const QString& password)
{
    QString sql;
    if (!password.isEmpty())
        sql = QStringLiteral("Select Count(OperName) from Oper where OperName='%1' and OperPass='%2' ")
                  .arg(SqlEscape(name), SqlEscape(password));
    else if (IsServerDatabase())
        sql = QStringLiteral("Select Count(OperName) from Oper where OperName='%1' and (IsNull(OperPass,'')='') ")
                  .arg(SqlEscape(name));
    else // ISNULL is a keyword in SQLite: the function is called as [IsNull]
        sql = QStringLiteral(
                  "Select Count(OperName) from Oper where OperName='%1' and ([IsNull](OperPass) or OperPass='') ")
                  .arg(SqlEscape(name));
    if (DbQueryInteger(sql) <= 0)
        return false;

    Rights = StoredRights(name);
    OperName = name;
    OperPass = password;
    return true;
}

void TLoginOper::DeleteOper(const QString& name)
{
    const QString escaped = SqlEscape(name);
    DbExecute(QStringLiteral("delete from Oper where OperName='%1' @#@delete from authority where OperName='%1' ")
                  .arg(escaped));
}

QStringList StoredRights(const QString& name)
{
    QStringList rights;
    DbAccess->OpenQuery(QStringLiteral("select Rules from Authority where OperName='%1' ").arg(SqlEscape(name)));
    for (TResultSet& data = DbAccess->QueryData; !data.Eof(); data.Next())
        rights.append(data.Fields(0).AsString());
    return rights;
}
