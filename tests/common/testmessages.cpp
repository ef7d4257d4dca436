/*
 * Tests the message helpers in two modes. With the test hooks off, a zero-delay timer finds the
 * real modal box, records its caption and icon, and presses Enter. With the hooks on, answers and
 * file names are queued ahead of the calls, and shown messages are collected for takeShown to hand
 * back. Further cases throw from a click handler to see one error message recorded, and show and
 * hide the waiting panel to check its caption and the wait cursor.
 */
#include "testregistry.h"

#include "common/exceptionhandler.h"
#include "common/exceptions.h"
#include "common/messages.h"
#include "common/waitingpanel.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void realBoxesHaveTheirCaptionsAndDefaults_data();
    void realBoxesHaveTheirCaptionsAndDefaults();
    void queuedAnswers();
    void handlerShowsWhatAnEventHandlerThrows_data();
    void handlerShowsWhatAnEventHandlerThrows();
    void waitingPanelKeepsItsCaption();
};

void TestMessages::realBoxesHaveTheirCaptionsAndDefaults_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::newRow("info") << "info"
                          << "提示" << int(QMessageBox::Information);
    QTest::newRow("question") << "ask"
                              << "确认" << int(QMessageBox::Question);
    QTest::newRow("error") << "error"
                           << "错误" << int(QMessageBox::Critical);
    // clang-format on
}

// A real box, answered by pressing Enter: a question answers No by default.
void TestMessages::realBoxesHaveTheirCaptionsAndDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    // The hooks are off only around the one call and switched on again before any check, so a
    // failing comparison cannot leave later cases facing real boxes.
    MessageTesting::end();
    QString seenCaption;
    int seenIcon = -1;
    // The call below blocks until the box closes, so this timer fires inside the box's own event
    // loop. Enter then presses the default button, which for the question must be No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenCaption = box->windowTitle();
        seenIcon = box->icon();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Starts true so that only a No from the box turns it false; for the two kinds without an
    // answer it is never looked at.
    bool answer = true;
    if (kind == QLatin1String("info"))
        ShowInfo(QStringLiteral("x"));
    else if (kind == QLatin1String("ask"))
        answer = AskYesNo(QStringLiteral("确认退出程序吗?"));
    else
        ShowError(QStringLiteral("x"));
    MessageTesting::begin();
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenIcon, icon);
    if (kind == QLatin1String("ask"))
        QVERIFY(!answer);
}

void TestMessages::queuedAnswers()
{
    // The one queued Yes is used up by the first question. The second question finds the queue
    // empty and gets No. The queued file name serves the save dialog only, so the open dialog
    // after it gets an empty name.
    MessageTesting::setNextAnswer(true);
    QVERIFY(AskYesNo(QStringLiteral("a")));
    QVERIFY(!AskYesNo(QStringLiteral("b"))); // nothing queued: No
    MessageTesting::setNextFileName(QStringLiteral("/tmp/x.dat"));
    QCOMPARE(SelectSaveFile(nullptr, QString()), QStringLiteral("/tmp/x.dat"));
    QCOMPARE(SelectOpenFile(nullptr, QString()), QString());
    // The four calls above must leave exactly two recorded messages.
    QCOMPARE(MessageTesting::takeShown().size(), 2);
}

void TestMessages::handlerShowsWhatAnEventHandlerThrows_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << false << "该客户类别已经存在!";
    // The database row expects the second argument, a CRLF and a fixed label before the detail
    // text given as the first argument; the plain row expects the text alone.
    QTest::newRow("database") << true << "数据库操作失败！\r\n详细信息：disk full";
}

// What a click handler throws reaches the operator as a box; the program carries on.
void TestMessages::handlerShowsWhatAnEventHandlerThrows()
{
    QFETCH(bool, database);
    QFETCH(QString, shown);
    QPushButton button;
    // The exception leaves the slot through Qt's event dispatch; the case expects it to be caught
    // there and recorded as one error message.
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (database)
            throw EDBException(QStringLiteral("disk full"), QStringLiteral("数据库操作失败！"), QString());
        throw Exception(QStringLiteral("该客户类别已经存在!"));
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    const auto messages = MessageTesting::takeShown();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, QStringLiteral("错误"));
    QCOMPARE(messages[0].text, shown);
    // LastSummary is filled only for the database exception, so its emptiness must mirror the
    // row's flag.
    QCOMPARE(ExceptionHandler->LastSummary.isEmpty(), !database);
}

void TestMessages::waitingPanelKeepsItsCaption()
{
    // FormWaiting is a global the helpers use; it is created here and deleted and reset to null at
    // the end, so later cases find it unset.
    FormWaiting = new TFormWaiting;
    ShowWaiting(QStringLiteral("正在查询数据,请稍候..."));
    QVERIFY(FormWaiting->isVisible());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    HideWaiting();
    // An empty caption keeps the one shown before rather than clearing it.
    ShowWaiting(QString());
    QCOMPARE(FormWaiting->caption(), QStringLiteral("正在查询数据,请稍候..."));
    HideWaiting();
    QVERIFY(!FormWaiting->isVisible());
    // Two show and hide pairs must leave no override cursor, so each show's cursor is undone by
    // its hide.
    QVERIFY(!QApplication::overrideCursor());
    delete FormWaiting;
    FormWaiting = nullptr;
}

KESP_TEST(TestMessages)
#include "testmessages.moc"
