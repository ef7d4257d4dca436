/*
 * Fills a QTreeWidget with FillListView from a query on a fresh TestDatabase. The test expects one
 * item per result row, in the query's order, with the item already in the view dropped and the
 * column count unchanged.
 */
#include "testdatabase.h"

#include "controls/listviewfill.h"
#include "data/dbaccess.h"

#include <QTest>
#include <QTreeWidget>

// A report-style list filled from a whole query.
class TestListViewFill : public QObject
{
    Q_OBJECT
private slots:
    // A new TestDatabase for each test function, so inserted rows never carry over from one test
    // to the next.
    void init() { m_db.reset(new TestDatabase); }
    void cleanup() { m_db.reset(); }
    void fillsEveryRowAndColumn();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestListViewFill::fillsEveryRowAndColumn()
{
    REQUIRE_DATABASE(*m_db);
    DbExecute(QStringLiteral("insert into DiyRemark (DiyText, Remark) values ('Kesp200003', ' 男 ')@#@"
                             "insert into DiyRemark (DiyText, Remark) values ('Kesp200004', NULL)@#@"
                             "insert into DiyRemark (DiyText, Remark) values ('Kesp200003', '女')"));
    QTreeWidget view;
    view.setColumnCount(2);
    view.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("old")}));
    FillListView(QStringLiteral("select DiyText, Remark from DiyRemark order by DiyText, Remark"), &view);
    // Three, not four: the stale item is cleared before the fill.
    QCOMPARE(view.topLevelItemCount(), 3);
    QCOMPARE(view.columnCount(), 2);
    QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("Kesp200003"));
    // The blanks around the text are kept as stored.
    QCOMPARE(view.topLevelItem(0)->text(1), QStringLiteral(" 男 "));
    // A NULL Remark reads as an empty string.
    QCOMPARE(view.topLevelItem(2)->text(1), QString());
    // An edited cell keeps its new text.
    view.topLevelItem(1)->setText(1, QStringLiteral("女士"));
    QCOMPARE(view.topLevelItem(1)->text(1), QStringLiteral("女士"));
}

KESP_DB_TEST(TestListViewFill)
#include "testlistviewfill.moc"
