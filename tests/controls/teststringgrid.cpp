/*
 * Tests TKespStringGrid in grid coordinates: Cells and SetCell take the column first, row 0 is the
 * header shown as the view's headings, and grid row r is model row r-1. TestStringGrid covers
 * sorting by GBK bytes, heading clicks and their marks, row and column operations, auto-sizing and
 * the model's consistency. TestGridRowFilter covers the quick-search filter, which hides rows from
 * the model while grid coordinates still reach them. TestFillGrid fills the grid from a database
 * query. The helpers build each grid through SetAllRows with the header as its first row.
 */
#include "customerfixture.h"
#include "testregistry.h"

#include "common/exceptions.h"
#include "controls/highlightdelegate.h"
#include "controls/stringgrid.h"
#include "data/dbaccess.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QHeaderView>
#include <QTest>

namespace {

// A grid holding the header and data rows given; every row has the header's column count.
void fill(TKespStringGrid& grid, const QStringList& header, const QVector<QStringList>& data)
{
    // The header goes first so it becomes row 0 for SetAllRows.
    QVector<QStringList> rows{header};
    rows.append(data);
    grid.SetAllRows(rows);
}

QStringList headerTexts(const TKespStringGrid& grid)
{
    return grid.RowTexts(0);
}

// Column 0 numbers the rows, column 1 holds the keys to sort by.
void fillNumberedKeys(TKespStringGrid& grid, const QStringList& keys)
{
    QVector<QStringList> rows;
    for (int i = 0; i < keys.size(); ++i)
        rows.append({QString::number(i), keys.at(i)});
    // Column 0 keeps each row's original index, so a test can tell after a sort where every row
    // came from.
    fill(grid, {QStringLiteral("序号"), QStringLiteral("名称")}, rows);
}

} // namespace

class TestStringGrid : public QObject
{
    Q_OBJECT

private slots:
    void newGridHasHeaderAndOneEmptyRow()
    {
        TKespStringGrid grid;
        QCOMPARE(grid.ColCount(), 1);
        // Two grid rows but one model row: the header is not a model row, and the grid keeps one
        // empty data row even when it has no data.
        QCOMPARE(grid.RowCount(), 2);
        QCOMPARE(grid.model()->rowCount(), 1);
        // Data cells are not editable through the model.
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
    }

    void sortByColumn_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        // Plain text comparison: 10 precedes 100, which precedes 9.
        QTest::newRow("numbers sort as text")
            << QStringList{"10", "9", "100"} << false << QStringList{"10", "100", "9"};
        // Descending reverses the order exactly, as the keys are all different.
        QTest::newRow("numbers as text, descending")
            << QStringList{"10", "9", "100"} << true << QStringList{"9", "100", "10"};
        // GBK codes: 阿 B0A2, 北 B1B1, 中 D6D0 (Unicode order would be the reverse).
        QTest::newRow("Chinese by GBK code") << QStringList{"中", "阿", "北"} << false << QStringList{"阿", "北", "中"};
        // A GBK lead byte is at least 0x81, above every ASCII letter when bytes compare unsigned,
        // and Z sorts before z.
        QTest::newRow("bytes compare unsigned") << QStringList{"张", "z", "Z"} << false << QStringList{"Z", "z", "张"};
        // Outside GBK: an emoji keeps its GB18030 bytes (94 39 ...) instead of becoming "?".
        QTest::newRow("emoji keeps its bytes") << QStringList{"阿", "😀", "A"} << false << QStringList{"A", "😀", "阿"};
        // A key that is a prefix of another sorts first, and the empty key before all.
        QTest::newRow("shorter prefix first") << QStringList{"ab", "a", ""} << false << QStringList{"", "a", "ab"};
        QTest::newRow("equal keys keep order")
            << QStringList{"b", "a", "b", "a", "b"} << false << QStringList{"a", "a", "b", "b", "b"};
        // Descending is not a reversed ascending sort: equal keys still keep their earlier order.
        QTest::newRow("equal keys keep order, descending")
            << QStringList{"b", "a", "b", "a", "b"} << true << QStringList{"b", "b", "b", "a", "a"};
        QTest::newRow("one row") << QStringList{"x"} << false << QStringList{"x"};
        // clang-format on
    }

    void sortByColumn()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        TKespStringGrid grid;
        fillNumberedKeys(grid, keys);

        grid.SortByColumn(1, descending);

        QCOMPARE(GridColumn(grid, 1), expected);
        // Rows travel whole, and rows with equal keys keep their previous order.
        const QStringList numbers = GridColumn(grid, 0);
        // Each row's key is the one its original index points to, so whole rows moved, not single
        // cells.
        for (int row = 1; row < grid.RowCount(); ++row)
            QCOMPARE(grid.Cells(1, row), keys.at(numbers.at(row - 1).toInt()));
        // Grid row i pairs with numbers[i-1]; where two adjacent keys are equal, the earlier index
        // must come first.
        for (int i = 1; i < numbers.size(); ++i) {
            if (grid.Cells(1, i) == grid.Cells(1, i + 1))
                QVERIFY(numbers.at(i - 1).toInt() < numbers.at(i).toInt());
        }
        // SortByColumn itself writes no mark into the heading; only the heading clicks below add
        // one.
        QCOMPARE(headerTexts(grid), (QStringList{"序号", "名称"}));
    }

    void sortKeepsSelectionOnItsRow()
    {
        TKespStringGrid grid;
        fillNumberedKeys(grid, {"c", "a", "b"});
        grid.SetRow(1);

        grid.SortByColumn(1, false);

        // c was on row 1; ascending order a, b, c moves it to row 3, and the selection goes with
        // it to model row 2.
        QCOMPARE(grid.Row(), 3);
        QCOMPARE(grid.Cells(1, grid.Row()), QStringLiteral("c"));
        QVERIFY(grid.selectionModel()->isRowSelected(2, QModelIndex()));
    }

    void headerClicks_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<Qt::MouseButton>>("buttons");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("cities");
        // GBK codes: 上 C9CF, 北 B1B1, 广 B9E3.
        const QStringList unsorted{"上海", "北京", "广州"};
        QTest::newRow("first click ascending")
            << QList<int>{2} << QList<Qt::MouseButton>{Qt::LeftButton} << QStringList{"序号", "姓名", "▲城市"}
            << QStringList{"北京", "广州", "上海"};
        QTest::newRow("second click descending")
            << QList<int>{2, 2} << QList<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton}
            << QStringList{"序号", "姓名", "▼城市"} << QStringList{"上海", "广州", "北京"};
        // Each left click on the marked heading flips the direction, so the third click is
        // ascending again.
        QTest::newRow("third click ascending again")
            << QList<int>{2, 2, 2} << QList<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::LeftButton}
            << QStringList{"序号", "姓名", "▲城市"} << QStringList{"北京", "广州", "上海"};
        // A click on 姓名 moves the mark there and sorts ascending: 阿明, 王五, 张三, whose cities read
        // 北京, 上海, 广州; the ▼ on 城市 is removed.
        QTest::newRow("another heading takes the mark")
            << QList<int>{2, 2, 1} << QList<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::LeftButton}
            << QStringList{"序号", "▲姓名", "城市"} << QStringList{"北京", "上海", "广州"};
        QTest::newRow("right press does nothing") << QList<int>{2} << QList<Qt::MouseButton>{Qt::RightButton}
                                                  << QStringList{"序号", "姓名", "城市"} << unsorted;
        // A right press after two left clicks leaves the descending sort and its ▼ in place.
        QTest::newRow("right press keeps the mark")
            << QList<int>{2, 2, 1} << QList<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::RightButton}
            << QStringList{"序号", "姓名", "▼城市"} << QStringList{"上海", "广州", "北京"};
        // clang-format on
    }

    void headerClicks()
    {
        QFETCH(QList<int>, columns);
        QFETCH(QList<Qt::MouseButton>, buttons);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, cities);
        TKespStringGrid grid;
        fill(grid, {"序号", "姓名", "城市"}, {{"1", "王五", "上海"}, {"2", "阿明", "北京"}, {"3", "张三", "广州"}});
        // At 120 pixels each, all three headings fit in the 500-pixel-wide view, so every click
        // lands on its section.
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetColWidth(col, 120);
        grid.resize(500, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        QHeaderView* header = grid.horizontalHeader();
        for (int i = 0; i < columns.size(); ++i) {
            const int col = columns.at(i);
            // The middle of the section in the header viewport's coordinates, which the click
            // below uses.
            const QPoint middle(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                                header->height() / 2);
            QTest::mouseClick(header->viewport(), buttons.at(i), Qt::NoModifier, middle);
        }

        QCOMPARE(headerTexts(grid), headers);
        QCOMPARE(GridColumn(grid, 2), cities);
        // The model's header data must show the same texts as row 0, marks included.
        for (int col = 0; col < grid.ColCount(); ++col)
            QCOMPARE(grid.model()->headerData(col, Qt::Horizontal).toString(), headers.at(col));
    }

    void clearSortMarksSparesTheGivenColumn()
    {
        TKespStringGrid grid;
        fill(grid, {"▲甲", "▼乙", "丙", "▲▲丁"}, {{"", "", "", ""}});

        grid.ClearSortMarks(1);

        // Only one leading mark is stripped from each other heading, so ▲▲丁 keeps one.
        QCOMPARE(headerTexts(grid), (QStringList{"甲", "▼乙", "丙", "▲丁"}));
    }

    void deleteRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("selectedAfter");
        // The selected last row is deleted, so the selection moves to the new last row, 2.
        QTest::newRow("last of three, selected") << 3 << 3 << 3 << QStringList{"r1", "r2"} << 2;
        // Deleting above the selection shifts it up with its row: r3 goes from row 3 to row 2.
        QTest::newRow("middle, selection below") << 3 << 3 << 2 << QStringList{"r1", "r3"} << 2;
        QTest::newRow("first, selection above stays") << 3 << 1 << 1 << QStringList{"r2", "r3"} << 1;
        // Deleting the only data row leaves one empty data row, so RowCount stays 2.
        QTest::newRow("only data row leaves an empty row") << 1 << 1 << 1 << QStringList{""} << 1;
        // A row past the end, like row 0 below, is ignored and nothing changes.
        QTest::newRow("row past the end is ignored") << 2 << 2 << 3 << QStringList{"r1", "r2"} << 2;
        QTest::newRow("header row is kept") << 2 << 1 << 0 << QStringList{"r1", "r2"} << 1;
    }

    void deleteRow()
    {
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(int, deleted);
        QFETCH(QStringList, remaining);
        QFETCH(int, selectedAfter);
        TKespStringGrid grid;
        QVector<QStringList> data;
        for (int row = 1; row <= rows; ++row)
            data.append({QStringLiteral("r%1").arg(row), QStringLiteral("x")});
        fill(grid, {"键", "名称"}, data);
        grid.SetRow(selected);

        grid.DeleteRow(deleted);

        QCOMPARE(GridColumn(grid, 0), remaining);
        // RowCount counts the header and the model does not, hence the counts differ by one.
        QCOMPARE(grid.RowCount(), remaining.size() + 1);
        QCOMPARE(grid.model()->rowCount(), remaining.size());
        QCOMPARE(headerTexts(grid), (QStringList{"键", "名称"}));
        QCOMPARE(grid.Row(), selectedAfter);
        // Model row selectedAfter-1 is grid row selectedAfter.
        QVERIFY(grid.selectionModel()->isRowSelected(selectedAfter - 1, QModelIndex()));
    }

    void exchangeRows_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two data rows") << 1 << 3 << QStringList{"键", "r3", "r2", "r1"};
        // ExchangeRows treats the header row like any other: r2 becomes the heading and 键 moves to
        // row 2.
        QTest::newRow("with the header row") << 0 << 2 << QStringList{"r2", "r1", "键", "r3"};
        QTest::newRow("same row") << 2 << 2 << QStringList{"键", "r1", "r2", "r3"};
        // Rows run from 0 to 3, so 4 is out of range and, like a negative row, changes nothing.
        QTest::newRow("row past the end") << 1 << 4 << QStringList{"键", "r1", "r2", "r3"};
        QTest::newRow("negative row") << -1 << 1 << QStringList{"键", "r1", "r2", "r3"};
    }

    void exchangeRows()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QStringList, expected);
        TKespStringGrid grid;
        fill(grid, {"键", "值"}, {{"r1", "1"}, {"r2", "2"}, {"r3", "3"}});

        grid.ExchangeRows(a, b);

        QCOMPARE(GridColumn(grid, 0, 0), expected);
        const QHash<QString, QString> partners{{"键", "值"}, {"r1", "1"}, {"r2", "2"}, {"r3", "3"}};
        // Every row's second cell still belongs with its first, so whole rows were swapped.
        for (int row = 0; row < grid.RowCount(); ++row)
            QCOMPARE(grid.Cells(1, row), partners.value(grid.Cells(0, row)));
        // The model's heading follows whatever row 0 now holds.
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), expected.first());
    }

    void clearRowsEmptiesHeaderAndData()
    {
        TKespStringGrid grid;
        fill(grid, {"键", "值"}, {{"r1", "1"}, {"r2", "2"}});

        grid.ClearRows();

        // ClearRows keeps the column count but leaves only the header and one data row, both with
        // empty texts.
        QCOMPARE(grid.RowCount(), 2);
        QCOMPARE(grid.ColCount(), 2);
        QCOMPARE(grid.RowTexts(0), (QStringList{"", ""}));
        QCOMPARE(grid.RowTexts(1), (QStringList{"", ""}));
    }

    void rowAndColumnCountsKeepTexts()
    {
        TKespStringGrid grid;
        fill(grid, {"键", "值"}, {{"r1", "1"}});

        grid.SetRowCount(4);
        grid.SetColCount(3);
        grid.SetCell(2, 3, QStringLiteral("新"));

        // Grid row 3 is model row 2, so SetCell(2, 3) shows at model index (2, 2).
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->columnCount(), 3);
        // Widening pads the existing rows with empty cells and keeps their texts.
        QCOMPARE(grid.RowTexts(1), (QStringList{"r1", "1", ""}));
        QCOMPARE(grid.model()->index(2, 2).data().toString(), QStringLiteral("新"));

        grid.SetRowCount(2);
        grid.SetColCount(1);
        QCOMPARE(grid.RowTexts(0), QStringList{"键"});
        QCOMPARE(grid.RowTexts(1), QStringList{"r1"});
        // Shrinking drops the cell at column 2, row 3, and reading outside the grid gives an empty
        // string.
        QCOMPARE(grid.Cells(2, 3), QString());
    }

    void zeroWidthHidesColumn()
    {
        TKespStringGrid grid;
        fill(grid, {"键", "值"}, {{"r1", "1"}});

        grid.SetColWidth(0, 0);
        QVERIFY(grid.isColumnHidden(0));
        // A hidden column reports width 0; a positive width shows it again.
        QCOMPARE(grid.ColWidths(0), 0);

        grid.SetColWidth(0, 55);
        QVERIFY(!grid.isColumnHidden(0));
        QCOMPARE(grid.ColWidths(0), 55);
    }

    void autoSizeMeasuresAtMost31Rows_data()
    {
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<int>("longRow");
        QTest::addColumn<bool>("measured");
        // Grid rows 0 to 30, the header and the first 30 data rows, are measured; row 31 and later
        // are not.
        QTest::newRow("header") << 40 << 0 << true;
        QTest::newRow("30th data row of 40") << 40 << 30 << true;
        QTest::newRow("31st data row of 40") << 40 << 31 << false;
        QTest::newRow("last row of 30") << 30 << 30 << true;
        QTest::newRow("last row of 31") << 31 << 31 << false;
    }

    void autoSizeMeasuresAtMost31Rows()
    {
        QFETCH(int, dataRows);
        QFETCH(int, longRow);
        QFETCH(bool, measured);
        const QString shortText = QStringLiteral("短");
        const QString longText = QStringLiteral("很长很长很长很长的客户地址");
        TKespStringGrid grid;
        // dataRows+1 rows with the header at index 0, so longRow is a grid row number.
        QVector<QStringList> rows(dataRows + 1, QStringList{shortText, QString()});
        rows[longRow][0] = longText;
        grid.SetAllRows(rows);

        grid.AutoSizeColumns();

        const QFontMetrics metrics(grid.font());
        // Width is the widest measured text plus 24; an unmeasured long text leaves the width set
        // by 短.
        QCOMPARE(grid.ColWidths(0), metrics.horizontalAdvance(measured ? longText : shortText) + 24);
        // Column 1 is empty throughout, so only the 24 is left.
        QCOMPARE(grid.ColWidths(1), 24);
    }

    // Views and assistive technology rely on the model's signals matching its
    // changes: Qt's model tester checks them through fill, sort and removal.
    void modelPassesQtsModelTester()
    {
        TKespStringGrid grid;
        // The tester is attached before any change, so it checks every signal the steps below
        // emit.
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        fillNumberedKeys(grid, {QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("李四")});
        grid.SortByColumn(1, false);
        grid.SortByColumn(1, true);
        grid.ExchangeRows(1, 3);
        grid.DeleteRow(2);
        grid.SetRowCount(5);
        grid.SetCell(1, 4, QStringLiteral("赵六"));
        grid.SetColCount(3);
        grid.DeleteRow(1);
        grid.ClearRows();
        // After ClearRows the grid is back to its header and one empty row.
        QCOMPARE(grid.RowCount(), 2);
    }

    void cellsAndHeadersReachAssistiveTechnology()
    {
        TKespStringGrid grid;
        fill(grid, {"键", "会员姓名"}, {{"r1", "张三"}});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
        QVERIFY(table && table->tableInterface());
        // The column description comes from the header row.
        QCOMPARE(table->tableInterface()->columnDescription(1), QStringLiteral("会员姓名"));
        // Accessible row 0 is grid row 1, since the header is not among the table's cells.
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("张三"));
    }
};

KESP_TEST(TestStringGrid)

// The quick search's row filter: the rows shown, the rows and cells it keeps,
// and the highlighted matches.
class TestGridRowFilter : public QObject
{
    Q_OBJECT

private:
    // Column 0, the key, is hidden as on the customer page.
    void fillCustomers(TKespStringGrid& grid)
    {
        grid.SetSearchable(true);
        fill(grid, {"键", "姓名", "电话", "会员号"},
             {{"zs", "张三", "13812345678", "VIP001"},
              {"k2", "李四", "13900001111", "vip002"},
              {"k3", "赵四", "021-5555", "ＶＩＰ003"},
              {"k4", "曾小贤", "138", "V I P 004"}});
        // With column 0 hidden, its keys are not searched, as the hidden key column case shows.
        grid.SetColWidth(0, 0);
    }

    // The names in the rows the view shows.
    static QStringList shownNames(const TKespStringGrid& grid)
    {
        QStringList names;
        // Under a filter the model holds only the shown rows, so this walks the view, not the
        // grid.
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            names.append(grid.model()->index(row, 1).data().toString());
        return names;
    }

    // Whether the cell (view coordinates) shows the highlight colour anywhere.
    static bool highlightedInView(TKespStringGrid& grid, int viewRow, int col)
    {
        // Grabs the rendered viewport and scans every pixel of the cell for the exact
        // MatchBackground colour.
        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(grid.model()->index(viewRow, col));
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (image.pixelColor(x, y) == TMatchHighlightDelegate::MatchBackground)
                    return true;
            }
        }
        return false;
    }

private slots:
    void showsMatchingRows_data()
    {
        // clang-format off
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("selected"); // the grid row selected

        // zs matches 张三 and 赵四, whose readings both start with z then s; the selection goes to the
        // first shown row, grid row 1.
        QTest::newRow("pinyin initials") << "zs" << -1 << QStringList{"张三", "赵四"} << 1;
        QTest::newRow("full pinyin") << "zhaosi" << -1 << QStringList{"赵四"} << 3;
        QTest::newRow("initial of two") << "s" << -1 << QStringList{"张三", "李四", "赵四"} << 1;
        QTest::newRow("surname zeng") << "zxx" << -1 << QStringList{"曾小贤"} << 4;
        QTest::newRow("digits in any column") << "138" << -1 << QStringList{"张三", "曾小贤"} << 1;
        // 138 is only in the phone column, so limiting the search to column 1 shows nothing and
        // Row() is -1.
        QTest::newRow("digits in the name column") << "138" << 1 << QStringList{} << -1;
        QTest::newRow("chosen column") << "021" << 2 << QStringList{"赵四"} << 3;
        // vIp0 matches VIP001, vip002, the full-width ＶＩＰ003 and the spaced V I P 004 alike.
        QTest::newRow("letter case, full width, blanks") << "vIp0" << 3 << QStringList{"张三", "李四", "赵四", "曾小贤"} << 1;
        QTest::newRow("hidden key column is not searched") << "k2" << -1 << QStringList{} << -1;
        // Unlike the matcher alone, which matches nothing for an empty query, the filter then
        // shows every row.
        QTest::newRow("empty query shows every row") << "" << -1 << QStringList{"张三", "李四", "赵四", "曾小贤"} << 1;
        // clang-format on
    }

    void showsMatchingRows()
    {
        QFETCH(QString, query);
        QFETCH(int, column);
        QFETCH(QStringList, names);
        QFETCH(int, selected);
        TKespStringGrid grid;
        fillCustomers(grid);
        grid.SetRowFilter(query, column);
        QCOMPARE(shownNames(grid), names);
        QCOMPARE(grid.ShownRowCount(), names.size());
        QCOMPARE(grid.Row(), selected);
        // Grid coordinates still reach every row.
        QCOMPARE(grid.RowCount(), 5);
        QCOMPARE(grid.Cells(1, 2), QStringLiteral("李四"));
    }

    // Typing on narrows the rows shown; deleting a character widens them again.
    void typingOnAndBack()
    {
        TKespStringGrid grid;
        fillCustomers(grid);
        // z also matches 曾 through zeng; zh drops it, and zhan keeps only 张三.
        const QList<QPair<QString, QStringList>> steps{{"z", {"张三", "赵四", "曾小贤"}},
                                                       {"zh", {"张三", "赵四"}},
                                                       {"zhan", {"张三"}},
                                                       {"zh", {"张三", "赵四"}},
                                                       {"", {"张三", "李四", "赵四", "曾小贤"}}};
        for (const auto& step : steps) {
            grid.SetRowFilter(step.first);
            QCOMPARE(shownNames(grid), step.second);
        }
        // The customer chosen among the matches stays chosen when the box is cleared.
        grid.SetRowFilter(QStringLiteral("zhao"));
        grid.SetRowFilter(QString());
        // 赵四 was the only match for zhao, so its row stays selected once all rows show again.
        QCOMPARE(grid.Cells(1, grid.Row()), QStringLiteral("赵四"));
    }

    // Under a filter, the grid's operations keep working on grid rows, the
    // view and Qt's model tester agree, and a fill shows every row again.
    void operationsUnderAFilter()
    {
        TKespStringGrid grid;
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        fillCustomers(grid);
        grid.SetRowFilter(QStringLiteral("s"));
        QCOMPARE(shownNames(grid), (QStringList{"张三", "李四", "赵四"}));

        grid.SetCell(1, 2, QStringLiteral("李斯"));
        // The edited name 李斯 still matches s, so the row stays shown with its new text.
        QCOMPARE(shownNames(grid), (QStringList{"张三", "李斯", "赵四"}));
        grid.SortByColumn(2, true);
        // Descending by phone as text: 13900001111, 13812345678, 138, 021-5555, which among the
        // shown rows puts 李斯 first.
        QCOMPARE(shownNames(grid), (QStringList{"李斯", "张三", "赵四"}));
        grid.SetRow(2);
        QCOMPARE(grid.Cells(1, grid.Row()), QStringLiteral("张三"));
        // Deletes 张三 by its grid row; RowCount drops from 5 to 4.
        grid.DeleteRow(grid.Row());
        QCOMPARE(shownNames(grid), (QStringList{"李斯", "赵四"}));
        QCOMPARE(grid.RowCount(), 4);
        // A row added later shows, filter or not.
        grid.SetRowCount(5);
        grid.SetCell(1, 4, QStringLiteral("王五"));
        QCOMPARE(shownNames(grid), (QStringList{"李斯", "赵四", "王五"}));
        grid.SetRowFilter(QStringLiteral("ww"));
        QCOMPARE(shownNames(grid), (QStringList{"王五"}));
        // Cutting to three grid rows removes 王五's row, the only match for ww.
        grid.SetRowCount(3);
        QCOMPARE(shownNames(grid), QStringList{});

        fillCustomers(grid);
        // A new fill drops the filter.
        QVERIFY(!grid.RowFiltered());
        QCOMPARE(grid.ShownRowCount(), 4);

        // An empty list keeps its empty row, where a new customer goes.
        grid.ClearRows();
        grid.SetRowFilter(QStringLiteral("ww"));
        // The one empty data row stays shown even though it cannot match ww.
        QCOMPARE(grid.ShownRowCount(), 1);
        grid.SetCell(1, 1, QStringLiteral("李四"));
        // Text written into that row shows, matching or not.
        QCOMPARE(shownNames(grid), QStringList{QStringLiteral("李四")});
    }

    void highlightsTheMatchedCells()
    {
        TKespStringGrid grid;
        fillCustomers(grid);
        grid.resize(600, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.SetRowFilter(QStringLiteral("138"));
        // 138 is in the phone column only, so only that cell of the first shown row is
        // highlighted.
        QVERIFY(highlightedInView(grid, 0, 2));
        QVERIFY(!highlightedInView(grid, 0, 1));
        grid.SetRowFilter(QStringLiteral("zs"));
        QVERIFY(highlightedInView(grid, 0, 1));
        QVERIFY(!highlightedInView(grid, 0, 2));
        grid.SetRowFilter(QString());
        // Clearing the filter removes every highlight.
        QVERIFY(!highlightedInView(grid, 0, 1));
    }
};

KESP_TEST(TestGridRowFilter)

class TestFillGrid : public QObject
{
    Q_OBJECT

private:
    // %1 takes an extra where condition, and the quoted aliases become the headings.
    const QString m_select = QStringLiteral(
        "select sGUID as \"sGUID\", TypeName as \"所属类别\", Kesp200001 as \"会员号码\", Kesp200002 as \"会员姓名\" "
        " from Customer a, UserType b where a.TypeID=b.ID %1 order by sGUID");

private slots:
    void fillsHeaderAndTrimmedTexts()
    {
        TestDatabase db;
        REQUIRE_DATABASE(db);
        // Statements are separated by @#@; each customer row takes its TypeID from the one
        // inserted type, and '' gives O'Brien its quote.
        DbExecute(QStringLiteral("insert into UserType (TypeName) values ('批发客户')@#@"
                                 "insert into Customer (sGUID, TypeID, Kesp200001, Kesp200002) "
                                 "select 'G1', ID, '  007 ', '张三' from UserType@#@"
                                 "insert into Customer (sGUID, TypeID, Kesp200001, Kesp200002) "
                                 "select 'G2', ID, '12345678901234567890', null from UserType@#@"
                                 "insert into Customer (sGUID, TypeID, Kesp200001, Kesp200002) "
                                 "select 'G3', ID, '', '很长很长的客户姓名 O''Brien' from UserType"));
        TKespStringGrid grid;
        // The grid starts with another column count, a marked heading and old data, all of which
        // the fill must replace.
        fill(grid, {"▲旧标题"}, {{"旧"}});

        FillGrid(m_select.arg(QString()), &grid);

        QCOMPARE(grid.ColCount(), 4);
        QCOMPARE(grid.RowCount(), 4);
        QCOMPARE(grid.RowTexts(0), (QStringList{"sGUID", "所属类别", "会员号码", "会员姓名"}));
        // Surrounding blanks are trimmed: '  007 ' becomes 007.
        QCOMPARE(grid.RowTexts(1), (QStringList{"G1", "批发客户", "007", "张三"}));
        // A NULL name reads as an empty string.
        QCOMPARE(grid.RowTexts(2), (QStringList{"G2", "批发客户", "12345678901234567890", ""}));
        QCOMPARE(grid.RowTexts(3), (QStringList{"G3", "批发客户", "", "很长很长的客户姓名 O'Brien"}));
        const QFontMetrics metrics(grid.font());
        // Columns are auto-sized after the fill to the widest text plus 24, here the long name and
        // the sGUID heading.
        QCOMPARE(grid.ColWidths(3), metrics.horizontalAdvance(grid.Cells(3, 3)) + 24);
        QCOMPARE(grid.ColWidths(0), metrics.horizontalAdvance(QStringLiteral("sGUID")) + 24);
    }

    void emptyResultKeepsWidthsAndShowsOneEmptyRow()
    {
        TestDatabase db;
        REQUIRE_DATABASE(db);
        TKespStringGrid grid;
        fill(grid, {"▲键", "类别", "号码", "姓名", "多余"}, {{"G9", "a", "b", "c", "d"}});
        const QList<int> widths{0, 70, 80, 90, 100};
        for (int col = 0; col < widths.size(); ++col)
            grid.SetColWidth(col, widths.at(col));

        FillGrid(m_select.arg(QStringLiteral("and 1=0")), &grid);

        // No result rows still leave one empty data row.
        QCOMPARE(grid.RowCount(), 2);
        QCOMPARE(grid.ColCount(), 4);
        QCOMPARE(grid.RowTexts(0), (QStringList{"sGUID", "所属类别", "会员号码", "会员姓名"}));
        // The customer count reads 0 when cell (0, 1) is empty.
        QCOMPARE(grid.RowTexts(1), (QStringList{"", "", "", ""}));
        // An empty result leaves the widths as they were, the hidden width 0 included, instead of
        // auto-sizing.
        for (int col = 0; col < grid.ColCount(); ++col)
            QCOMPARE(grid.ColWidths(col), widths.at(col));
    }

    void failedQueryLeavesGridAsItWas()
    {
        TestDatabase db;
        REQUIRE_DATABASE(db);
        TKespStringGrid grid;
        fill(grid, {"键", "值"}, {{"r1", "1"}});

        QVERIFY_THROWS_EXCEPTION(EDBException, FillGrid(QStringLiteral("select * from NoSuchTable"), &grid));

        // The grid is untouched when the query fails: same rows, same texts.
        QCOMPARE(grid.RowCount(), 2);
        QCOMPARE(grid.RowTexts(1), (QStringList{"r1", "1"}));
    }
};

KESP_DB_TEST(TestFillGrid)

#include "teststringgrid.moc"
