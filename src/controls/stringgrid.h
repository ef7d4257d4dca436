#pragma once

#include <QStringList>
#include <QTableView>
#include <QVector>

class TKespStringGridModel;
class TMatchHighlightDelegate;
class TTextRow;

// A grid of text cells, addressed as (column, row) like a string grid: row 0 is
// the header row, shown as the view's column headings; column 0 is an ordinary
// column. Cells are read-only for the operator and the whole row is selected.
//
// A left press on a heading sorts the data rows by that column: the heading
// then begins with "▲" (ascending) or "▼" (descending), and only one heading
// carries a mark. The mark is part of the header text.
//
// A searchable grid can show only the rows that match what the operator types
// (a part of a text, or its pinyin), the matching characters highlighted.
// Cells and rows keep their grid numbers while rows are hidden.
class TKespStringGrid : public QTableView
{
    Q_OBJECT
public:
    static const QChar AscendingMark;
    static const QChar DescendingMark;

    explicit TKespStringGrid(QWidget* parent = nullptr);

    // Cells outside the grid read as empty text; writes to them are ignored.
    QString Cells(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    QStringList RowTexts(int row) const;

    // The header row always stays, so the row count is at least 1.
    int RowCount() const;
    void SetRowCount(int count);
    int ColCount() const;
    void SetColCount(int count);

    // A width of 0 hides the column (the customer list hides its key this way).
    int ColWidths(int col) const;
    void SetColWidth(int col, int width);

    // The selected data row in grid coordinates; when nothing is selected 1,
    // or under a row filter the first row shown (-1 when none is).
    int Row() const;
    // A row the filter hides is not selected.
    void SetRow(int row);

    // From the next fill on, the grid keeps its texts folded and with their
    // pinyin, so that SetRowFilter finds rows at once.
    void SetSearchable(bool searchable);
    // Shows only the data rows where query matches a cell of column (of any
    // shown column for -1), highlights the matches and selects the first row
    // shown; an empty query shows every row, the row chosen staying chosen.
    // A fill shows every row again; rows added later show whatever the filter.
    void SetRowFilter(const QString& query, int column = -1);
    bool RowFiltered() const;
    // The data rows shown.
    int ShownRowCount() const;

    // Replaces every cell at once, header included: rows[0] is the header and
    // gives the column count. Column widths stay as they were.
    void SetAllRows(const QVector<QStringList>& rows);
    // With trimData the data rows lose the white space around their texts on the way in.
    void SetAllRows(QVector<TTextRow> rows, bool trimData = false);

    void ClearRows();
    // Removes a data row; the header row stays.
    void DeleteRow(int row);
    void ExchangeRows(int a, int b);
    void SortByColumn(int col, bool descending);
    void ClearSortMarks(int col);
    void AutoSizeColumns();

private:
    void headerPressed(int col);
    // Whole-model changes lose the view's current row; this puts it back, clamped.
    void restoreRow(int row);

    TKespStringGridModel* m_model;
    TMatchHighlightDelegate* m_highlighter;
};

// Fills the grid with the result of a select: the column names as the header,
// one row per record with its texts trimmed. A failed query leaves the grid as it was.
void FillGrid(const QString& statement, TKespStringGrid* grid);
