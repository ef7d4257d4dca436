/*
 * Tests the minute check TAlamFiring::Tick, which reads due reminders from the Alam table and
 * shows one TFormShowAlam popup per reminder, on both engines. Each test adds rows through the
 * global Alam, sets Clock to a moment, calls Tick and reads the popups that PopupLog collected.
 * Choices made in a popup or a desktop notification reach AlamEventLog as text lines such as
 * "delete 3". init builds the database, operator, Alam, popup log and firing object in that order,
 * and cleanup tears them down in reverse, then restores the system clock and drains recorded
 * boxes.
 */
#include "fakenotifications.h"
#include "guitest.h"
#include "popupevents.h"
#include "privatesessionbus.h"
#include "testdatabase.h"

#include "common/clock.h"
#include "common/messages.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"
#include "reminders/alam.h"
#include "reminders/alamfiring.h"
#include "reminders/alampopup.h"
#include "reminders/chime.h"
#include "reminders/desktopnotifications.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// The once-a-minute reminder check on both engines, driven by the test clock.
class TestAlamFiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firesOnItsMinutes_data();
    void firesOnItsMinutes();
    void seenThenChangedFiresAgain();
    void dueTogetherStackAtOnePlace();
    void eachPopupAlsoNotifiesTheDesktop();
    void gapPopsEachOnce();
    void serverClockBehind();
    void failingCheckShowsOneBox();

private:
    int addAlam(int reDay, const QString& dueAt, int monWeek = 1, const QString& title = QStringLiteral("回访"));
    // Ticks the reminder timer at this moment; the titles of the pop-ups it showed.
    QStringList tickAt(const QDateTime& now);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<PopupLog> m_popups;
    // Declared before m_firing, which is handed its address.
    AlamEventLog m_events;
    std::unique_ptr<TAlamFiring> m_firing;
};

void TestAlamFiring::init()
{
    m_db = std::make_unique<TestDatabase>();
    REQUIRE_DATABASE(*m_db);
    LoginOper = new TLoginOper;
    LoginOper->OperName = QStringLiteral("Admin");
    Alam = new TAlam;
    m_popups = std::make_unique<PopupLog>();
    m_firing = std::make_unique<TAlamFiring>(&m_events);
    MessageTesting::takeShown();
}

void TestAlamFiring::cleanup()
{
    // The firing object is destroyed first, before the popup log and the event log it reports to.
    m_firing.reset();
    m_popups.reset();
    m_events.take();
    delete Alam;
    Alam = nullptr;
    delete LoginOper;
    LoginOper = nullptr;
    m_db.reset();
    Clock::useSystemClock();
    MessageTesting::takeShown();
}

// dueAt is "2026-03-10 10:00": the date (of a one-time reminder), hour and minute.
int TestAlamFiring::addAlam(int reDay, const QString& dueAt, int monWeek, const QString& title)
{
    // Seconds are appended so that Moment gets a full time. The date goes to AlamDate and the hour
    // and minute to iHour and iMinute, so one string serves every repeat code.
    const QDateTime due = Moment(dueAt + QStringLiteral(":00"));
    Alam->ReDay = reDay;
    Alam->AlamDate = due;
    Alam->iHour = due.time().hour();
    Alam->iMinute = due.time().minute();
    Alam->iMonWeek = monWeek;
    Alam->ReTitle = title;
    Alam->ReMark = QStringLiteral("内容 ") + title;
    // Cleared because the global Alam is reused across calls.
    Alam->sGUID.clear();
    Alam->Add();
    return DbQueryInteger(QStringLiteral("select max(ID) from Alam"));
}

QStringList TestAlamFiring::tickAt(const QDateTime& now)
{
    Clock::setTestNow(now);
    m_firing->Tick();
    return m_popups->takeTitles();
}

void TestAlamFiring::firesOnItsMinutes_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<int>("reDay");
    QTest::addColumn<QString>("dueAt");
    QTest::addColumn<int>("monWeek");
    QTest::addColumn<QStringList>("ticks");
    // Per tick: "." nothing, "x" a one-time pop-up, "r" a repeating one ("看到了" only).
    QTest::addColumn<QString>("fired");

    // Ticks may land at any second. The tick at 59.6 seconds shows nothing, while 10:00:01 fires;
    // later ticks in that minute and the next minute stay silent for a one-time reminder.
    QTest::newRow("one-time: its minute, second 0 skipped")
        << 1 << "2026-03-10 10:00" << 1
        << QStringList{"2026-03-10 09:59:00", "2026-03-10 09:59:59.600", "2026-03-10 10:00:01",
                       "2026-03-10 10:00:30", "2026-03-10 10:01:00"}
        << "..x..";
    QTest::newRow("one-time: the 31st only")
        << 1 << "2026-03-31 10:00" << 1
        << QStringList{"2026-03-30 10:00:00", "2026-03-31 10:00:00", "2026-04-01 10:00:00"} << ".x.";
    // A daily reminder fires at its time every day, even the day before AlamDate, so the date
    // plays no part.
    QTest::newRow("daily") << 2 << "2026-03-10 10:00" << 1
                           << QStringList{"2026-03-09 10:00:00", "2026-03-10 10:00:00", "2026-03-11 10:00:00"}
                           << "rrr";
    // monWeek 135 ticks weekday digits 1, 3 and 5. Spaces in the pattern only group each day's two
    // ticks and are removed before comparing.
    QTest::newRow("weekly 135: Monday, Wednesday, Friday")
        << 3 << "2026-03-09 08:00" << 135
        << QStringList{"2026-03-09 07:59:00", "2026-03-09 08:00:00", "2026-03-10 07:59:00", "2026-03-10 08:00:00",
                       "2026-03-11 07:59:00", "2026-03-11 08:00:00", "2026-03-12 07:59:00", "2026-03-12 08:00:00",
                       "2026-03-13 07:59:00", "2026-03-13 08:00:00", "2026-03-14 07:59:00", "2026-03-14 08:00:00",
                       "2026-03-15 07:59:00", "2026-03-15 08:00:00"}
        << ".r .. .r .. .r .. ..";
    QTest::newRow("weekly 7: Sunday")
        << 3 << "2026-03-09 08:00" << 7
        << QStringList{"2026-03-14 08:00:00", "2026-03-15 08:00:00", "2026-03-16 08:00:00"} << ".r.";
    // Each tick covers the whole day before it, so no minute of April 30 or 31 escapes.
    QTest::newRow("monthly 31st: never in a 30-day month")
        << 4 << "2026-03-10 10:00" << 31
        << QStringList{"2026-04-29 10:00:00", "2026-04-30 10:00:00", "2026-05-01 10:00:00", "2026-05-31 10:00:00"}
        << "...r";
    // Repeat code 0 never fires.
    QTest::newRow("not to be reminded") << 0 << "2026-03-10 10:00" << 1 << QStringList{"2026-03-10 10:00:00"}
                                        << ".";
    // clang-format on
}

void TestAlamFiring::firesOnItsMinutes()
{
    QFETCH(int, reDay);
    QFETCH(QString, dueAt);
    QFETCH(int, monWeek);
    QFETCH(QStringList, ticks);
    QFETCH(QString, fired);

    addAlam(reDay, dueAt, monWeek);
    QString got;
    for (const QString& tick : ticks) {
        Clock::setTestNow(Moment(tick));
        m_firing->Tick();
        const QList<TFormShowAlam*> shown = m_popups->take();
        // A single row must never give two popups in one tick.
        QVERIFY2(shown.size() <= 1, qPrintable(tick));
        if (shown.isEmpty()) {
            got += QLatin1Char('.');
            continue;
        }
        TFormShowAlam* popup = shown.first();
        // A repeating popup offers only the acknowledge button, with delete and btnCon hidden; any
        // other popup counts as one-time.
        const bool onlyAcknowledged = popup->Repeating && popup->btnOkSave->text() == QStringLiteral("看到了")
            && popup->btnOkDel->isHidden() && popup->btnCon->isHidden();
        got += onlyAcknowledged ? QLatin1Char('r') : QLatin1Char('x');
    }
    QCOMPARE(got, QString(fired).remove(QLatin1Char(' ')));
}

void TestAlamFiring::seenThenChangedFiresAgain()
{
    const int id = addAlam(1, QStringLiteral("2026-03-10 10:00"));
    QCOMPARE(tickAt(Moment("2026-03-10 10:00:00")), QStringList{"回访"});
    // Marked seen after firing. Moving the reminder to 10:05 must clear that mark, so it fires at
    // the new minute and not at the old time or at 10:04.
    Alam->MarkSeen(QString::number(id));

    Alam->Load(QString::number(id));
    Alam->iMinute = 5;
    Alam->ReTitle = QStringLiteral("改过的");
    Alam->Modify(QString::number(id));
    QCOMPARE(tickAt(Moment("2026-03-10 10:04:00")), QStringList());
    QCOMPARE(tickAt(Moment("2026-03-10 10:05:00")), QStringList{"改过的"});
}

void TestAlamFiring::dueTogetherStackAtOnePlace()
{
    const int first = addAlam(1, QStringLiteral("2026-03-10 10:00"), 1, QStringLiteral("甲"));
    const int second = addAlam(2, QStringLiteral("2026-03-10 10:00"), 1, QStringLiteral("乙"));
    // The count is read before the tick, so two popups must add exactly two plays.
    const int chimes = TChime::Instance().PlayCount();
    Clock::setTestNow(Moment("2026-03-10 10:00:00"));
    m_firing->Tick();
    const QList<TFormShowAlam*> shown = m_popups->take();
    QCOMPARE(shown.size(), 2);
    // Shown in this order, the later one lies on top.
    QCOMPARE(shown[0]->AlamId, QString::number(first));
    QCOMPARE(shown[1]->AlamId, QString::number(second));
    QCOMPARE(shown[0]->frameGeometry(), shown[1]->frameGeometry());
    QCOMPARE(TChime::Instance().PlayCount(), chimes + 2);

    // Their choices go to the receiver.
    QTest::mouseClick(shown[0]->btnOkDel, Qt::LeftButton);
    QCOMPARE(m_events.take(), QStringList{QStringLiteral("delete %1").arg(first)});
}

// The desktop gets each reminder too, and a choice made there reaches the receiver.
void TestAlamFiring::eachPopupAlsoNotifiesTheDesktop()
{
    PrivateSessionBus bus;
    if (!bus.available())
        QSKIP("dbus-daemon did not start");
    FakeNotifications service;
    QVERIFY(service.registerOn(bus.connect(QStringLiteral("service"))));
    // The program and the fake notification service use separate connections to a private session
    // bus.
    TDesktopNotifications notifications(bus.connect(QStringLiteral("program")));
    TAlamFiring firing(&m_events, &notifications);
    const int id = addAlam(1, QStringLiteral("2026-03-10 10:00"), 1, QStringLiteral("回访 <王先生>"));
    addAlam(2, QStringLiteral("2026-03-10 10:00"), 1, QStringLiteral("晨会"));

    Clock::setTestNow(Moment("2026-03-10 10:00:00"));
    firing.Tick();
    QTRY_COMPARE(service.received.size(), 2);
    QCOMPARE(service.received[0].summary, QStringLiteral("回访 <王先生>"));
    // The body is HTML-escaped, while the summary keeps its angle brackets.
    QCOMPARE(service.received[0].body, QStringLiteral("内容 回访 &lt;王先生&gt;"));
    QCOMPARE(service.received[1].summary, QStringLiteral("晨会"));
    const QPointer<TFormShowAlam> first = m_popups->take().value(0);
    QVERIFY(first);

    // Using snooze on the desktop closes the matching popup and reports "snooze", the ID and 1.
    // Because the QPointer becomes null when the popup is deleted, either deletion or hiding
    // passes the check.
    service.useAction(service.received[0].id, QStringLiteral("snooze"));
    QTRY_VERIFY(!first || !first->isVisible());
    QCOMPARE(m_events.take(), QStringList{QStringLiteral("snooze %1 1").arg(id)});
}

void TestAlamFiring::gapPopsEachOnce()
{
    // Rows are added out of time order, yet the popups come back ordered by time: 10:10 before
    // 10:40.
    addAlam(1, QStringLiteral("2026-03-10 09:59"), 1, QStringLiteral("before"));
    addAlam(1, QStringLiteral("2026-03-10 10:40"), 1, QStringLiteral("10:40"));
    addAlam(1, QStringLiteral("2026-03-10 10:10"), 1, QStringLiteral("10:10"));
    addAlam(2, QStringLiteral("2026-03-10 11:00"), 1, QStringLiteral("daily 11:00"));
    addAlam(1, QStringLiteral("2026-03-10 11:29"), 1, QStringLiteral("11:29"));
    addAlam(1, QStringLiteral("2026-03-10 11:31"), 1, QStringLiteral("after"));

    QCOMPARE(tickAt(Moment("2026-03-10 09:59:00")), QStringList{"before"});
    // The computer slept for 90 minutes.
    QCOMPARE(tickAt(Moment("2026-03-10 11:29:30")), (QStringList{"10:10", "10:40", "daily 11:00", "11:29"}));
    // Later ticks inside minutes already covered show nothing again; 11:31 waits for its own
    // minute.
    QCOMPARE(tickAt(Moment("2026-03-10 11:29:50")), QStringList());
    QCOMPARE(tickAt(Moment("2026-03-10 11:30:00")), QStringList());
    QCOMPARE(tickAt(Moment("2026-03-10 11:31:00")), QStringList{"after"});
}

// The server's clock here is GetDate(), which reads the session's kesp.now.
void TestAlamFiring::serverClockBehind()
{
    // Only Postgres has a server clock separate from Clock.
    if (m_db->engine() != TestEngine::Postgres)
        QSKIP("the local file has no clock of its own");
    addAlam(1, QStringLiteral("2026-03-10 10:00"));
    const auto tickWithServerBehind = [this](const QDateTime& now) {
        Clock::setTestNow(now);
        QSqlQuery query(DbAccess->Connection());
        query.prepare(QStringLiteral("select set_config('kesp.now', ?, false)"));
        // Puts the server 20 seconds behind the program clock.
        query.addBindValue(now.addSecs(-20).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        QVERIFY(query.exec());
        m_firing->Tick();
    };
    // At 10:00 program time the server still reads 09:59:40, so nothing fires. At 10:01 it reads
    // 10:00:40, and the reminder fires once.
    for (const char* now : {"2026-03-10 09:59:00", "2026-03-10 10:00:00"}) {
        tickWithServerBehind(Moment(now));
        QCOMPARE(m_popups->takeTitles(), QStringList());
    }
    tickWithServerBehind(Moment("2026-03-10 10:01:00"));
    QCOMPARE(m_popups->takeTitles(), QStringList{"回访"});
    tickWithServerBehind(Moment("2026-03-10 10:02:00"));
    QCOMPARE(m_popups->takeTitles(), QStringList());
}

void TestAlamFiring::failingCheckShowsOneBox()
{
    addAlam(2, QStringLiteral("2026-03-10 10:01"), 1, QStringLiteral("10:01"));
    addAlam(2, QStringLiteral("2026-03-10 10:02"), 1, QStringLiteral("10:02"));
    addAlam(2, QStringLiteral("2026-03-10 10:04"), 1, QStringLiteral("10:04"));
    QCOMPARE(tickAt(Moment("2026-03-10 09:59:00")), QStringList());
    const auto breakQuery = [](bool broken) {
        // Renaming the table makes the check's query fail while keeping every row.
        DbExecute(broken ? QStringLiteral("alter table Alam rename to AlamAway")
                         : QStringLiteral("alter table AlamAway rename to Alam"));
    };

    breakQuery(true);
    QStringList whileOpen;
    // The lambda runs while the error box from the failing 10:00 tick is still open.
    MessageTesting::whileNextShown([&] {
        // The box of 10:00 is still open: the check of 10:01 fails without a box
        // of its own, the one of 10:02 works again.
        whileOpen += tickAt(Moment("2026-03-10 10:01:00"));
        breakQuery(false);
        whileOpen += tickAt(Moment("2026-03-10 10:02:00"));
    });
    QCOMPARE(tickAt(Moment("2026-03-10 10:00:00")), QStringList());
    const Shown boxes = MessageTesting::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().caption, QStringLiteral("错误"));
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("数据库查询错误,请检查!")), qPrintable(boxes.first().text));
    // A failed minute counts as checked: 10:01 is not made up.
    QCOMPARE(whileOpen, QStringList{"10:02"});

    // With the box closed, the next failure shows again, and the check after it works.
    breakQuery(true);
    QCOMPARE(tickAt(Moment("2026-03-10 10:03:00")), QStringList());
    QCOMPARE(MessageTesting::takeShown().size(), 1);
    breakQuery(false);
    // With the table restored, the 10:04 reminder fires on time and no further box appears.
    QCOMPARE(tickAt(Moment("2026-03-10 10:04:00")), QStringList{"10:04"});
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

KESP_DB_TEST(TestAlamFiring)
#include "testalamfiring.moc"
