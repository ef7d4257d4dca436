/*
 * Drives the server settings window through ShowServerSettings against Config.ini files in a
 * temporary directory. init points the app path there and puts a fresh TDbAccess in the global;
 * cleanup deletes it. Each test writes a file or none, then registers an OnNextModal handler that
 * inspects or edits the window and closes it. It checks the return value, 1 after OK and 2 after
 * Cancel or closing, and what reached the file. Passwords are stored scrambled by EncryptText and
 * read back with DecryptText under the same key.
 */
#include "configfile.h"
#include "guitest.h"
#include "testregistry.h"

#include "common/gbk.h"
#include "common/globals.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/scramble.h"
#include "data/dbaccess.h"
#include "data/serverwindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// The server settings window against real Config.ini files.
class TestServerWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheFile_data();
    void showsTheFile();
    void windowsAuthenticationEmptiesLoginKeys();
    void passwordIsTrimmedAndScrambled();
    void domainCheckBoxSwitchesTheLabel();
    void cancelWritesNothing();

private:
    // Held by pointer so each init builds a new empty directory; replacing it destroys the
    // previous one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestServerWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetAppPath(m_dir->path());
    // Each test gets its own TDbAccess in the global, deleted and nulled in cleanup so no dangling
    // pointer reaches the next test.
    DbAccess = new TDbAccess;
    // Drains earlier messages so the single confirmation in windowsAuthenticationEmptiesLoginKeys
    // is the only one counted.
    MessageTesting::takeShown();
}

void TestServerWindow::cleanup()
{
    delete DbAccess;
    DbAccess = nullptr;
}

void TestServerWindow::showsTheFile_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("sqlLogin");
    QTest::addColumn<bool>("domain");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    // The password column of a row is the plain text the window should show, while a file holds
    // this scrambled form.
    const QString password = EncryptText(QStringLiteral("密码 1"), QStringLiteral("wick"));
    // With no file the window shows own authentication, user sa, an empty password, the (Local)
    // server and the Dravlok database.
    QTest::newRow("no file: the defaults") << "" << false << false << "服务器:" << "sa" << "" << "(Local)" << "Dravlok";
    // ConnectModel=0 hides the stored UserID and Password behind the defaults, while Data Source
    // and Database are still shown.
    QTest::newRow("own authentication ignores the login keys")
        << "[Database]\r\nConnectModel=0\r\nConnectWWW=1\r\nUserID=x\r\nPassword=" + password + "\r\nData Source=h\r\nDatabase=d\r\n"
        << false << false << "服务器:" << "sa" << "" << "h" << "d";
    // ConnectWWW=1 ticks the domain box and switches the label; the absent Database key falls back
    // to Dravlok.
    QTest::newRow("password login with a host name")
        << "[Database]\r\nConnectModel=1\r\nConnectWWW=1\r\nUserID=op\r\nPassword=" + password + "\r\nData Source=db.lan\r\n"
        << true << true << "域  名：" << "op" << "密码 1" << "db.lan" << "Dravlok";
    // A Password typed into the file unscrambled is shown as it stands.
    QTest::newRow("password written by hand")
        << "[Database]\r\nConnectModel=1\r\nUserID=kesp\r\nPassword=s3cret 中\r\nDatabase=kesp\r\n"
        << true << false << "服务器:" << "kesp" << "s3cret 中" << "(Local)" << "kesp";
    // clang-format on
}

void TestServerWindow::showsTheFile()
{
    QFETCH(QString, config);
    QFETCH(bool, sqlLogin);
    QFETCH(bool, domain);
    QFETCH(QString, label);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, server);
    QFETCH(QString, database);
    // An empty config means no file is written, so the defaults row reads a missing file.
    if (!config.isEmpty())
        WriteConfigIni(config);
    OnNextModal([&](QWidget* window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("服务器信息配置"));
        QCOMPARE(Child<QRadioButton>(window, "RadioButton2")->isChecked(), sqlLogin);
        QCOMPARE(Child<QRadioButton>(window, "RadioButton1")->isChecked(), !sqlLogin);
        // EditUser is enabled only when password login is chosen.
        QCOMPARE(Child<QLineEdit>(window, "EditUser")->isEnabled(), sqlLogin);
        QCOMPARE(Child<QCheckBox>(window, "CWWW")->isChecked(), domain);
        QCOMPARE(Child<QLabel>(window, "LabWWW")->text(), label);
        QCOMPARE(Child<QLineEdit>(window, "EditUser")->text(), user);
        QCOMPARE(Child<QLineEdit>(window, "EditPwd")->text(), password);
        QCOMPARE(Child<QLineEdit>(window, "EditServer")->text(), server);
        QCOMPARE(Child<QLineEdit>(window, "EditDB")->text(), database);
        // The captions stay; what they mean with PostgreSQL is told on hovering.
        QCOMPARE(Child<QRadioButton>(window, "RadioButton1")->toolTip(),
                 QStringLiteral("使用操作系统账号连接（本机PostgreSQL）"));
        QCOMPARE(Child<QRadioButton>(window, "RadioButton2")->toolTip(), QStringLiteral("使用用户名和密码连接"));
        // Neither Enter nor Escape closes the window.
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(window->isVisible());
        QTest::mouseClick(Child<QPushButton>(window, "BitBtnCancel"), Qt::LeftButton);
    });
    QCOMPARE(ShowServerSettings(), 2);
}

void TestServerWindow::windowsAuthenticationEmptiesLoginKeys()
{
    // The file holds a [Config] section and a Port key the window does not edit, to show they
    // survive a save.
    WriteConfigIni(QStringLiteral(
        "[Config]\r\nDB=2\r\n[Database]\r\nConnectModel=1\r\nUserID=op\r\nPassword=0011\r\nPort=5433\r\n"));
    OnNextModal([](QWidget* window) {
        // Choosing own authentication disables the user field at once.
        QTest::mouseClick(Child<QRadioButton>(window, "RadioButton1"), Qt::LeftButton);
        QVERIFY(!Child<QLineEdit>(window, "EditUser")->isEnabled());
        // The blanks around the server name are trimmed on save, giving Data Source=srv.
        Child<QLineEdit>(window, "EditServer")->setText(QStringLiteral("  srv  "));
        QTest::mouseClick(Child<QPushButton>(window, "BitBtnOK"), Qt::LeftButton);
    });
    QCOMPARE(ShowServerSettings(), 1);
    const auto shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("数据库连接参数配置成功,请重新运行系统!"));
    // Untouched keys keep their places, UserID and Password are emptied, and ConnectWWW, Data
    // Source and Database are appended after them in that order.
    QCOMPARE(ReadConfigIni(),
             QByteArray("[Config]\r\nDB=2\r\n[Database]\r\nConnectModel=0\r\nUserID=\r\nPassword=\r\n"
                        "Port=5433\r\nConnectWWW=0\r\nData Source=srv\r\nDatabase=Dravlok\r\n"));
}

void TestServerWindow::passwordIsTrimmedAndScrambled()
{
    OnNextModal([](QWidget* window) {
        QTest::mouseClick(Child<QRadioButton>(window, "RadioButton2"), Qt::LeftButton);
        QVERIFY(!Child<QRadioButton>(window, "RadioButton1")->isChecked());
        auto* user = Child<QLineEdit>(window, "EditUser");
        user->setText(QStringLiteral(" 操作员 "));
        // The password is typed key by key with two blanks on each side, which the save trims.
        QTest::keyClicks(Child<QLineEdit>(window, "EditPwd"), QStringLiteral("  p'w 1  "));
        QTest::mouseClick(Child<QPushButton>(window, "BitBtnOK"), Qt::LeftButton);
    });
    QCOMPARE(ShowServerSettings(), 1);
    const TIniFile ini(ConfigFileName());
    // -1 as the default tells a missing key apart from either real model.
    QCOMPARE(ini.ReadInteger(QStringLiteral("Database"), QStringLiteral("ConnectModel"), -1), 1);
    QCOMPARE(ini.ReadString(QStringLiteral("Database"), QStringLiteral("UserID"), QString()), QStringLiteral("操作员"));
    const QString stored = ini.ReadString(QStringLiteral("Database"), QStringLiteral("Password"), QString());
    // The stored text must not contain the plain password, and unscrambling it gives back the
    // trimmed "p'w 1".
    QVERIFY(!stored.contains(QStringLiteral("p'w")));
    QCOMPARE(DecryptText(stored, QStringLiteral("wick")), QStringLiteral("p'w 1"));

    // The next showing displays the password without the blanks.
    OnNextModal([](QWidget* window) {
        QCOMPARE(Child<QLineEdit>(window, "EditPwd")->text(), QStringLiteral("p'w 1"));
        QTest::mouseClick(Child<QPushButton>(window, "BitBtnCancel"), Qt::LeftButton);
    });
    ShowServerSettings();
}

void TestServerWindow::domainCheckBoxSwitchesTheLabel()
{
    OnNextModal([](QWidget* window) {
        auto* domain = Child<QCheckBox>(window, "CWWW");
        auto* label = Child<QLabel>(window, "LabWWW");
        domain->click();
        // Ticking the box shows the domain label; unticking it gives the server label with a
        // full-width colon, unlike the ASCII colon of the first display in showsTheFile.
        QCOMPARE(label->text(), QStringLiteral("域  名："));
        domain->click();
        QCOMPARE(label->text(), QStringLiteral("服务器："));
        // Closing by the window itself instead of a button also returns 2.
        window->close();
    });
    QCOMPARE(ShowServerSettings(), 2);
}

void TestServerWindow::cancelWritesNothing()
{
    const QString config = QStringLiteral("[Database]\r\nConnectModel=1\r\nUserID=op\r\n");
    WriteConfigIni(config);
    OnNextModal([](QWidget* window) {
        // The database name is changed before Cancel, so any write on cancel would differ from the
        // file.
        Child<QLineEdit>(window, "EditDB")->setText(QStringLiteral("other"));
        QTest::mouseClick(Child<QPushButton>(window, "BitBtnCancel"), Qt::LeftButton);
    });
    ShowServerSettings();
    // The file is compared as bytes with the GBK form of the original text, so a rewrite that
    // changes content, order or encoding fails.
    QCOMPARE(ReadConfigIni(), ToGbk(config));
}

KESP_TEST(TestServerWindow)
#include "testserverwindow.moc"
