#pragma once

#include "pinyinsearch.h"

#include <QStyledItemDelegate>

#include <vector>

// Draws the cells of a grid with the characters that the quick search
// matched highlighted; the other cells as usual.
class TMatchHighlightDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The colour behind a matched character; its text is drawn in black on it.
    static const QColor MatchBackground;

    explicit TMatchHighlightDelegate(QObject* parent = nullptr);

    // An empty query highlights nothing.
    void setQuery(const TSearchQuery& query, std::vector<int> columns);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TSearchQuery m_query;
    std::vector<int> m_columns;
};
