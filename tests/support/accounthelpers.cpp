/*
 * Finds a node of a rights tree by its exact text at any depth, and reads an account's password
 * straight from the Oper table.
 */
#include "accounthelpers.h"

#include "data/dbaccess.h"
#include "data/sqltext.h"

#include <QTreeWidget>

QTreeWidgetItem* FindNode(const QTreeWidget* tree, const QString& text)
{
    return tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

QString StoredPasswordOf(const QString& name)
{
    DbAccess->OpenQuery(QStringLiteral("select OperPass from Oper where OperName=%1").arg(SqlQuoted(name)));
    return DbAccess->QueryData.Fields(0).AsString();
}
