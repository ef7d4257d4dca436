/*
 * Drives the modal login window through ShowLogin, with OnNextModal callbacks that act on the
 * dialog once it is shown: its preselected account, tab order, failed-login hint, Escape, and an
 * empty account table. Each test gets a fresh TestDatabase and a new global LoginOper in init;
 * cleanup deletes that operator before the database goes. ShowLogin returns 1 after an accepted
 * login and 2 after a cancel, as the comparisons here expect. Values read inside a callback are
 * copied into locals so they can be checked after the dialog closes.
 */
#include "guitest.h"
#include "testdatabase.h"

#include "common/globals.h"
#include "common/messages.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"
#include "operators/loginwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The login window driven as an operator would, on both engines.
class TestLoginWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void adminLogsInWithEnter();
    void typingStartsInTheAccountBox();
    void failedLoginsShowTheAdminHint();
    void escapeCancels();
    void emptyAccountTable();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestLoginWindow::init()
{
    m_db = std::make_unique<TestDatabase>();
    REQUIRE_DATABASE(*m_db);
    LoginOper = new TLoginOper;
    // Drains message boxes recorded during set-up, so the counts taken later hold only this test's
    // messages.
    MessageTesting::takeShown();
}

void TestLoginWindow::cleanup()
{
    // The operator is deleted before the database is reset, which is the reverse of the order in
    // init.
    delete LoginOper;
    LoginOper = nullptr;
    m_db.reset();
}

void TestLoginWindow::adminLogsInWithEnter()
{
    bool serverButtonVisible = false;
    QString title;
    OnNextModal([&](QWidget* window) {
        title = window->windowTitle();
        QCOMPARE(Child<QComboBox>(window, "cbbUserID")->currentText(), QStringLiteral("Admin"));
        serverButtonVisible = Child<QPushButton>(window, "btnServer")->isVisible();
        // Return with Admin preselected and nothing typed is accepted, so a fresh database's Admin
        // account logs in with an empty password.
        QTest::keyClick(window, Qt::Key_Return);
    });
    QCOMPARE(ShowLogin(), 1);
    QCOMPARE(title, QStringLiteral("系统登录"));
    // The server button is visible only in server mode.
    QCOMPARE(serverButtonVisible, DbMode == TDbMode::Server);
    QCOMPARE(LoginOper->OperName, QStringLiteral("Admin"));
}

// The account box first, then the password, the server button where there is
// one, OK and Cancel.
void TestLoginWindow::typingStartsInTheAccountBox()
{
    QStringList tabs;
    OnNextModal([&](QWidget* window) {
        // Waits until the dialog is active before its tab order is read.
        QVERIFY(QTest::qWaitForWindowActive(window));
        tabs = TabOrder(window);
        window->close();
    });
    ShowLogin();
    const QStringList server = DbMode == TDbMode::Server ? QStringList{"btnServer"} : QStringList();
    QCOMPARE(tabs, (QStringList{"cbbUserID", "edtPass"} + server + QStringList{"btnOK", "btnCancel"}));
}

void TestLoginWindow::failedLoginsShowTheAdminHint()
{
    // A second account whose password is known, so a right password can follow the wrong ones.
    DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('李四', '123', '')"));
    OnNextModal([&](QWidget* window) {
        auto* names = Child<QComboBox>(window, "cbbUserID");
        auto* password = Child<QLineEdit>(window, "edtPass");
        auto* hint = Child<QLabel>(window, "LabLogin");
        QVERIFY(!hint->isVisible());

        // A wrong password for Admin shows the hint, keeps the typed text and leaves focus in the
        // password box for retyping.
        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::mouseClick(Child<QPushButton>(window, "btnOK"), Qt::LeftButton);
        QVERIFY(hint->isVisible());
        QCOMPARE(password->text(), QStringLiteral("wrong"));
        QVERIFY(password->hasFocus());

        // After switching accounts, the still-wrong password fails again and shows the second
        // message box, yet the hint stays hidden: it belongs to Admin failures only.
        names->setCurrentText(QStringLiteral("李四"));
        QTest::mouseClick(Child<QPushButton>(window, "btnOK"), Qt::LeftButton);
        QVERIFY(!hint->isVisible());

        password->clear();
        QTest::keyClicks(password, QStringLiteral("123"));
        QTest::mouseClick(Child<QPushButton>(window, "btnOK"), Qt::LeftButton);
    });
    QCOMPARE(ShowLogin(), 1);
    QCOMPARE(LoginOper->OperName, QStringLiteral("李四"));
    const auto shown = MessageTesting::takeShown();
    // There is one message per failed OK; the third, successful click shows none.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(shown[0].text, QStringLiteral("选择账号或输入密码错误!"));
}

void TestLoginWindow::escapeCancels()
{
    OnNextModal([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
    QCOMPARE(ShowLogin(), 2);
    QVERIFY(LoginOper->OperName.isEmpty());
}

void TestLoginWindow::emptyAccountTable()
{
    // With no accounts the combo box is empty; Return fails with the usual message, and Escape
    // then cancels with result 2.
    DbExecute(QStringLiteral("delete from Oper"));
    OnNextModal([](QWidget* window) {
        QCOMPARE(Child<QComboBox>(window, "cbbUserID")->count(), 0);
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    QCOMPARE(ShowLogin(), 2);
    const auto shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("选择账号或输入密码错误!"));
}

KESP_DB_TEST(TestLoginWindow)
#include "testloginwindow.moc"
