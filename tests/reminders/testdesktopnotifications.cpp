/*
 * Runs TDesktopNotifications against a FakeNotifications service on a private session bus. It
 * checks what a reminder sends and that a service action acts like the matching pop-up button. It
 * checks that a pop-up choice closes the notification, that a dismissal leaves the pop-up alone,
 * and that the pop-up works with no service. initTestCase starts the bus once. init then opens a
 * service connection and a program connection under fresh names. cleanup releases everything in
 * reverse and drops both connections.
 */
#include "fakenotifications.h"
#include "guitest.h"
#include "popupevents.h"
#include "privatesessionbus.h"
#include "testregistry.h"

#include "reminders/alampopup.h"
#include "reminders/desktopnotifications.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <memory>

// Each reminder pop-up also goes to the desktop's notification service, here
// a fake one on a session bus of the test's own; a choice made in one closes
// the other.
class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendsTheReminder_data();
    void sendsTheReminder();
    void actionDoesWhatTheButtonDoes_data();
    void actionDoesWhatTheButtonDoes();
    void buttonClosesTheNotification();
    void dismissedNotificationKeepsThePopup();
    void withoutTheServiceThePopupAlone();

private:
    // Shows a pop-up and sends it; waits for the service to have it.
    TFormShowAlam* notify(bool repeating, const QString& title = QStringLiteral("回访王先生"),
                          const QString& content = QStringLiteral("带上合同"));

    // Names carry m_connections, which init raises before every test, so each test's connections
    // use names no earlier test used.
    QString serviceConnection() const { return QStringLiteral("service%1").arg(m_connections); }
    QString programConnection() const { return QStringLiteral("program%1").arg(m_connections); }

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<FakeNotifications> m_service;
    std::unique_ptr<TDesktopNotifications> m_notifications;
    std::unique_ptr<PopupLog> m_popups;
    AlamEventLog m_events;
    // Counts init calls; starting at 0, the first test's names end in 1.
    int m_connections = 0;
};

void TestDesktopNotifications::initTestCase()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    // QSKIP in initTestCase skips every test of the class when no bus daemon could be started.
    if (!m_bus->available())
        QSKIP("dbus-daemon did not start");
}

void TestDesktopNotifications::init()
{
    ++m_connections;
    m_service = std::make_unique<FakeNotifications>();
    // The service must register on its connection before the program's notifier is built on the
    // other one.
    QVERIFY(m_service->registerOn(m_bus->connect(serviceConnection())));
    m_notifications = std::make_unique<TDesktopNotifications>(m_bus->connect(programConnection()));
    m_popups = std::make_unique<PopupLog>();
}

void TestDesktopNotifications::cleanup()
{
    // Pop-ups and their pending deletes go before the notifier, and the notifier before the
    // service; the bus connections are dropped last.
    m_popups.reset();
    FlushDeletes();
    m_notifications.reset();
    m_service.reset();
    // The service's name is free again for the next test.
    QDBusConnection::disconnectFromBus(serviceConnection());
    QDBusConnection::disconnectFromBus(programConnection());
    m_events.take();
}

TFormShowAlam* TestDesktopNotifications::notify(bool repeating, const QString& title, const QString& content)
{
    // Records the count first, then waits until one more notification arrives, by qWaitFor's
    // default of five seconds; on timeout it returns null, so callers' QVERIFY fails.
    const int before = m_service->received.size();
    TFormShowAlam* popup = ShowAlamPopup(QStringLiteral("7"), title, content, repeating, &m_events);
    m_notifications->Show(popup, title, content);
    if (!QTest::qWaitFor([&] { return m_service->received.size() > before; }))
        return nullptr;
    return popup;
}

void TestDesktopNotifications::sendsTheReminder_data()
{
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("urgency");

    // Actions alternate key and label. A one-time reminder asks for critical urgency, 2, and
    // offers seen and snooze.
    QTest::newRow("one-time: critical, seen or snooze")
        << false << QStringLiteral("带上合同\n确认交货日期") << QStringLiteral("带上合同\n确认交货日期")
        << QStringList{"seen", "看到了", "snooze", "再次提醒"} << 2;
    // A repeating reminder asks for normal urgency, 1, and offers seen only.
    QTest::newRow("repeating: normal, seen only")
        << true << QStringLiteral("每周例会") << QStringLiteral("每周例会") << QStringList{"seen", "看到了"} << 1;
    // The service reads the body as markup: the text must come out as typed.
    QTest::newRow("markup characters escaped") << false << QStringLiteral("<b>A&B</b> 100% \"@#@\" 😀")
                                               << QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt; 100% &quot;@#@&quot; 😀")
                                               << QStringList{"seen", "看到了", "snooze", "再次提醒"} << 2;
}

void TestDesktopNotifications::sendsTheReminder()
{
    QFETCH(bool, repeating);
    QFETCH(QString, content);
    QFETCH(QString, body);
    QFETCH(QStringList, actions);
    QFETCH(int, urgency);
    // The apostrophes in the title must arrive unchanged: only the body is escaped.
    QVERIFY(notify(repeating, QStringLiteral("回访'王先生'"), content));
    const FakeNotifications::Notification& sent = m_service->received.last();
    QCOMPARE(sent.summary, QStringLiteral("回访'王先生'"));
    QCOMPARE(sent.body, body);
    QCOMPARE(sent.actions, actions);
    QCOMPARE(sent.hints.value(QStringLiteral("urgency")).toInt(), urgency);
    QCOMPARE(sent.appName, QStringLiteral("客户档案"));
    QCOMPARE(sent.appIcon, QStringLiteral("org.kesp.Kesp"));
}

void TestDesktopNotifications::actionDoesWhatTheButtonDoes_data()
{
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("posted");

    QTest::newRow("one-time seen") << false << "seen" << QStringList{"seen 7"};
    // Snooze from the notification posts index 1, the same as the five-minute item in the pop-up's
    // menu.
    QTest::newRow("one-time snoozed 5 minutes") << false << "snooze" << QStringList{"snooze 7 1"};
    QTest::newRow("repeating seen") << true << "seen" << QStringList();
}

void TestDesktopNotifications::actionDoesWhatTheButtonDoes()
{
    QFETCH(bool, repeating);
    QFETCH(QString, action);
    QFETCH(QStringList, posted);
    QPointer<TFormShowAlam> popup = notify(repeating);
    QVERIFY(popup);

    m_service->useAction(m_service->received.last().id, action);
    // A deleted pop-up and a hidden one both count as done, since the guarded pointer may already
    // be null.
    QTRY_VERIFY(!popup || !popup->isVisible());
    QCOMPARE(m_events.take(), posted);
}

void TestDesktopNotifications::buttonClosesTheNotification()
{
    TFormShowAlam* popup = notify(false);
    QVERIFY(popup);
    const uint id = m_service->received.last().id;
    QTest::mouseClick(popup->btnOkSave, Qt::LeftButton);
    // The close request travels over the bus, so QTRY_COMPARE waits until the fake service has
    // closed exactly the shown notification's id.
    QTRY_COMPARE(m_service->closed, QList<uint>{id});
    QCOMPARE(m_events.take(), QStringList{"seen 7"});
}

void TestDesktopNotifications::dismissedNotificationKeepsThePopup()
{
    TFormShowAlam* popup = notify(false);
    QVERIFY(popup);
    const uint id = m_service->received.last().id;
    // Reason 2 is "dismissed by the user" in the desktop notifications specification.
    emit m_service->NotificationClosed(id, 2);
    // An action arriving after the dismissal no longer reaches the pop-up.
    m_service->useAction(id, QStringLiteral("seen"));
    // The bus keeps the order: once the next notification's action has been
    // carried out, so has everything before it.
    QPointer<TFormShowAlam> next = notify(false);
    // Once next has been shown and its action carried out, the action sent to the first id has
    // been handled too.
    QVERIFY(next);
    m_service->useAction(m_service->received.last().id, QStringLiteral("snooze"));
    QTRY_VERIFY(!next || !next->isVisible());
    // The dismissed notification's action must have left the first pop-up showing and posted
    // nothing.
    QVERIFY(popup->isVisible());
    QCOMPARE(m_events.take(), QStringList{"snooze 7 1"});
}

void TestDesktopNotifications::withoutTheServiceThePopupAlone()
{
    m_service.reset();
    // With the service object gone and its connection dropped, the program has no service to send
    // to.
    QDBusConnection::disconnectFromBus(serviceConnection());
    TFormShowAlam* popup = ShowAlamPopup(QStringLiteral("7"), QStringLiteral("回访"), QString(), false, &m_events);
    m_notifications->Show(popup, QStringLiteral("回访"), QString());
    QVERIFY(popup->isVisible());
    QTest::mouseClick(popup->btnOkDel, Qt::LeftButton);
    QCOMPARE(m_events.take(), QStringList{"delete 7"});
    // The record MessageTesting kept must equal a default-constructed Shown.
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

KESP_TEST(TestDesktopNotifications)
#include "testdesktopnotifications.moc"
