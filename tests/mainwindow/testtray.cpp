/*
 * Drives the main window through its tray icon on a frozen test clock, with a fresh customer
 * database for each test. init drains captured messages, builds the fixture and sets the clock to
 * 9:59:30 on Today; cleanup undoes all of this in reverse. Each test opens the window through
 * openMainWindow, closes it and then uses tray() to reach the icon and its menu actions. Message
 * boxes are captured with MessageTesting::takeShown and answered ahead of time with setNextAnswer,
 * so no dialog ever waits for a person.
 */
#include "alamrows.h"
#include "configfile.h"
#include "customerfixture.h"
#include "guitest.h"
#include "mainwindowtest.h"

#include "common/clock.h"
#include "common/messages.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/trayicon.h"
#include "reminders/alam.h"
#include "reminders/alampopup.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextEdit>

namespace {

// The fixed day for the test clock; reminders are inserted relative to it, so results never depend
// on the real date.
const QDate Today(2026, 12, 11);
// The exit question as a title and text pair; takeShown returns the whole list, so any extra
// message makes a comparison with this fail.
const Shown ExitQuestion{{QStringLiteral("确认"), QStringLiteral("确认退出程序吗?")}};

} // namespace

// The main window on a desktop with a tray: closing hides it there while the
// reminders go on firing, the icon's tooltip names the next reminder, and
// its menu shows the window, adds a reminder or ends the program.
class TestTray : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void closeHidesToTrayAndRemindersGoOn();
    void quitFromTheTrayAsks();
    void settingOffClosesAsBefore();
    void withoutTrayNothingChanges();
    void toolTipNamesTheNextReminderToday();
    void newReminderFromTheTray();

private:
    void openMainWindow(bool offerTray = true);
    // Looks the icon up by object name on each call and returns null when the window was opened
    // without a tray, which withoutTrayNothingChanges checks.
    TTrayIcon* tray() const { return m_window->findChild<TTrayIcon*>(QStringLiteral("trayIcon")); }

    std::unique_ptr<CustomerFixture> m_fixture;
    std::unique_ptr<TFormMain> m_window;
};

void TestTray::init()
{
    // Drops messages left by an earlier test, so takeShown in this test sees only its own.
    MessageTesting::takeShown();
    m_fixture = std::make_unique<CustomerFixture>();
    REQUIRE_DATABASE(m_fixture->db);
    // Thirty seconds before the 10:00 reminders the tests insert, so nothing fires until a test
    // moves the clock.
    Clock::setTestNow(QDateTime(Today, QTime(9, 59, 30)));
}

void TestTray::cleanup()
{
    // Deleted first, so the next test's OpenPopups count starts from zero.
    for (TFormShowAlam* popup : OpenPopups())
        delete popup;
    m_window.reset();
    m_fixture.reset();
    // Puts real time back, so other test classes don't run on the frozen clock.
    Clock::useSystemClock();
    MessageTesting::takeShown();
}

void TestTray::openMainWindow(bool offerTray)
{
    OpenMainWindow(m_window, AdminName, offerTray);
}

void TestTray::closeHidesToTrayAndRemindersGoOn()
{
    InsertAlam({RepeatOnce, Today, 10, 0, 0, QStringLiteral("回访")});
    openMainWindow();
    QSignalSpy closed(m_window.get(), &TFormMain::Closed);
    QVERIFY(m_window->findChild<QAction*>(QStringLiteral("NCloseToTray"))->isChecked());

    m_window->close();
    QVERIFY(!m_window->isVisible());
    // Hiding to the tray asks nothing, whereas a close with the setting off shows ExitQuestion.
    QCOMPARE(MessageTesting::takeShown(), Shown());
    QCOMPARE(closed.size(), 0);

    // One second past 10:00:00; QTRY_COMPARE keeps the event loop running, so the hidden window
    // can notice the new time and fire the reminder.
    Clock::setTestNow(QDateTime(Today, QTime(10, 0, 1)));
    QTRY_COMPARE(OpenPopups().size(), 1);
    QCOMPARE(OpenPopups().first()->mmoTitle->toPlainText(), QStringLiteral("回访"));

    // A click on the icon shows the window, the next one hides it again.
    emit tray()->Icon->activated(QSystemTrayIcon::Trigger);
    QVERIFY(m_window->isVisible());
    emit tray()->Icon->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!m_window->isVisible());
    tray()->NShowMain->trigger();
    QVERIFY(m_window->isVisible());
}

void TestTray::quitFromTheTrayAsks()
{
    openMainWindow();
    QSignalSpy closed(m_window.get(), &TFormMain::Closed);
    m_window->close();

    // Refusing keeps the program running, so Closed is not emitted.
    MessageTesting::setNextAnswer(false);
    tray()->NQuit->trigger();
    QCOMPARE(MessageTesting::takeShown(), ExitQuestion);
    QCOMPARE(closed.size(), 0);
    // Still closing to the tray after a refused quit.
    m_window->show();
    m_window->close();
    QCOMPARE(MessageTesting::takeShown(), Shown());

    MessageTesting::setNextAnswer(true);
    tray()->NQuit->trigger();
    QCOMPARE(MessageTesting::takeShown(), ExitQuestion);
    // Accepting emits Closed exactly once.
    QCOMPARE(closed.size(), 1);
}

// The setting is the operator's and kept in Config.ini.
void TestTray::settingOffClosesAsBefore()
{
    openMainWindow();
    QAction* setting = m_window->findChild<QAction*>(QStringLiteral("NCloseToTray"));
    // Unchecks the action the way an operator would, which also writes the setting to Config.ini.
    ChooseFromMenu(setting);
    QVERIFY(!setting->isChecked());
    QVERIFY2(ReadConfigIni().contains("CloseToTray=0"), ReadConfigIni().constData());

    MessageTesting::setNextAnswer(false);
    m_window->close();
    QCOMPARE(MessageTesting::takeShown(), ExitQuestion);
    QVERIFY(m_window->isVisible());

    // A new window reads the setting back from Config.ini, so the unchecked state outlives the old
    // window.
    m_window.reset();
    openMainWindow();
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("NCloseToTray"))->isChecked());
}

void TestTray::withoutTrayNothingChanges()
{
    // With no tray offered, there is neither an icon nor a menu entry for the setting.
    openMainWindow(false);
    QVERIFY(!tray());
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("NCloseToTray")));
    MessageTesting::setNextAnswer(false);
    m_window->close();
    QCOMPARE(MessageTesting::takeShown(), ExitQuestion);
    QVERIFY(m_window->isVisible());
}

void TestTray::toolTipNamesTheNextReminderToday()
{
    InsertAlam({RepeatOnce, Today, 10, 0, 0, QStringLiteral("回访")});
    // The title contains quotes, @#@ and an emoji, and must reach the tooltip unchanged.
    InsertAlam({RepeatDaily, Today, 14, 5, 0, QStringLiteral("下午茶 '@#@' 😀")});
    // Tomorrow's 8:00 must never be named as today's next reminder.
    InsertAlam({RepeatOnce, Today.addDays(1), 8, 0, 0, QStringLiteral("明天")});
    openMainWindow();
    QTRY_COMPARE(tray()->Icon->toolTip(), QStringLiteral("下一个提醒：10:00 回访"));

    // At exactly 10:00:00 the 10:00 reminder counts as past, and the tooltip moves on to 14:05.
    Clock::setTestNow(QDateTime(Today, QTime(10, 0, 0)));
    QTRY_COMPARE(tray()->Icon->toolTip(), QStringLiteral("下一个提醒：14:05 下午茶 '@#@' 😀"));
    Clock::setTestNow(QDateTime(Today, QTime(14, 5, 0)));
    // At 14:05 the daily reminder is past for today, and tomorrow's is not shown.
    QTRY_COMPARE(tray()->Icon->toolTip(), QStringLiteral("今天没有提醒了"));
}

void TestTray::newReminderFromTheTray()
{
    openMainWindow();
    m_window->close();
    // Registered before the trigger, because the action opens the editor modally; the handler
    // fills in a daily 15:30 reminder and clicks OK, so trigger returns after the save.
    OnNextModal([](QWidget* editor) {
        FillAlamEditor(qobject_cast<QDialog*>(editor), QStringLiteral("每天"), 15, 30, QStringLiteral("盘点"));
        QTest::mouseClick(Child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
    });
    tray()->NNewAlam->trigger();
    QCOMPARE(CustomerFixture::rows(QStringLiteral("select ReTitle from Alam")), (QList<QStringList>{{"盘点"}}));
    // Checked without QTRY, so the tooltip must already be up to date when the editor returns.
    QCOMPARE(tray()->Icon->toolTip(), QStringLiteral("下一个提醒：15:30 盘点"));
}

KESP_DB_TEST(TestTray)
#include "testtray.moc"
