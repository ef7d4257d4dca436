/*
 * Tests the list of reminders that came due while the program was not running. Each run creates a
 * TFormMain at a fixed test time, logs in by pressing Return, and waits until the first reminder
 * check writes its minute into State.ini. runOnceAt does this for the earlier run and fails if a
 * missed list opens then. startAt does it for the later run and hands the list, if one opens, to a
 * callback. The six reminders inserted in init serve every case; the data table sets the two run
 * times and the rows expected.
 */
#include "alamrows.h"
#include "customerfixture.h"
#include "guitest.h"

#include "common/clock.h"
#include "common/globals.h"
#include "common/messages.h"
#include "mainwindow/mainwindow.h"
#include "reminders/alam.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The day all six reminders in init are set on.
const QDate Day(2026, 12, 12);

QDateTime at(const QDate& date, int hour, int minute, int second = 0)
{
    return QDateTime(date, QTime(hour, minute, second));
}

// The rows of the missed list as "time | repeat | title | content".
QStringList missedRows(QWidget* window)
{
    QStringList rows;
    const auto* list = Child<QTreeWidget>(window, "lvMissed");
    // Without an lvMissed child the loop does not run and the result is empty.
    for (int row = 0; list && row < list->topLevelItemCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells.append(list->topLevelItem(row)->text(column));
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

} // namespace

// The reminders that came due while the program was not running, listed once
// after the next login: the program keeps the moment of its last check in a
// state file, and the test clock jumps between two runs.
class TestMissedReminders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listedAfterTheNextLogin_data();
    void listedAfterTheNextLogin();
    void opensAReminderToModify();

private:
    // Runs the program at `now` until its first reminder check is kept.
    void runOnceAt(const QDateTime& now);
    // Starts the program at `now`, logs in and runs action on the window
    // that comes next; false when none came.
    bool startAt(const QDateTime& now, const std::function<void(QWidget*)>& action);
    QDateTime lastCheck() const;

    std::unique_ptr<CustomerFixture> m_fixture;
    std::unique_ptr<TFormMain> m_window;
};

void TestMissedReminders::init()
{
    MessageTesting::takeShown();
    m_fixture = std::make_unique<CustomerFixture>();
    REQUIRE_DATABASE(m_fixture->db);
    // The 08:10 reminder appears in no expected list, and the 09:30 one falls after every start
    // time used.
    InsertAlam({RepeatDaily, Day, 7, 30, 0, QStringLiteral("晨会")});
    InsertAlam({RepeatOnce, Day, 8, 0, 0, QStringLiteral("回访'王先生' 😀")});
    InsertAlam({RepeatOnce, Day, 8, 10, 0, QStringLiteral("已看过"), QString(), AdminName, true});
    InsertAlam({RepeatMonthly, Day, 6, 0, 12, QStringLiteral("月结")});
    InsertAlam({RepeatWeekly, Day, 23, 59, 1234567, QStringLiteral("周报")});
    InsertAlam({RepeatOnce, Day, 9, 30, 0, QStringLiteral("稍后")});
}

void TestMissedReminders::cleanup()
{
    m_window.reset();
    m_fixture.reset();
    Clock::useSystemClock();
    MessageTesting::takeShown();
}

QDateTime TestMissedReminders::lastCheck() const
{
    QFile state(AppPath + QStringLiteral("State.ini"));
    // The text after the first '=' is read as a time to the second; a missing file gives an
    // invalid QDateTime, which no checked minute equals.
    return state.open(QIODevice::ReadOnly)
        ? QDateTime::fromString(QString::fromLatin1(state.readAll()).section(QLatin1Char('='), 1).trimmed(),
                                QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        : QDateTime();
}

void TestMissedReminders::runOnceAt(const QDateTime& now)
{
    // The callback fails the test if a missed list appears, and startAt must report that none
    // came.
    QVERIFY(startAt(now, [](QWidget* missed) { QFAIL(qPrintable(missed->windowTitle())); }) == false);
    m_window.reset();
}

bool TestMissedReminders::startAt(const QDateTime& now, const std::function<void(QWidget*)>& action)
{
    Clock::setTestNow(now);
    m_window = std::make_unique<TFormMain>(false);
    OnNextModal([](QWidget* login) { QTest::keyClick(login, Qt::Key_Return); });
    if (!m_window->FormShow())
        return false;
    bool shown = false;
    // The missed list is modal, so it is met by polling: every 10 ms the active modal widget is
    // checked for FormMissedAlam, and at the first one the poll stops, the action runs and the
    // dialog is rejected if still open.
    QTimer watcher;
    watcher.setInterval(10);
    connect(&watcher, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window->objectName() != QLatin1String("FormMissedAlam") || !window->isVisible())
            return;
        watcher.stop();
        shown = true;
        action(window);
        if (window->isVisible())
            qobject_cast<QDialog*>(window)->reject();
    });
    watcher.start();
    m_window->show();
    // The list comes, if at all, in the same turn as the first check is kept.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    // A check never kept only warns; the compared results then report the failure.
    if (!QTest::qWaitFor([&] { return lastCheck() == minute; }))
        qWarning("no reminder check kept");
    return shown;
}

void TestMissedReminders::listedAfterTheNextLogin_data()
{
    QTest::addColumn<QDateTime>("lastRun");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QStringList>("listed");

    // Expected rows are time, repeat word, title and an empty content; %1 is the day of the month.
    const QString daily = QStringLiteral("2026-12-%1 07:30 | 每天 | 晨会 | ");
    const QString weekly = QStringLiteral("2026-12-%1 23:59 | 每周 | 周报 | ");
    // An invalid lastRun skips the earlier run, so there is no earlier check to list from.
    QTest::newRow("first start ever") << QDateTime() << at(Day, 9, 10) << QStringList();
    QTest::newRow("nothing came due") << at(Day, 8, 20, 30) << at(Day, 9, 10) << QStringList();
    QTest::newRow("a night away, newest first")
        << at(Day.addDays(-1), 18, 0, 30) << at(Day, 9, 10)
        << QStringList{QStringLiteral("2026-12-12 08:00 | 只一次 | 回访'王先生' 😀 | "), daily.arg(12),
                       QStringLiteral("2026-12-12 06:00 | 每月 | 月结 | "), weekly.arg(11)};
    // At most the last seven days, each occurrence once.
    QTest::newRow("three weeks away") << at(Day.addDays(-21), 12, 0, 30) << at(Day, 7, 0)
                                      << QStringList{QStringLiteral("2026-12-12 06:00 | 每月 | 月结 | "),
                                                     weekly.arg(11),
                                                     daily.arg(11),
                                                     weekly.arg(10),
                                                     daily.arg(10),
                                                     weekly.arg("09"),
                                                     daily.arg("09"),
                                                     weekly.arg("08"),
                                                     daily.arg("08"),
                                                     weekly.arg("07"),
                                                     daily.arg("07"),
                                                     weekly.arg("06"),
                                                     daily.arg("06"),
                                                     weekly.arg("05"),
                                                     daily.arg("05")};
    // A last check later than the new start lists nothing.
    QTest::newRow("the clock went back") << at(Day.addDays(1), 9, 0, 30) << at(Day, 9, 10) << QStringList();
}

void TestMissedReminders::listedAfterTheNextLogin()
{
    QFETCH(QDateTime, lastRun);
    QFETCH(QDateTime, start);
    QFETCH(QStringList, listed);
    if (lastRun.isValid())
        runOnceAt(lastRun);

    QStringList rows;
    QString caption;
    const bool shown = startAt(start, [&](QWidget* missed) {
        caption = missed->windowTitle();
        rows = missedRows(missed);
        QTest::mouseClick(Child<QPushButton>(missed, "btnClose"), Qt::LeftButton);
    });
    // The list must appear exactly when rows are expected.
    QCOMPARE(shown, !listed.isEmpty());
    if (shown)
        QCOMPARE(caption, QStringLiteral("离开期间到期的提醒"));
    QCOMPARE(rows, listed);
    // The one-time reminder stays missed in the lists.
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

// Last check at 07:50:30 and start at 08:05, so only the 08:00 one-time reminder falls between,
// and Modify must open the editor on its title.
void TestMissedReminders::opensAReminderToModify()
{
    runOnceAt(at(Day, 7, 50, 30));
    QString editorTitle;
    QVERIFY(startAt(at(Day, 8, 5), [&](QWidget* missed) {
        QCOMPARE(missedRows(missed).size(), 1);
        // Queued before the click, as the editor opens modally inside it.
        OnNextModal([&](QWidget* editor) {
            editorTitle = Child<QComboBox>(editor, "cbbTitle")->currentText();
            qobject_cast<QDialog*>(editor)->reject();
        });
        QTest::mouseClick(Child<QPushButton>(missed, "btnMod"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(missed, "btnClose"), Qt::LeftButton);
    }));
    QCOMPARE(editorTitle, QStringLiteral("回访'王先生' 😀"));
}

KESP_DB_TEST(TestMissedReminders)
#include "testmissedreminders.moc"
