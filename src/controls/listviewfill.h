#pragma once

#include <QString>

class QTreeWidget;

// Fills a report-style list from a whole query: caption from column 0, one
// sub-item per further column.
void FillListView(const QString& statement, QTreeWidget* listView);
