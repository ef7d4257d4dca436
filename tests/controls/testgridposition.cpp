/*
 * Checks that a TGridPosition taken from a grid puts it back after SetAllRows replaces every row:
 * the sort mark and order, the selected key and the top visible row. The position must be captured
 * after the selection and scroll are set and before the refill. When the selected key is gone, the
 * selection keeps its row number.
 */
#include "testregistry.h"

#include "controls/gridposition.h"
#include "controls/stringgrid.h"

#include <QScrollBar>
#include <QTest>

namespace {

// Keys K0..K(count-1) in column 0, names N0000.. in the same order in column 1.
QVector<QStringList> rows(int count, const QString& skipped = QString())
{
    // Row 0 is the header, so key Ki lands on grid row i+1 unless an earlier key was skipped.
    QVector<QStringList> rows{{QStringLiteral("键"), QStringLiteral("名称")}};
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("K%1").arg(i);
        if (key != skipped)
            rows.append({key, QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'))});
    }
    return rows;
}

} // namespace

// A grid refilled under the operator's eyes: he stays on the same customer,
// sees the same rows at the top and keeps his sort.
class TestGridPosition : public QObject
{
    Q_OBJECT
private slots:
    void refillKeepsThePlace();
    void goneRowLeavesTheSelectionInPlace();
};

void TestGridPosition::refillKeepsThePlace()
{
    TKespStringGrid grid;
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetAllRows(rows(200));
    grid.SetCell(1, 0, TKespStringGrid::DescendingMark + grid.Cells(1, 0));
    // Descending by name puts N0199 on row 1, so row 150 holds K50 and row 141 holds K59.
    grid.SortByColumn(1, true);
    grid.SetRow(150);
    const QString selected = grid.Cells(0, 150);
    // Scroll value 140 puts model row 140, which is grid row 141, at the top, since grid row r is
    // model row r-1; the same offset is why rowAt(0) gets +1 below.
    grid.verticalScrollBar()->setValue(140);
    const QString top = grid.Cells(0, 141);

    const TGridPosition position(&grid);
    grid.SetAllRows(rows(201));
    position.Restore(&grid);

    QCOMPARE(grid.Cells(1, 0), TKespStringGrid::DescendingMark + QStringLiteral("名称"));
    QCOMPARE(grid.Cells(1, 1), QStringLiteral("N0200"));
    QCOMPARE(grid.Cells(0, grid.Row()), selected);
    QCOMPARE(grid.Cells(0, grid.rowAt(0) + 1), top);
}

void TestGridPosition::goneRowLeavesTheSelectionInPlace()
{
    TKespStringGrid grid;
    grid.SetAllRows(rows(10));
    grid.SetRow(4);
    const TGridPosition position(&grid);
    grid.SetAllRows(rows(10, QStringLiteral("K3")));
    position.Restore(&grid);
    // Row 4 held K3; with K3 gone, K4 moves up into row 4 and the selection stays on that row.
    QCOMPARE(grid.Row(), 4);
    QCOMPARE(grid.Cells(0, 4), QStringLiteral("K4"));
}

KESP_TEST(TestGridPosition)
#include "testgridposition.moc"
