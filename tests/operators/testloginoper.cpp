/*
 * Checks TLoginOper's login, its rights lookup and its name listing against a test database. init
 * adds three accounts beside the database's Admin: one with a NULL password, one whose password
 * holds a quote and which has two rights, and a lowercase admin with one right. Each test reads
 * the results through OperName, PasswordEmpty, Rights, HasRight and the two listing calls.
 */
#include "testdatabase.h"

#include "data/dbaccess.h"
#include "operators/loginoper.h"

#include <QTest>
#include <QTreeWidget>

// Logging in and answering rights, on both engines.
class TestLoginOper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void login_data();
    void login();
    void failedLoginKeepsThePreviousOperator();
    void rights();
    void listNames();

private:
    std::unique_ptr<TestDatabase> m_db;
    TLoginOper m_oper;
};

void TestLoginOper::init()
{
    m_db = std::make_unique<TestDatabase>();
    REQUIRE_DATABASE(*m_db);
    // The member outlives each test function, so it is replaced with a default-constructed one
    // every time.
    m_oper = TLoginOper();
    // The rights stored for the quoted-password account differ in case from the tree's 导出Excel,
    // and one of them names no tree node at all.
    DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('无密码', NULL, '')@#@"
                             "insert into Oper (OperName, OperPass, Remark) values ('王五', 'it''s 秘密', '')@#@"
                             "insert into Oper (OperName, OperPass, Remark) values ('admin', '', '')@#@"
                             "insert into authority (OperName, Rules) values ('admin', '新建客户')@#@"
                             "insert into authority (OperName, Rules) values ('王五', '导出EXCEL')@#@"
                             "insert into authority (OperName, Rules) values ('王五', '不在规则树里')"));
}

void TestLoginOper::cleanup()
{
    m_db.reset();
}

void TestLoginOper::login_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Admin with its empty password") << "Admin"
                                                   << "" << true;
    QTest::newRow("Admin with a password") << "Admin"
                                           << "x" << false;
    QTest::newRow("NULL password, empty typed") << "无密码"
                                                << "" << true;
    QTest::newRow("NULL password never matches a typed one") << "无密码"
                                                             << "x" << false;
    QTest::newRow("password with a quote") << "王五"
                                           << "it's 秘密" << true;
    QTest::newRow("password is not trimmed") << "王五"
                                             << "it's 秘密 " << false;
    // Names are compared with case, so ADMIN matches neither Admin nor admin.
    QTest::newRow("name case matters") << "ADMIN"
                                       << "" << false;
    QTest::newRow("unknown") << "nobody"
                             << "" << false;
    // The quote in the name matches no account, so the login is refused.
    QTest::newRow("quote in the name") << "x' or '1'='1"
                                       << "" << false;
    // clang-format on
}

void TestLoginOper::login()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QCOMPARE(m_oper.Login(name, password), accepted);
    // A refused login on a fresh object leaves OperName empty.
    QCOMPARE(m_oper.OperName, accepted ? name : QString());
    // PasswordEmpty is true only for an accepted login with an empty typed password.
    QCOMPARE(m_oper.PasswordEmpty, accepted && password.isEmpty());
}

void TestLoginOper::failedLoginKeepsThePreviousOperator()
{
    QVERIFY(m_oper.Login(QStringLiteral("王五"), QStringLiteral("it's 秘密")));
    // The refused login keeps the earlier operator and both of its rights.
    QVERIFY(!m_oper.Login(QStringLiteral("Admin"), QStringLiteral("wrong")));
    QCOMPARE(m_oper.OperName, QStringLiteral("王五"));
    QCOMPARE(m_oper.Rights.size(), 2);
}

void TestLoginOper::rights()
{
    QVERIFY(!m_oper.HasRight(QStringLiteral("新建客户"))); // nobody logged in yet

    // Admin has every right, even one that doesn't exist, and holds no stored list.
    QVERIFY(m_oper.Login(QStringLiteral("Admin"), QString()));
    QVERIFY(m_oper.HasRight(QStringLiteral("数据维护")));
    QVERIFY(m_oper.HasRight(QStringLiteral("无此权限")));
    QVERIFY(m_oper.Rights.isEmpty());

    // The lowercase admin is a separate account and has only its stored right.
    QVERIFY(m_oper.Login(QStringLiteral("admin"), QString()));
    QVERIFY(m_oper.HasRight(QStringLiteral("新建客户")));
    QVERIFY(!m_oper.HasRight(QStringLiteral("数据维护")));

    QVERIFY(m_oper.Login(QStringLiteral("王五"), QStringLiteral("it's 秘密")));
    // Rights match without regard to case, and a right outside the rules tree still counts.
    QVERIFY(m_oper.HasRight(QStringLiteral("导出Excel")));
    QVERIFY(m_oper.HasRight(QStringLiteral("不在规则树里")));
    QVERIFY(!m_oper.HasRight(QStringLiteral("新建客户")));
}

void TestLoginOper::listNames()
{
    QStringList names{QStringLiteral("stale")};
    // ListNames replaces the list, so "stale" is gone.
    m_oper.ListNames(names);
    const QStringList byName{QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("无密码"),
                             QStringLiteral("王五")};
    QCOMPARE(names, byName);
    // An edited account keeps its place in both lists.
    DbExecute(QStringLiteral("update Oper set Remark='改过' where OperName='Admin'"));
    m_oper.ListNames(names);
    QCOMPARE(names, byName);
    QTreeWidget accounts;
    m_oper.ListOpers(&accounts);
    QStringList listed;
    for (int i = 0; i < accounts.topLevelItemCount(); ++i)
        listed.append(accounts.topLevelItem(i)->text(0));
    QCOMPARE(listed, byName);
    DbExecute(QStringLiteral("delete from Oper"));
    // With no accounts left, the list ends up empty.
    m_oper.ListNames(names);
    QVERIFY(names.isEmpty());
}

KESP_DB_TEST(TestLoginOper)
#include "testloginoper.moc"
