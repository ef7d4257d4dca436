#pragma once

#include <QString>

class TKespStringGrid;

// Where the operator stands in a grid whose column 0 holds the rows' keys:
// the selected row, the top row shown, the horizontal scroll and the sorted
// column. Taken before a refill and put back after it, so the list under his
// eyes stays put while its rows change.
class TGridPosition
{
public:
    explicit TGridPosition(const TKespStringGrid* grid);

    // Sorts as before and goes back to the same keys; a selected row gone
    // meanwhile leaves the selection at its place.
    void Restore(TKespStringGrid* grid) const;

private:
    QString m_selectedKey;
    int m_selectedRow;
    QString m_topKey;
    int m_horizontalScroll;
    int m_sortColumn = -1;
    bool m_descending = false;
};

// The grid row whose key (column 0) is key, or -1.
int GridRowOfKey(const TKespStringGrid* grid, const QString& key);
