/*
 * Reads and writes one account through DbAccess. Load reads the Oper row and the rights, and
 * records each select with its result in Loaded for the checked Update. Insert and update build
 * statement batches joined by "@#@": the Oper row first, then one authority insert per checked
 * leaf from rightsStatements. Passwords reach the statements only as hashes, through
 * ExecuteHidingSecrets.
 */
#include "oper.h"

#include "common/exceptions.h"
#include "controls/checktreeview.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "loginoper.h"
#include "passwordhash.h"
#include "secretbatch.h"

TOper::TOper(TKespCheckTreeView* rightsTree)
    : RightsTree(rightsTree)
{
    RightsTree->clear();
}

void TOper::Load(const QString& name)
{
    const QString select = QStringLiteral("select * from Oper where OperName='%1' ").arg(SqlEscape(name));
    DbAccess->OpenQuery(select);
    const TResultSet& oper = DbAccess->QueryData;
    // Reset first so that nothing from an earlier Load stays in the record.
    Loaded = TLoadedRecord();
    Loaded.Add(select, oper);
    OperName = oper.FieldByName(QStringLiteral("OperName")).AsString();
    // Left empty so that an Update without a newly typed password keeps the stored one.
    OperPass.clear();
    Remark = oper.FieldByName(QStringLiteral("Remark")).AsString();
    Rights = StoredRights(name);
    // StoredRights has just run RightsSelect on DbAccess, so QueryData now holds the rights result
    // that belongs to that select.
    Loaded.Add(RightsSelect(name), DbAccess->QueryData);
}

bool TOper::NameExists(const QString& name)
{
    return DbQueryInteger(QStringLiteral("select Count(OperName) from Oper where OperName= '%1' ").arg(SqlEscape(name)))
        > 0;
}

void TOper::Insert()
{
    // The name check runs before anything is written, so a taken name leaves the database
    // untouched.
    if (NameExists(OperName))
        throw Exception(QStringLiteral("该操作员名已经存在！"));
    const QString rights = rightsStatements();
    ExecuteHidingSecrets({StoredPassword(OperPass)}, [this, &rights](const QStringList& literals) {
        return QStringLiteral("insert into Oper(OperName,OperPass,Remark) values (%1,%2,%3) ")
                   .arg(SqlQuoted(OperName), literals[0], SqlQuoted(Remark))
            + rights;
    });
}

void TOper::Update()
{
    update({});
}

TStoredState TOper::Update(TLoadedRecord& loaded)
{
    // When the check fails, update writes nothing and returns false, and the caller gets
    // loaded.Found() instead of AsLoaded.
    return update(loaded.Check()) ? TStoredState::AsLoaded : loaded.Found();
}

bool TOper::update(const std::function<bool()>& check)
{
    const QString name = SqlQuoted(OperName);
    // %2 is used twice: the remark update and the deletion of every rights row. rightsStatements
    // then inserts the checked rights again, so for Admin the rows are only deleted.
    QString rest = QStringLiteral("Remark=%1 where OperName=%2 @#@delete from authority where OperName=%2 ")
                       .arg(SqlQuoted(Remark), name);
    // Admin holds every right without stored rows.
    if (OperName != AdminName)
        rest += rightsStatements();
    // Without a typed password the OperPass column is not part of the update.
    if (OperPass.isEmpty())
        return DbExecuteChecked(QStringLiteral("update Oper set ") + rest, check);
    return ExecuteHidingSecrets(
        {StoredPassword(OperPass)},
        [&rest](const QStringList& literals) {
            return QStringLiteral("update Oper set OperPass=%1,").arg(literals[0]) + rest;
        },
        check);
}

QString TOper::rightsStatements() const
{
    const QString escapedName = SqlEscape(OperName);
    QString statements;
    for (const QTreeWidgetItem* node : RightsTree->AllNodes()) {
        // Only leaves are rights; parent nodes are skipped. A grayed leaf is saved like a checked
        // one.
        if (node->childCount() > 0)
            continue;
        const TCheckBoxState state = RightsTree->GetNodeState(node);
        if (state == cbChecked || state == cbGrayed)
            statements += QStringLiteral("@#@ insert into authority (OperName,Rules) values ('%1','%2') ")
                              .arg(escapedName, SqlEscape(node->text(0)));
    }
    return statements;
}
