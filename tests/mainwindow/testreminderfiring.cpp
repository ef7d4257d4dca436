/*
 * Runs the real main window on a test clock so that its one-second timer fires reminders from the
 * Alam table, then checks what the pop-up's choices store and how the reminder page's list
 * follows. init drains old messages and builds a fresh CustomerFixture. Each test inserts its rows
 * before the window opens, sets the clock just before the due minute, and calls popUpAt to move
 * the clock past it and wait for exactly one pop-up. cleanup deletes any pop-up still open, then
 * the window, then the fixture.
 */
#include "alamrows.h"
#include "customerfixture.h"
#include "guitest.h"
#include "mainwindowtest.h"

#include "common/clock.h"
#include "common/messages.h"
#include "data/dbaccess.h"
#include "mainwindow/mainwindow.h"
#include "reminders/alam.h"
#include "reminders/alamlist.h"
#include "reminders/alampopup.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

const int TitleColumn = 3;
// Index of the list's state column: blank for a pending reminder, StateSeen once it is confirmed.
const int StateColumn = 5;
// Fixed day that every time in this file is built on, so the due minute never depends on the real
// clock.
const QDate Today(2026, 12, 11);

} // namespace

// Reminders coming due while the real main window runs: its one-second timer
// shows the pop-up, and the pop-up's choices reach the row and the page's list.
class TestReminderFiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firesDuringTheLogin();
    void choicesChangeTheRowAndTheList_data();
    void choicesChangeTheRowAndTheList();
    void snoozeUnderMissedLeavesTheList();
    void failingChoiceKeepsTheList();

private:
    // Logs in at `now` with the reminder page shown.
    void openMainWindow(const QDateTime& now);
    // Moves the clock to `now` and waits for the timer's next tick to show
    // one pop-up; null when it does not.
    TFormShowAlam* popUpAt(const QDateTime& now);
    // Looked up by object name on each call, so it always reads the list of the window currently
    // in m_window.
    TAlamListView* list() const { return Child<TAlamListView>(m_window.get(), "lv1"); }

    // Owns the test database; it is reset after the window that reads from it.
    std::unique_ptr<CustomerFixture> m_fixture;
    std::unique_ptr<TFormMain> m_window;
};

void TestReminderFiring::init()
{
    // Drops messages left by earlier tests, so the final takeShown comparisons see only this
    // test's.
    MessageTesting::takeShown();
    m_fixture = std::make_unique<CustomerFixture>();
    REQUIRE_DATABASE(m_fixture->db);
}

void TestReminderFiring::cleanup()
{
    // Pop-ups still open are deleted before the window goes, so a test that fails mid-way leaves
    // none for the next one.
    for (TFormShowAlam* popup : OpenPopups())
        delete popup;
    m_window.reset();
    m_fixture.reset();
}

void TestReminderFiring::openMainWindow(const QDateTime& now)
{
    // The clock is set before the window exists, so its first fill and its timer both start from
    // `now`.
    Clock::setTestNow(now);
    OpenMainWindow(m_window);
    // Tab 1 holds the reminder page whose list these tests read.
    Child<QTabWidget>(m_window.get(), "pgcntrl1")->setCurrentIndex(1);
}

TFormShowAlam* TestReminderFiring::popUpAt(const QDateTime& now)
{
    Clock::setTestNow(now);
    // qWaitFor keeps events running for up to 5000 ms so the timer can tick. No pop-up in time, or
    // more than one, gives null. For example, a 23:20 reminder with the clock at 23:20:30 shows
    // one pop-up at the next tick.
    return QTest::qWaitFor([] { return !OpenPopups().isEmpty(); }, 5000) && OpenPopups().size() == 1
        ? OpenPopups().first()
        : nullptr;
}

// The timer runs from the window's creation: a reminder due while the login
// window waits pops up over it.
void TestReminderFiring::firesDuringTheLogin()
{
    // Daily reminder due at 9:00. The clock starts two seconds earlier, so nothing is due while
    // the window is being built.
    InsertAlam({RepeatDaily, Today, 9, 0, 0, QStringLiteral("早会")});
    Clock::setTestNow(QDateTime(Today, QTime(8, 59, 58)));
    // Built directly rather than through OpenMainWindow, so the test can answer the login modal
    // itself.
    m_window = std::make_unique<TFormMain>();
    TFormShowAlam* popup = nullptr;
    // Runs inside the login's modal loop. The pop-up must appear while the login waits, and only
    // then does Return accept the login so FormShow can return.
    OnNextModal([this, &popup](QWidget* login) {
        popup = popUpAt(QDateTime(Today, QTime(9, 0, 0)));
        QTest::keyClick(login, Qt::Key_Return);
    });
    QVERIFY(m_window->FormShow());
    QVERIFY(popup);
    QCOMPARE(Child<QPushButton>(popup, "btnOkSave")->text(), QStringLiteral("看到了"));
}

void TestReminderFiring::choicesChangeTheRowAndTheList_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("snoozeItem");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QStringList>("listedStates");

    // btnOkSave keeps the 23:20 time, sets bLook to 1, and the row is listed as StateSeen.
    QTest::newRow("seen") << "btnOkSave" << "" << QStringList{"2026-12-11", "23", "20", "1"}
                          << QStringList{StateSeen};
    // Deleting leaves no stored row and no list item.
    QTest::newRow("deleted") << "btnOkDel" << "" << QStringList() << QStringList();
    // N11 moves 23:20 an hour on across midnight: 0:20 on the next day, bLook still 0 and the
    // state blank.
    QTest::newRow("an hour later") << "btnCon" << "N11" << QStringList{"2026-12-12", "0", "20", "0"}
                                   << QStringList{QString()};
    // N31 adds three minutes, so 23:20 becomes 23:23 on the same day.
    QTest::newRow("3 minutes later") << "btnCon" << "N31" << QStringList{"2026-12-11", "23", "23", "0"}
                                     << QStringList{QString()};
    // clang-format on
}

void TestReminderFiring::choicesChangeTheRowAndTheList()
{
    QFETCH(QString, button);
    QFETCH(QString, snoozeItem);
    QFETCH(QStringList, row);
    QFETCH(QStringList, listedStates);
    const QString id = InsertAlam({RepeatOnce, Today, 23, 20, 1, QStringLiteral("回访")});
    // Opened 30 seconds before the due minute, so the list already shows the reminder but no
    // pop-up has appeared.
    openMainWindow(QDateTime(Today, QTime(23, 19, 30)));
    QCOMPARE(ListColumn(list(), 0), QStringList{id});

    TFormShowAlam* popup = popUpAt(QDateTime(Today, QTime(23, 20, 30)));
    QVERIFY(popup);
    // In the snooze cases btnCon alone does not settle the choice; the named action on the pop-up
    // is triggered next.
    QTest::mouseClick(Child<QPushButton>(popup, qPrintable(button)), Qt::LeftButton);
    if (!snoozeItem.isEmpty())
        Child<QAction>(popup, qPrintable(snoozeItem))->trigger();

    const QString stored = QStringLiteral("select AlamDate,iHour,iMinute,bLook from Alam where ID=%1").arg(id);
    // Retried while events run, as the write may land after the click. value(0) is an empty list
    // once the row is gone, which matches the deleted case.
    QTRY_COMPARE(CustomerFixture::rows(stored).value(0), row);
    QCOMPARE(ListColumn(list(), StateColumn), listedStates);
    QCOMPARE(OpenPopups().size(), 0);
    // No choice shows any message box.
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

// A snooze refills the list under its filter: a snoozed reminder is no
// longer missed, so "错过" no longer lists it.
void TestReminderFiring::snoozeUnderMissedLeavesTheList()
{
    const QString id = InsertAlam({RepeatOnce, Today, 10, 0, 1, QStringLiteral("回访")});
    openMainWindow(QDateTime(Today, QTime(9, 59, 30)));
    TFormShowAlam* popup = popUpAt(QDateTime(Today, QTime(10, 0, 5)));
    QVERIFY(popup);

    // An hour after its due time the unanswered reminder counts as missed, so 错过 lists it.
    Clock::setTestNow(QDateTime(Today, QTime(11, 0, 5)));
    ClickRadio(Child<QWidget>(m_window.get(), "rdAlam"), QStringLiteral("错过"));
    QCOMPARE(ListColumn(list(), 0), QStringList{id});

    // Snoozes three minutes from the clock's 11:00:05, giving 11:03. The reminder is no longer
    // missed, so the refill drops it.
    Child<QAction>(popup, "N31")->trigger();
    QTRY_COMPARE(ListColumn(list(), 0), QStringList());
    QCOMPARE(CustomerFixture::rows(QStringLiteral("select iHour,iMinute from Alam")),
             (QList<QStringList>{{"11", "3"}}));
}

void TestReminderFiring::failingChoiceKeepsTheList()
{
    const QString id = InsertAlam({RepeatOnce, Today, 10, 0, 1, QStringLiteral("回访")});
    openMainWindow(QDateTime(Today, QTime(9, 59, 30)));
    TFormShowAlam* popup = popUpAt(QDateTime(Today, QTime(10, 0, 5)));
    QVERIFY(popup);
    // Dropped after the pop-up is shown, so the failure hits the pop-up's write and not the list's
    // fill.
    DbExecute(QStringLiteral("drop table Alam"));

    QTest::mouseClick(Child<QPushButton>(popup, "btnOkSave"), Qt::LeftButton);
    Shown shown;
    // takeShown empties the store on every call, so messages are gathered across polls until the
    // first one arrives.
    QVERIFY(QTest::qWaitFor([&shown] {
        shown += MessageTesting::takeShown();
        return !shown.isEmpty();
    }));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().caption, QStringLiteral("错误"));
    QVERIFY2(shown.first().text.startsWith(QStringLiteral("数据库操作失败！")), qPrintable(shown.first().text));
    // The row stays listed with its blank state, just as before the failed choice.
    QCOMPARE(ListColumn(list(), 0), QStringList{id});
    QCOMPARE(ListColumn(list(), StateColumn), QStringList{QString()});
}

KESP_DB_TEST(TestReminderFiring)
#include "testreminderfiring.moc"
