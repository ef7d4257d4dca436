#include "stringgrid.h"

#include "highlightdelegate.h"
#include "pinyinsearch.h"

#include "common/gbk.h"
#include "data/dbaccess.h"
#include "data/textrow.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

// Measuring a few screens of rows is enough to size the columns and keeps
// filling a long list fast.
const int MeasuredRows = 31;
const int CellPadding = 24;

QStringList blankRow(int columns)
{
    QStringList row;
    row.resize(columns);
    return row;
}

// Finds the cells that repeat a text by their bytes: an open-addressing table
// of the distinct texts, whose bytes it keeps together so that comparing
// reads little memory.
class TRepeatedTexts
{
public:
    using TextId = TSearchTexts::TextId;

    // The number of the text, from add() when it is the first of its kind.
    template <typename Add>
    TextId find(QByteArrayView utf8, Add add)
    {
        if (m_used * 2 >= m_slots.size())
            grow();
        const quint32 hash = hashOf(utf8);
        const quint32 size = quint32(utf8.size());
        for (size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (slot.size == 0) {
                slot = Slot{hash, quint32(m_bytes.size()), size, add()};
                m_bytes.insert(m_bytes.end(), utf8.begin(), utf8.end());
                ++m_used;
                return slot.text;
            }
            if (slot.hash == hash && slot.size == size
                && std::memcmp(m_bytes.data() + slot.offset, utf8.data(), size) == 0)
                return slot.text;
        }
    }

private:
    // An empty text is never looked up, so size 0 marks a free slot.
    struct Slot
    {
        quint32 hash;
        quint32 offset;
        quint32 size;
        TextId text;
    };

    // Eight bytes at a time, multiplied and folded: quick on short texts.
    static quint32 hashOf(QByteArrayView utf8)
    {
        const quint64 factor = 0x9E3779B97F4A7C15ULL;
        quint64 hash = quint64(utf8.size()) * factor;
        qsizetype at = 0;
        for (; at + 8 <= utf8.size(); at += 8) {
            quint64 word;
            std::memcpy(&word, utf8.data() + at, sizeof word);
            hash = (hash ^ word) * factor;
            hash ^= hash >> 32;
        }
        quint64 tail = 0;
        std::memcpy(&tail, utf8.data() + at, size_t(utf8.size() - at));
        hash = (hash ^ tail) * factor;
        return quint32(hash ^ (hash >> 32));
    }

    void grow()
    {
        std::vector<Slot> old(qMax<size_t>(1024, m_slots.size() * 2), Slot{0, 0, 0, 0});
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.size == 0)
                continue;
            size_t at = slot.hash & (m_slots.size() - 1);
            while (m_slots[at].size != 0)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<char> m_bytes;
    size_t m_used = 0;
};

} // namespace

// The texts of the grid, one compact row each, header first. View rows are
// grid rows shifted by one, because the header row is shown as the view's header;
// while a row filter is on, the view rows are the grid rows it shows.
//
// A searchable grid also keeps each distinct text of its data rows folded and
// with its pinyin, and each cell's text number: filtering then tests each
// distinct text once, not each cell.
class TKespStringGridModel : public QAbstractTableModel
{
public:
    explicit TKespStringGridModel(QObject* parent)
        : QAbstractTableModel(parent)
        , m_rows(2, TTextRow(blankRow(1)))
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : shownRows();
    }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return QVariant();
        return m_rows.at(gridRow(index.row())).text(index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columnCount)
            return m_rows.first().text(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    int gridRows() const { return m_rows.size(); }
    int shownRows() const { return m_filtered ? int(m_shown.size()) : gridRows() - 1; }
    bool filtered() const { return m_filtered; }

    int gridRow(int viewRow) const { return m_filtered ? m_shown[size_t(viewRow)] : viewRow + 1; }
    // -1 for a row the filter hides.
    int viewRow(int gridRow) const
    {
        if (!m_filtered)
            return gridRow - 1;
        const auto place = std::lower_bound(m_shown.cbegin(), m_shown.cend(), gridRow);
        return place != m_shown.cend() && *place == gridRow ? int(place - m_shown.cbegin()) : -1;
    }
    int gridColumns() const { return m_columnCount; }
    bool contains(int col, int row) const { return row >= 0 && row < gridRows() && col >= 0 && col < m_columnCount; }
    QStringList rowTexts(int row) const { return m_rows.at(row).texts(); }
    QString cell(int col, int row) const { return m_rows.at(row).text(col); }

    void setCell(int col, int row, const QString& text)
    {
        m_rows[row].setText(col, text);
        if (m_searchable && row > 0)
            m_cellTexts[cellAt(row, col)] = addText(m_rows.at(row).utf8(col));
        notifyCells(row, col, col);
    }

    void setGridRows(int count)
    {
        count = qMax(1, count);
        const int current = gridRows();
        if (count > current) {
            // New rows show whatever the filter: they were added for the operator to see.
            beginInsertRows(QModelIndex(), shownRows(), shownRows() + count - current - 1);
            m_rows.reserve(count);
            const TTextRow blank(blankRow(m_columnCount));
            while (m_rows.size() < count)
                m_rows.append(blank);
            if (m_filtered) {
                for (int row = current; row < count; ++row)
                    m_shown.push_back(row);
            }
            resizeCellTexts();
            endInsertRows();
        } else if (count < current) {
            const int kept = m_filtered
                ? int(std::lower_bound(m_shown.cbegin(), m_shown.cend(), count) - m_shown.cbegin())
                : count - 1;
            const bool removingShown = kept < shownRows();
            if (removingShown)
                beginRemoveRows(QModelIndex(), kept, shownRows() - 1);
            m_rows.resize(count);
            if (m_filtered)
                m_shown.resize(size_t(kept));
            resizeCellTexts();
            if (removingShown)
                endRemoveRows();
        }
    }

    void setGridColumns(int count)
    {
        count = qMax(1, count);
        if (count == m_columnCount)
            return;
        const bool inserting = count > m_columnCount;
        if (inserting)
            beginInsertColumns(QModelIndex(), m_columnCount, count - 1);
        else
            beginRemoveColumns(QModelIndex(), count, m_columnCount - 1);
        for (TTextRow& row : m_rows)
            row.resize(count);
        m_columnCount = count;
        indexTexts();
        if (inserting)
            endInsertColumns();
        else
            endRemoveColumns();
    }

    // Everything done to the new rows happens in one pass over them: a long
    // list is much larger than the processor's caches.
    void replaceAll(QVector<TTextRow> rows, bool trimData)
    {
        beginResetModel();
        m_rows = std::move(rows);
        if (m_rows.isEmpty())
            m_rows.append(TTextRow());
        m_columnCount = qMax(1, m_rows.first().size());
        m_filtered = false;
        m_shown.clear();
        clearTexts();
        TRepeatedTexts repeated;
        for (int row = 0; row < gridRows(); ++row) {
            TTextRow& texts = m_rows[row];
            if (texts.size() != m_columnCount)
                texts.resize(m_columnCount);
            if (row > 0 && trimData)
                texts.trimTexts();
            if (row > 0)
                indexRow(row, repeated);
        }
        endResetModel();
    }

    // The rows below move up; when only the header would be left, one empty data row stays.
    void deleteDataRow(int row)
    {
        if (gridRows() == 2) {
            beginResetModel();
            m_rows[1] = TTextRow(blankRow(m_columnCount));
            std::fill(m_cellTexts.begin(), m_cellTexts.end(), 0);
            // The empty row stands for an empty list, filter or not.
            m_filtered = false;
            m_shown.clear();
            endResetModel();
            return;
        }
        const int shownAt = viewRow(row);
        if (shownAt >= 0)
            beginRemoveRows(QModelIndex(), shownAt, shownAt);
        m_rows.removeAt(row);
        if (m_searchable)
            m_cellTexts.erase(m_cellTexts.begin() + cellAt(row, 0), m_cellTexts.begin() + cellAt(row + 1, 0));
        if (m_filtered) {
            if (shownAt >= 0)
                m_shown.erase(m_shown.begin() + shownAt);
            for (int& shown : m_shown)
                shown -= shown > row ? 1 : 0;
        }
        if (shownAt >= 0)
            endRemoveRows();
    }

    // The texts change places; which places the filter shows stays.
    void exchangeRows(int a, int b)
    {
        m_rows.swapItemsAt(a, b);
        if (m_searchable)
            std::swap_ranges(m_cellTexts.begin() + cellAt(a, 0), m_cellTexts.begin() + cellAt(a + 1, 0),
                             m_cellTexts.begin() + cellAt(b, 0));
        notifyCells(a, 0, m_columnCount - 1);
        notifyCells(b, 0, m_columnCount - 1);
    }

    // A stable sort on precomputed byte keys: equal texts keep their order, and
    // the selection follows its row to the new place.
    void sortDataRows(int col, bool descending)
    {
        const int count = gridRows() - 1;
        if (count < 2)
            return;
        QVector<QByteArray> keys;
        keys.reserve(count);
        for (int row = 1; row <= count; ++row)
            keys.append(ToGbk(m_rows.at(row).text(col)));
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&keys, descending](int a, int b) {
            return descending ? keys.at(b) < keys.at(a) : keys.at(a) < keys.at(b);
        });

        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QVector<TTextRow> sorted;
        sorted.reserve(gridRows());
        sorted.append(std::move(m_rows.first()));
        // Grid row r moves to grid row newPlace[r].
        std::vector<int> newPlace(size_t(count) + 1, 0);
        for (int place = 0; place < count; ++place) {
            sorted.append(std::move(m_rows[order[place] + 1]));
            newPlace[size_t(order[place]) + 1] = place + 1;
        }
        m_rows = std::move(sorted);
        if (m_searchable) {
            std::vector<TSearchTexts::TextId> cellTexts(m_cellTexts.size());
            for (int row = 1; row <= count; ++row)
                std::copy_n(m_cellTexts.begin() + cellAt(row, 0), m_columnCount,
                            cellTexts.begin() + cellAt(newPlace[size_t(row)], 0));
            m_cellTexts = std::move(cellTexts);
        }
        const QModelIndexList from = persistentIndexList();
        std::vector<int> oldShown;
        if (m_filtered) {
            oldShown = m_shown;
            for (int& shown : m_shown)
                shown = newPlace[size_t(shown)];
            std::sort(m_shown.begin(), m_shown.end());
        }
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& old : from) {
            const int oldGridRow = m_filtered ? oldShown[size_t(old.row())] : old.row() + 1;
            to.append(index(viewRow(newPlace[size_t(oldGridRow)]), old.column()));
        }
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void setSearchable(bool searchable)
    {
        m_searchable = searchable;
        indexTexts();
    }

    // Shows the data rows where a cell of one of columns matches query; an
    // empty query shows every row. A query that narrows the last one only
    // tests the rows shown.
    void filterRows(const TSearchQuery& query, const std::vector<int>& columns)
    {
        if (query.isEmpty() || !m_searchable || onlyEmptyRow()) {
            if (m_filtered) {
                beginResetModel();
                m_filtered = false;
                m_shown.clear();
                endResetModel();
            }
            return;
        }
        const bool narrowing = m_filtered && columns == m_filterColumns && query.narrows(m_filterQuery);
        // Per distinct text: 0 not tested yet, 1 no match, 2 a match.
        std::vector<quint8> tested(size_t(m_texts.count()), 0);
        const auto rowMatches = [&](int row) {
            for (const int col : columns) {
                const TSearchTexts::TextId text = m_cellTexts[cellAt(row, col)];
                if (text & TSearchTexts::PlainFlag) {
                    if (query.foundInPlain(text, m_rows.at(row).utf8(col)))
                        return true;
                    continue;
                }
                quint8& known = tested[text];
                if (!known)
                    known = m_texts.matches(text, query) ? 2 : 1;
                if (known == 2)
                    return true;
            }
            return false;
        };
        std::vector<int> shown;
        if (narrowing) {
            std::copy_if(m_shown.cbegin(), m_shown.cend(), std::back_inserter(shown), rowMatches);
        } else {
            for (int row = 1; row < gridRows(); ++row) {
                if (rowMatches(row))
                    shown.push_back(row);
            }
        }
        beginResetModel();
        m_shown = std::move(shown);
        m_filtered = true;
        m_filterQuery = query;
        m_filterColumns = columns;
        endResetModel();
    }

private:
    void notifyCells(int row, int firstCol, int lastCol)
    {
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
            return;
        }
        const int shownAt = viewRow(row);
        if (shownAt >= 0)
            emit dataChanged(index(shownAt, firstCol), index(shownAt, lastCol), {Qt::DisplayRole});
    }

    // An empty list keeps its one empty row in view, filter or not: a
    // customer added to the list goes into it.
    bool onlyEmptyRow() const
    {
        return gridRows() == 2
            && std::all_of(m_cellTexts.cbegin() + cellAt(1, 0), m_cellTexts.cend(), [](auto text) { return !text; });
    }

    size_t cellAt(int row, int col) const { return size_t(row) * size_t(m_columnCount) + size_t(col); }

    void resizeCellTexts()
    {
        if (m_searchable)
            m_cellTexts.resize(cellAt(gridRows(), 0), 0);
    }

    TSearchTexts::TextId addText(QByteArrayView utf8)
    {
        if (utf8.isEmpty())
            return 0;
        const TSearchTexts::TextId plain = TSearchTexts::PlainNumber(utf8);
        return plain ? plain : m_texts.add(FromUtf8Text(utf8));
    }

    void clearTexts()
    {
        m_texts.clear();
        m_cellTexts.clear();
        if (m_searchable)
            m_cellTexts.assign(cellAt(gridRows(), 0), 0);
    }

    // Folds every distinct text of the data rows once; a text repeated in
    // many cells (a category, a city) is looked up by its bytes.
    void indexTexts()
    {
        clearTexts();
        TRepeatedTexts repeated;
        for (int row = 1; row < gridRows(); ++row)
            indexRow(row, repeated);
    }

    void indexRow(int row, TRepeatedTexts& repeated)
    {
        if (!m_searchable)
            return;
        const TTextRow& texts = m_rows.at(row);
        for (int col = 0; col < m_columnCount; ++col) {
            const QByteArrayView utf8 = texts.utf8(col);
            if (utf8.isEmpty())
                continue;
            TSearchTexts::TextId& text = m_cellTexts[cellAt(row, col)];
            text = TSearchTexts::PlainNumber(utf8);
            if (!text)
                text = repeated.find(utf8, [&] { return m_texts.add(FromUtf8Text(utf8)); });
        }
    }

    QVector<TTextRow> m_rows;
    int m_columnCount = 1;
    bool m_searchable = false;
    TSearchTexts m_texts;
    // The text number of each cell, row after row, the header row's included.
    std::vector<TSearchTexts::TextId> m_cellTexts;
    bool m_filtered = false;
    // The grid rows shown while filtered, in grid order.
    std::vector<int> m_shown;
    TSearchQuery m_filterQuery;
    std::vector<int> m_filterColumns;
};

const QChar TKespStringGrid::AscendingMark(0x25B2);
const QChar TKespStringGrid::DescendingMark(0x25BC);

TKespStringGrid::TKespStringGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new TKespStringGridModel(this))
    , m_highlighter(new TMatchHighlightDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_highlighter);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    // Every row has the same height, which keeps a view of many rows fast.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The style's minimum would widen narrow columns beyond what AutoSizeColumns sets.
    header->setMinimumSectionSize(CellPadding);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only a left press on a heading reports here; a press on a column border resizes instead.
    connect(header, &QHeaderView::sectionPressed, this, &TKespStringGrid::headerPressed);
}

QString TKespStringGrid::Cells(int col, int row) const
{
    return m_model->contains(col, row) ? m_model->cell(col, row) : QString();
}

void TKespStringGrid::SetCell(int col, int row, const QString& text)
{
    if (m_model->contains(col, row))
        m_model->setCell(col, row, text);
}

QStringList TKespStringGrid::RowTexts(int row) const
{
    return row >= 0 && row < RowCount() ? m_model->rowTexts(row) : QStringList();
}

int TKespStringGrid::RowCount() const
{
    return m_model->gridRows();
}

void TKespStringGrid::SetRowCount(int count)
{
    m_model->setGridRows(count);
}

int TKespStringGrid::ColCount() const
{
    return m_model->gridColumns();
}

void TKespStringGrid::SetColCount(int count)
{
    m_model->setGridColumns(count);
}

int TKespStringGrid::ColWidths(int col) const
{
    return isColumnHidden(col) ? 0 : columnWidth(col);
}

void TKespStringGrid::SetColWidth(int col, int width)
{
    setColumnHidden(col, width <= 0);
    if (width > 0)
        setColumnWidth(col, width);
}

int TKespStringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return m_model->gridRow(current.row());
    if (m_model->filtered())
        return m_model->shownRows() > 0 ? m_model->gridRow(0) : -1;
    return 1;
}

void TKespStringGrid::SetRow(int row)
{
    if (row < 1 || row >= RowCount() || m_model->viewRow(row) < 0)
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    selectionModel()->setCurrentIndex(m_model->index(m_model->viewRow(row), column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TKespStringGrid::SetSearchable(bool searchable)
{
    m_model->setSearchable(searchable);
}

void TKespStringGrid::SetRowFilter(const QString& query, int column)
{
    std::vector<int> columns;
    for (int col = 0; col < ColCount(); ++col) {
        if (column < 0 ? !isColumnHidden(col) : col == column)
            columns.push_back(col);
    }
    const TSearchQuery search(query);
    const int current = Row();
    const bool wasFiltered = RowFiltered();
    m_model->filterRows(search, columns);
    m_highlighter->setQuery(search, columns);
    viewport()->update();
    if (!search.isEmpty()) {
        if (m_model->shownRows() > 0)
            SetRow(m_model->gridRow(0));
    } else if (wasFiltered) {
        // The row chosen among the matches stays chosen, in view, among all rows.
        restoreRow(current);
        scrollTo(currentIndex());
    }
}

bool TKespStringGrid::RowFiltered() const
{
    return m_model->filtered();
}

int TKespStringGrid::ShownRowCount() const
{
    return m_model->shownRows();
}

void TKespStringGrid::restoreRow(int row)
{
    if (RowCount() > 1)
        SetRow(qBound(1, row, RowCount() - 1));
}

void TKespStringGrid::SetAllRows(const QVector<QStringList>& rows)
{
    QVector<TTextRow> textRows;
    textRows.reserve(rows.size());
    for (const QStringList& texts : rows)
        textRows.append(TTextRow(texts));
    SetAllRows(std::move(textRows));
}

void TKespStringGrid::SetAllRows(QVector<TTextRow> rows, bool trimData)
{
    const int row = Row();
    m_model->replaceAll(std::move(rows), trimData);
    m_highlighter->setQuery(TSearchQuery(), {});
    restoreRow(row);
}

void TKespStringGrid::ClearRows()
{
    SetAllRows(QVector<QStringList>(2, blankRow(ColCount())));
}

void TKespStringGrid::DeleteRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    const int current = Row();
    m_model->deleteDataRow(row);
    restoreRow(current > row ? current - 1 : current);
}

void TKespStringGrid::ExchangeRows(int a, int b)
{
    if (a != b && a >= 0 && b >= 0 && a < RowCount() && b < RowCount())
        m_model->exchangeRows(a, b);
}

void TKespStringGrid::SortByColumn(int col, bool descending)
{
    if (col >= 0 && col < ColCount())
        m_model->sortDataRows(col, descending);
}

void TKespStringGrid::ClearSortMarks(int col)
{
    for (int other = 0; other < ColCount(); ++other) {
        const QString header = Cells(other, 0);
        if (other != col && (header.startsWith(AscendingMark) || header.startsWith(DescendingMark)))
            SetCell(other, 0, header.mid(1));
    }
}

void TKespStringGrid::AutoSizeColumns()
{
    const int rows = qMin(RowCount(), MeasuredRows);
    const QFontMetrics metrics(font());
    for (int col = 0; col < ColCount(); ++col) {
        int widest = 0;
        for (int row = 0; row < rows; ++row)
            widest = qMax(widest, metrics.horizontalAdvance(Cells(col, row)) + CellPadding);
        SetColWidth(col, widest > 0 ? widest : horizontalHeader()->defaultSectionSize());
    }
}

// Repeated presses on one heading alternate ascending and descending; a press
// on another heading moves the mark there and starts ascending.
void TKespStringGrid::headerPressed(int col)
{
    if (col < 0 || col >= ColCount())
        return;
    ClearSortMarks(col);
    const QString header = Cells(col, 0);
    if (header.startsWith(AscendingMark)) {
        SetCell(col, 0, DescendingMark + header.mid(1));
        SortByColumn(col, true);
    } else {
        const QString text = header.startsWith(DescendingMark) ? header.mid(1) : header;
        SetCell(col, 0, AscendingMark + text);
        SortByColumn(col, false);
    }
}

void FillGrid(const QString& statement, TKespStringGrid* grid)
{
    DbAccess->OpenQuery(statement);
    TResultSet& data = DbAccess->QueryData;
    const int records = data.RecordCount();
    const int columns = data.FieldCount();
    // The grid keeps every text: take the rows over rather than copy a long
    // list, and let the grid trim them as it takes them in.
    QVector<TTextRow> rows = data.TakeRows();
    rows.prepend(TTextRow(data.FieldNames()));
    if (records == 0)
        rows.append(TTextRow(blankRow(columns)));
    grid->SetAllRows(std::move(rows), true);
    if (records > 0)
        grid->AutoSizeColumns();
}
