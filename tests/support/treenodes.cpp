/*
 * Searches column 0 at every depth for an exact text match; value(0) yields null on an empty
 * result.
 */
#include "treenodes.h"

#include <QTreeWidget>

QTreeWidgetItem* FindNode(const QTreeWidget* tree, const QString& text)
{
    return tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}
