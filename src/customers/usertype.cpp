/*
 * Reads and writes the customer categories in the UserType table through the shared database
 * access. Each method builds its statement into the SQL member before running it, so SQL holds the
 * last statement issued. TypeName is the input of AddType and RenameType and the output of
 * LoadType. Names are escaped inside quotes, while IDs are inserted as given, so callers must pass
 * decimal text.
 */
#include "usertype.h"

#include "common/exceptions.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"

#include <QTreeWidget>

TUserType* UserType = nullptr;

namespace {

// In the order of their identities: PostgreSQL would move a renamed category
// to the end of an unordered list.
const QString SelectTypeNames = QStringLiteral("select TypeName from UserType order by ID");

} // namespace

void TUserType::AddType()
{
    // A duplicate name raises Exception before any insert runs.
    if (TypeExists(TypeName))
        throw Exception(QStringLiteral("该客户类别已经存在!"));
    SQL = AddTypeStatement(TypeName);
    DbExecute(SQL);
}

QString TUserType::AddTypeStatement(const QString& name)
{
    return QStringLiteral("insert into UserType(TypeName) values ('%1') ").arg(SqlEscape(name));
}

void TUserType::GetTypeNames(QStringList& names)
{
    SQL = SelectTypeNames;
    FillStrings(SQL, QStringLiteral("TypeName"), names);
}

void TUserType::DeleteType(const QString& id)
{
    // A category that any Customer row still references raises before the delete runs, so no
    // customer is left with a TypeID that has no category.
    SQL = QStringLiteral("select count(TypeID) from Customer where TypeID= %1 ").arg(id);
    if (DbQueryInteger(SQL) > 0)
        throw Exception(QStringLiteral("客户类别中包括有客户，不能删除!"));
    SQL = QStringLiteral("delete from UserType where ID = %1").arg(id);
    DbExecute(SQL);
}

void TUserType::FillTypeTree(QTreeWidget* tree)
{
    SQL = SelectTypeNames;
    DbAccess->OpenQuery(SQL);

    // Repainting is held off while the tree is rebuilt and turned back on before the root is
    // expanded.
    tree->setUpdatesEnabled(false);
    tree->clear();
    // A single root holds every category as a child, in ID order. The roles carry image index 0
    // for the root, and 1 (2 when selected) for categories.
    auto* root = new QTreeWidgetItem(tree, QStringList{QStringLiteral("客户类别")});
    root->setData(0, ImageIndexRole, 0);
    root->setData(0, SelectedIndexRole, 0);
    for (TResultSet& data = DbAccess->QueryData; !data.Eof(); data.Next()) {
        auto* node = new QTreeWidgetItem(root, QStringList{data.Fields(0).AsString()});
        node->setData(0, ImageIndexRole, 1);
        node->setData(0, SelectedIndexRole, 2);
    }
    tree->setUpdatesEnabled(true);
    tree->expandItem(root);
}

int TUserType::GetTypeID(const QString& name)
{
    // An empty name returns -1 without running a query.
    if (name.isEmpty())
        return -1;
    SQL = QStringLiteral("select ID from UserType where TypeName='%1' ").arg(SqlEscape(name));
    DbAccess->OpenQuery(SQL);
    return DbAccess->QueryData.FieldByName(QStringLiteral("ID")).AsInteger();
}

void TUserType::LoadType(const QString& id)
{
    SQL = QStringLiteral("select * from UserType where ID=%1 ").arg(id);
    DbAccess->OpenQuery(SQL);
    TypeName = DbAccess->QueryData.FieldByName(QStringLiteral("TypeName")).AsString();
}

bool TUserType::TypeExists(const QString& name)
{
    SQL = QStringLiteral("select count(TypeName) from UserType where TypeName='%1' ").arg(SqlEscape(name));
    // Any count other than zero means the name exists; the comparison is the database's own.
    return DbQueryInteger(SQL) != 0;
}

void TUserType::RenameType(const QString& id)
{
    SQL = QStringLiteral("update UserType set TypeName='%1' where ID=%2 ").arg(SqlEscape(TypeName), id);
    DbExecute(SQL);
}
