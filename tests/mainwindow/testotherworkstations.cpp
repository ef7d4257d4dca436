/*
 * Tests that one workstation's main window follows changes another makes to the shared PostgreSQL
 * database, and skips on other engines. The window is opened through OpenMainWindow, while
 * m_other, a second TDbAccess connection, writes plain SQL. The QTRY_ macros wait for the window
 * to refresh by itself; nothing in the test asks it to. cleanup deletes pop-ups still open before
 * the window, then drops the second connection and the fixture.
 */
#include "alamrows.h"
#include "customerfixture.h"
#include "guitest.h"
#include "mainwindowtest.h"

#include "common/clock.h"
#include "controls/stringgrid.h"
#include "data/dbaccess.h"
#include "mainwindow/mainwindow.h"
#include "reminders/alam.h"
#include "reminders/alamlist.h"
#include "reminders/alampopup.h"

#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

const QDate Today(2026, 12, 11);

} // namespace

// The main window of one workstation while another changes the shared
// PostgreSQL database: the pages show the other's changes by themselves, the
// operator's place in them kept, and a pop-up of a reminder deleted there closes.
class TestOtherWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void customerPageFollows();
    void reminderDeletedElsewhere();

private:
    TKespStringGrid* grid() const { return Child<TKespStringGrid>(m_window.get(), "StringGrid1"); }
    // Key of the selected customer: column 0 of the grid's current row.
    QString selectedKey() const { return grid()->Cells(0, grid()->Row()); }
    QString countPanel() const { return Child<QLabel>(m_window.get(), "statPanel1")->text(); }

    std::unique_ptr<CustomerFixture> m_fixture;
    std::unique_ptr<TFormMain> m_window;
    // The other workstation's connection.
    std::unique_ptr<TDbAccess> m_other;
};

void TestOtherWorkstations::init()
{
    MessageTesting::takeShown();
    m_fixture = std::make_unique<CustomerFixture>();
    REQUIRE_DATABASE(m_fixture->db);
    if (m_fixture->db.engine() != TestEngine::Postgres)
        QSKIP("workstations share a server database");
    m_other = std::make_unique<TDbAccess>();
    m_other->Connect();
}

void TestOtherWorkstations::cleanup()
{
    for (TFormShowAlam* popup : OpenPopups())
        delete popup;
    m_window.reset();
    m_other.reset();
    m_fixture.reset();
}

void TestOtherWorkstations::customerPageFollows()
{
    m_fixture->setTitles({{1, QStringLiteral("号码")}});
    const int category = m_fixture->addCategory(QStringLiteral("零售"));
    const QString first = m_fixture->addCustomer(category, {{1, QStringLiteral("甲")}});
    const QString second = m_fixture->addCustomer(category, {{1, QStringLiteral("乙")}});
    OpenMainWindow(m_window);
    // Row 0 is the header, so row 2 is the second customer.
    grid()->SetRow(2);
    QCOMPARE(selectedKey(), second);

    m_other->ExecuteBatch(
        QStringLiteral("insert into Customer (sGUID, TypeID, Kesp200001) values ('NEW', %1, '丙')").arg(category));
    // An insert elsewhere must keep the same customer selected, not merely the same row, and
    // update the count panel.
    QTRY_COMPARE(GridColumn(*grid(), 0), (QStringList{first, second, QStringLiteral("NEW")}));
    QCOMPARE(selectedKey(), second);
    QCOMPARE(countPanel(), QStringLiteral("当前客户记录数:3"));

    m_other->ExecuteBatch(QStringLiteral("update Customer set Kesp200001='乙改' where sGUID='%1'").arg(second));
    // Column 2 holds field 1, and row 2 still holds the second customer.
    QTRY_COMPARE(grid()->Cells(2, 2), QStringLiteral("乙改"));

    m_other->ExecuteBatch(QStringLiteral("delete from Customer where sGUID='%1'").arg(first));
    // Deleting the first customer moves the selected one up to row 1, and it must stay selected.
    QTRY_COMPARE(GridColumn(*grid(), 0), (QStringList{second, QStringLiteral("NEW")}));
    QCOMPARE(selectedKey(), second);
    QCOMPARE(countPanel(), QStringLiteral("当前客户记录数:2"));

    m_other->ExecuteBatch(QStringLiteral("insert into UserType (TypeName) values ('批发')"));
    const auto* tree = Child<QTreeWidget>(m_window.get(), "tv1");
    QTRY_COMPARE(tree->findItems(QStringLiteral("批发"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

// The reminder page drops the row, and the pop-up closes by itself.
void TestOtherWorkstations::reminderDeletedElsewhere()
{
    const QString id = InsertAlam({RepeatOnce, Today, 9, 0, 0, QStringLiteral("回访")});
    // Thirty seconds before the reminder is due, so the list shows it but no pop-up has opened;
    // moving the clock past 09:00 opens one.
    Clock::setTestNow(QDateTime(Today, QTime(8, 59, 30)));
    OpenMainWindow(m_window);
    Child<QTabWidget>(m_window.get(), "pgcntrl1")->setCurrentIndex(1);
    const auto* list = Child<TAlamListView>(m_window.get(), "lv1");
    QCOMPARE(ListColumn(list, 0), QStringList{id});
    Clock::setTestNow(QDateTime(Today, QTime(9, 0, 30)));
    QTRY_COMPARE(OpenPopups().size(), 1);

    // Deleting the row elsewhere must close the pop-up and empty the list, with no message shown.
    m_other->ExecuteBatch(QStringLiteral("delete from Alam where ID=%1").arg(id));
    QTRY_COMPARE(OpenPopups().size(), 0);
    QTRY_COMPARE(ListColumn(list, 0), QStringList());
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

KESP_DB_TEST(TestOtherWorkstations)
#include "testotherworkstations.moc"
