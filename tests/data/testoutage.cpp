#include "customerfixture.h"
#include "guitest.h"

#include "common/exceptions.h"
#include "common/messages.h"
#include "customers/customereditor.h"
#include "data/dbaccess.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

// The PostgreSQL server stops while the program runs and comes back: a
// command meanwhile fails with its own message, the next one after the
// server is back works without a restart, and an editor left open through
// the outage saves what was typed.
class TestOutage : public CustomerTestCase
{
    Q_OBJECT
private slots:
    void commandsDuringAndAfterTheOutage();
    void editorOpenThroughTheOutageSaves();
};

void TestOutage::commandsDuringAndAfterTheOutage()
{
    if (fixture->db.engine() != TestEngine::Postgres)
        QSKIP("only a server goes away");
    fixture->addCategory(QStringLiteral("甲"));
    QVERIFY(TestDatabase::stopServer());

    const QString count = QStringLiteral("select count(*) from UserType");
    QVERIFY_THROWS_EXCEPTION(EDBException, DbAccess->OpenQuery(count));
    try {
        DbExecute(QStringLiteral("insert into UserType (TypeName) values ('乙')"));
        QFAIL("a change went through without a server");
    } catch (const EDBException& failure) {
        QCOMPARE(failure.Summary, QStringLiteral("数据库操作失败！"));
    }
    // The keep-alive tries, fails quietly and waits before the next try.
    DbAccess->KeepAlive();
    DbAccess->KeepAlive();
    QCOMPARE(MessageTesting::takeShown(), Shown());

    QVERIFY(TestDatabase::startServer());
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('丙')"));
    QCOMPARE(DbQueryInteger(count), 2);
}

void TestOutage::editorOpenThroughTheOutageSaves()
{
    if (fixture->db.engine() != TestEngine::Postgres)
        QSKIP("only a server goes away");
    fixture->setTitles({{1, QStringLiteral("号码")}});
    const QString guid =
        fixture->addCustomer(fixture->addCategory(QStringLiteral("零售")), {{1, QStringLiteral("旧")}});
    DriveNextModal([](QDialog* dialog) {
        ReplaceText(Child<QLineEdit>(dialog, "edt200001"), QStringLiteral("新"));
        QVERIFY(TestDatabase::stopServer());
        QVERIFY(TestDatabase::startServer());
        ClickOK(dialog);
    });
    QCOMPARE(ShowModCustomer(guid), 1);
    QCOMPARE(CustomerFixture::rows(QStringLiteral("select Kesp200001 from Customer where sGUID='%1'").arg(guid)),
             QList<QStringList>{QStringList{QStringLiteral("新")}});
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

KESP_DB_TEST(TestOutage)
#include "testoutage.moc"
