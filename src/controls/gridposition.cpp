/*
 * Captures where the operator stands in a grid (selected row, top visible row, horizontal scroll
 * and sort column) by the keys in column 0, and puts it back after the rows change. The
 * constructor reads the sort column from its header mark. Restore marks and sorts again first, so
 * that GridRowOfKey finds the rows in their new order, and only then lays out, selects and
 * scrolls.
 */
#include "gridposition.h"

#include "stringgrid.h"

#include <QScrollBar>

TGridPosition::TGridPosition(const TKespStringGrid* grid)
    : m_selectedKey(grid->Cells(0, grid->Row()))
    , m_selectedRow(grid->Row())
    , m_topKey(grid->Cells(0, grid->rowAt(0) + 1))
    , m_horizontalScroll(grid->horizontalScrollBar()->value())
{
    // If several headers carry a mark, the last such column wins.
    for (int col = 0; col < grid->ColCount(); ++col) {
        const QString header = grid->Cells(col, 0);
        if (header.startsWith(TKespStringGrid::AscendingMark) || header.startsWith(TKespStringGrid::DescendingMark)) {
            m_sortColumn = col;
            m_descending = header.startsWith(TKespStringGrid::DescendingMark);
        }
    }
}

void TGridPosition::Restore(TKespStringGrid* grid) const
{
    if (m_sortColumn >= 0 && m_sortColumn < grid->ColCount()) {
        const QChar mark = m_descending ? TKespStringGrid::DescendingMark : TKespStringGrid::AscendingMark;
        grid->SetCell(m_sortColumn, 0, mark + grid->Cells(m_sortColumn, 0));
        grid->SortByColumn(m_sortColumn, m_descending);
    }
    // The scroll bars take the new rows' range first.
    grid->doItemsLayout();
    const int selected = GridRowOfKey(grid, m_selectedKey);
    // A key that is empty or gone falls back to the old row index, kept within the grid: row 12
    // selected in a grid now of 8 rows gives row 7.
    grid->SetRow(selected > 0 ? selected : qMin(m_selectedRow, grid->RowCount() - 1));
    const int top = GridRowOfKey(grid, m_topKey);
    if (top > 0)
        grid->verticalScrollBar()->setValue(top - 1);
    grid->horizontalScrollBar()->setValue(m_horizontalScroll);
}

int GridRowOfKey(const TKespStringGrid* grid, const QString& key)
{
    if (key.isEmpty())
        return -1;
    for (int row = 1; row < grid->RowCount(); ++row) {
        if (grid->Cells(0, row) == key)
            return row;
    }
    return -1;
}
