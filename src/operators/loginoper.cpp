/*
 * Implements the logged-in operator on DbAccess queries: account names come from Oper and rights
 * from Authority. Login consults the throttle before any query and compares the password in the
 * program. It records the outcome in Guesses, and only on success sets Rights, OperName and
 * PasswordEmpty, so a failed login leaves the earlier values.
 */
#include "loginoper.h"

#include "controls/listviewfill.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "passwordhash.h"
#include "secretbatch.h"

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
    // Admin skips the stored rights; for other names the match ignores case, so "abc" and "ABC"
    // are the same right.
    if (OperName == AdminName)
        return true;
    return Rights.contains(right, Qt::CaseInsensitive);
}

bool TLoginOper::Login(const QString& name, const QString& password)
{
    // A name that must wait is refused before the database is read, and the refusal adds no
    // further failure.
    if (Guesses.SecondsToWait(name) > 0)
        return false;
    DbAccess->OpenQuery(QStringLiteral("select OperPass from Oper where OperName='%1' ").arg(SqlEscape(name)));
    const TResultSet& account = DbAccess->QueryData;
    const bool found = !account.Eof();
    const QString stored = found ? account.Fields(0).AsString() : QString();
    // An unknown name and a wrong password count alike as one failure for that name.
    if (!found || !PasswordMatches(stored, password)) {
        Guesses.Failed(name);
        return false;
    }
    if (PasswordNeedsRehash(stored))
        upgradeStoredPassword(name, stored, password);
    Guesses.Succeeded(name);

    // stored was copied out before this line, because StoredRights opens a new query on DbAccess.
    Rights = StoredRights(name);
    OperName = name;
    PasswordEmpty = stored.isEmpty();
    return true;
}

// Only while the row still holds the value that was checked: a password
// changed meanwhile on another workstation stays.
void TLoginOper::upgradeStoredPassword(const QString& name, const QString& stored, const QString& password)
{
    // The first literal is the value that was checked and the second the new hash; both reach the
    // statement only as literals made by ExecuteHidingSecrets.
    ExecuteHidingSecrets({stored, StoredPassword(password)}, [&name](const QStringList& literals) {
        return QStringLiteral("update Oper set OperPass=%2 where OperName=%3 and OperPass=%1 ")
            .arg(literals[0], literals[1], SqlQuoted(name));
    });
}

void TLoginOper::DeleteOper(const QString& name)
{
    const QString escaped = SqlEscape(name);
    // The account row and its rights rows go in one DbExecute call, the two statements joined by
    // "@#@".
    DbExecute(QStringLiteral("delete from Oper where OperName='%1' @#@delete from authority where OperName='%1' ")
                  .arg(escaped));
}

QString RightsSelect(const QString& name)
{
    return QStringLiteral("select Rules from Authority where OperName='%1' ").arg(SqlEscape(name));
}

QStringList StoredRights(const QString& name)
{
    QStringList rights;
    DbAccess->OpenQuery(RightsSelect(name));
    for (TResultSet& data = DbAccess->QueryData; !data.Eof(); data.Next())
        rights.append(data.Fields(0).AsString());
    return rights;
}
