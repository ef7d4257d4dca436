#include "accounthelpers.h"
#include "guitest.h"
#include "testdatabase.h"

#include "common/clock.h"
#include "common/globals.h"
#include "common/messages.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"
#include "operators/loginwindow.h"
#include "operators/passwordhash.h"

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
    void guessingWaitsWithOKDisabled();
    void adminIsAskedToSetAPassword_data();
    void adminIsAskedToSetAPassword();
    void emptyAccountTable();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestLoginWindow::init()
{
    m_db = std::make_unique<TestDatabase>();
    REQUIRE_DATABASE(*m_db);
    LoginOper = new TLoginOper;
    MessageTesting::takeShown();
}

void TestLoginWindow::cleanup()
{
    Clock::useSystemClock();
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
        QTest::keyClick(window, Qt::Key_Return);
    });
    QCOMPARE(ShowLogin(), 1);
    QCOMPARE(title, QStringLiteral("系统登录"));
    QCOMPARE(serverButtonVisible, DbMode == TDbMode::Server);
    QCOMPARE(LoginOper->OperName, QStringLiteral("Admin"));
}

// The account box first, then the password, the server button where there is
// one, OK and Cancel.
void TestLoginWindow::typingStartsInTheAccountBox()
{
    QStringList tabs;
    OnNextModal([&](QWidget* window) {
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
    DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('李四', '123', '')"));
    OnNextModal([&](QWidget* window) {
        auto* names = Child<QComboBox>(window, "cbbUserID");
        auto* password = Child<QLineEdit>(window, "edtPass");
        auto* hint = Child<QLabel>(window, "LabLogin");
        QVERIFY(!hint->isVisible());

        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::mouseClick(Child<QPushButton>(window, "btnOK"), Qt::LeftButton);
        QVERIFY(hint->isVisible());
        QCOMPARE(password->text(), QStringLiteral("wrong"));
        QVERIFY(password->hasFocus());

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

void TestLoginWindow::guessingWaitsWithOKDisabled()
{
    Clock::setTestNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('李四', '123', '')"));
    OnNextModal([&](QWidget* window) {
        auto* names = Child<QComboBox>(window, "cbbUserID");
        auto* password = Child<QLineEdit>(window, "edtPass");
        auto* ok = Child<QPushButton>(window, "btnOK");
        auto* wait = Child<QLabel>(window, "LabWait");
        const auto tryPassword = [&](const QString& text) {
            password->setText(text);
            QTest::keyClick(password, Qt::Key_Return);
        };
        names->setCurrentText(QStringLiteral("李四"));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QVERIFY(ok->isEnabled());
            QVERIFY(!wait->isVisible());
            tryPassword(QStringLiteral("wrong"));
        }
        QVERIFY(!ok->isEnabled());
        QVERIFY(wait->isVisible());
        QCOMPARE(wait->text(), QStringLiteral("密码错误次数过多，请等待1秒后再试"));
        // Enter does nothing while waiting; another account need not wait.
        tryPassword(QStringLiteral("123"));
        QVERIFY(window->isVisible());
        names->setCurrentText(QStringLiteral("Admin"));
        QVERIFY(ok->isEnabled());
        QVERIFY(!wait->isVisible());
        names->setCurrentText(QStringLiteral("李四"));
        QVERIFY(!ok->isEnabled());

        Clock::advance(1);
        QTRY_VERIFY(ok->isEnabled());
        QVERIFY(!wait->isVisible());
        tryPassword(QStringLiteral("wrong"));
        QCOMPARE(wait->text(), QStringLiteral("密码错误次数过多，请等待2秒后再试"));
        Clock::advance(1);
        QTRY_COMPARE(wait->text(), QStringLiteral("密码错误次数过多，请等待1秒后再试"));
        Clock::advance(1);
        QTRY_VERIFY(ok->isEnabled());
        tryPassword(QStringLiteral("123"));
    });
    QCOMPARE(ShowLogin(), 1);
    QCOMPARE(LoginOper->OperName, QStringLiteral("李四"));
    QCOMPARE(MessageTesting::takeShown().size(), 4);
}

void TestLoginWindow::adminIsAskedToSetAPassword_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestLoginWindow::adminIsAskedToSetAPassword()
{
    QFETCH(bool, answer);
    QString accountWindow;
    bool rightsEditable = true;
    OnNextModal([&](QWidget* login) {
        if (answer) {
            OnNextModal([&](QWidget* window) {
                accountWindow = window->windowTitle();
                rightsEditable = Child<QWidget>(window, "tv1")->isEnabled();
                Child<QLineEdit>(window, "edtNewPass")->setText(QStringLiteral("新密码"));
                Child<QLineEdit>(window, "edtPass")->setText(QStringLiteral("新密码"));
                QTest::mouseClick(Child<QPushButton>(window, "btnOK"), Qt::LeftButton);
            });
        }
        QTest::keyClick(login, Qt::Key_Return);
    });
    MessageTesting::setNextAnswer(answer);
    QCOMPARE(ShowLogin(), 1);
    QCOMPARE(MessageTesting::takeShown(),
             (Shown{{QStringLiteral("确认"), QStringLiteral("Admin账号还没有设置密码，现在设置吗？")}}));
    QCOMPARE(accountWindow, answer ? QStringLiteral("修改登录账号") : QString());
    QVERIFY(!answer || !rightsEditable);
    QCOMPARE(PasswordMatches(StoredPasswordOf(AdminName), QStringLiteral("新密码")), answer);

    // With a password, no question.
    if (answer) {
        delete LoginOper;
        LoginOper = new TLoginOper;
        OnNextModal([](QWidget* login) {
            Child<QLineEdit>(login, "edtPass")->setText(QStringLiteral("新密码"));
            QTest::keyClick(login, Qt::Key_Return);
        });
        QCOMPARE(ShowLogin(), 1);
        QCOMPARE(MessageTesting::takeShown(), Shown());
    }
}

void TestLoginWindow::emptyAccountTable()
{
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
