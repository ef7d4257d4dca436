#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The first node of the tree, at any depth, with this text; null when there is none.
QTreeWidgetItem* FindNode(const QTreeWidget* tree, const QString& text);
