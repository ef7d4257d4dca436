#pragma once

// Helpers of the account tests: the rights tree's nodes, the stored passwords.

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The first node of the tree, at any depth, with this text; null when there is none.
QTreeWidgetItem* FindNode(const QTreeWidget* tree, const QString& text);

// The OperPass column of the account, as stored (NULL reads as empty).
QString StoredPasswordOf(const QString& name);
