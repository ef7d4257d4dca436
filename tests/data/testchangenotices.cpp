#include "testdatabase.h"

#include "common/exceptions.h"
#include "data/changenotices.h"
#include "data/dbaccess.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Signal = void (TChangeNotices::*)();

// Waits for the next notice the listener gives; false when none comes.
bool waitFor(QSignalSpy& spy)
{
    return spy.wait(5000);
}

} // namespace

Q_DECLARE_METATYPE(Signal)

// The change notices between workstations on one PostgreSQL database: each
// kind of record that another workstation's transaction wrote comes as its
// signal; a rolled-back transaction and this workstation's own changes send
// none, and a reconnect listens again.
class TestChangeNotices : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void othersChangesArrive_data();
    void othersChangesArrive();
    void ownAndRolledBackChangesSendNothing();
    void reconnectListensAgain();

private:
    std::unique_ptr<TestDatabase> m_db;
    // The other workstation.
    std::unique_ptr<TDbAccess> m_other;
    std::unique_ptr<TChangeNotices> m_notices;
};

void TestChangeNotices::init()
{
    m_db = std::make_unique<TestDatabase>();
    REQUIRE_DATABASE(*m_db);
    if (m_db->engine() != TestEngine::Postgres)
        QSKIP("notices come from a server");
    m_other = std::make_unique<TDbAccess>();
    m_other->Connect();
    m_notices = std::make_unique<TChangeNotices>(DbAccess);
}

void TestChangeNotices::cleanup()
{
    m_notices.reset();
    m_other.reset();
    m_db.reset();
}

void TestChangeNotices::othersChangesArrive_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<Signal>("notice");
    QTest::newRow("customer") << QStringLiteral("insert into Customer (sGUID, TypeID) values ('A', 1)")
                              << Signal(&TChangeNotices::CustomersChanged);
    QTest::newRow("category") << QStringLiteral("insert into UserType (TypeName) values ('零售')")
                              << Signal(&TChangeNotices::CategoriesChanged);
    QTest::newRow("field title") << QStringLiteral("update DIY set DIYName='QQ' where DIYID='200003'")
                                 << Signal(&TChangeNotices::FieldTitlesChanged);
    QTest::newRow("value list") << QStringLiteral("insert into DiyRemark (DiyText, Remark) values ('Alam', '送货')")
                                << Signal(&TChangeNotices::ValueListsChanged);
    QTest::newRow("reminder") << QStringLiteral("  Insert into Alam(ReTitle, ReDay) values ('送货', 2)")
                              << Signal(&TChangeNotices::AlamsChanged);
    QTest::newRow("account rights") << QStringLiteral("delete from authority where OperName='王五'")
                                    << Signal(&TChangeNotices::AccountsChanged);
    QTest::newRow("second statement") << QStringLiteral("delete from Alam where ID=0@#@update Oper set Remark='x'")
                                      << Signal(&TChangeNotices::AccountsChanged);
}

void TestChangeNotices::othersChangesArrive()
{
    QFETCH(QString, batch);
    QFETCH(Signal, notice);
    QSignalSpy spy(m_notices.get(), notice);
    m_other->ExecuteBatch(batch);
    QVERIFY(waitFor(spy));
}

// A later notice of another kind shows the earlier ones would have come by then.
void TestChangeNotices::ownAndRolledBackChangesSendNothing()
{
    QSignalSpy customers(m_notices.get(), &TChangeNotices::CustomersChanged);
    QSignalSpy categories(m_notices.get(), &TChangeNotices::CategoriesChanged);
    QSignalSpy valueLists(m_notices.get(), &TChangeNotices::ValueListsChanged);

    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('本站')"));
    m_other->InjectStatementFault(2);
    QVERIFY_THROWS_EXCEPTION(EDBException,
                             m_other->ExecuteBatch(QStringLiteral("insert into Customer (sGUID, TypeID) values ('A', 1)"
                                                                  "@#@insert into UserType (TypeName) values ('乙')")));
    m_other->ExecuteBatch(QStringLiteral("insert into DiyRemark (DiyText, Remark) values ('Alam', '送货')"));
    QVERIFY(waitFor(valueLists));
    QCOMPARE(customers.count(), 0);
    QCOMPARE(categories.count(), 0);
}

// The server goes away and comes back: the keep-alive's new session listens
// again, and everything is refreshed once for what was missed meanwhile.
void TestChangeNotices::reconnectListensAgain()
{
    QSignalSpy customers(m_notices.get(), &TChangeNotices::CustomersChanged);
    QSignalSpy alams(m_notices.get(), &TChangeNotices::AlamsChanged);
    QVERIFY(TestDatabase::stopServer());
    QVERIFY(TestDatabase::startServer());
    DbAccess->KeepAlive();
    QVERIFY(DbAccess->IsConnected());
    QVERIFY(waitFor(alams));
    QCOMPARE(customers.count(), 1);

    m_other = std::make_unique<TDbAccess>();
    m_other->Connect();
    m_other->ExecuteBatch(QStringLiteral("delete from Customer"));
    QVERIFY(waitFor(customers));
}

KESP_DB_TEST(TestChangeNotices)
#include "testchangenotices.moc"
