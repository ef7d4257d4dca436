/*
 * Runs the data layer against a fresh TestDatabase for each test. init builds the database and
 * drains shown messages, then each test drives the global DbAccess and the DbExecute,
 * DbQueryInteger and FillStrings helpers, and cleanup drops the database. Batches joined by @#@
 * must apply all or nothing, report failures with summary, SQL and a log line, and skip blank
 * pieces. Result sets are read by field names of any case. A closed connection must reopen on the
 * next call, or on KeepAlive once DbAccess is not busy.
 */
#include "testdatabase.h"

#include "common/applog.h"
#include "common/exceptionhandler.h"
#include "common/exceptions.h"
#include "common/gbk.h"
#include "common/globals.h"
#include "common/messages.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"

#include <QFile>
#include <QTest>

// The data layer on both engines: queries, statement batches, fillers.
class TestDbAccess : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void batchIsAllOrNothing();
    void failedBatchIsShownAndLogged();
    void blankPiecesAreSkipped();
    void valuesKeepQuotesSeparatorsAndPercent_data();
    void valuesKeepQuotesSeparatorsAndPercent();
    void fieldsByNameWithoutRegardToCase();
    void emptyResult();
    void failedQuery();
    void closedConnectionReopensOnNextUse();
    void keepAliveReopensAndWaitsWhileBusy();
    void fillers();

private:
    // The table name is substituted unescaped, so this helper only suits the fixed table names the
    // tests pass.
    int count(const QString& table) { return DbQueryInteger(QStringLiteral("select count(*) from %1").arg(table)); }
    // Owns one test's database; resetting it in cleanup ends that database before the next init
    // builds another.
    std::unique_ptr<TestDatabase> m_db;
};

void TestDbAccess::init()
{
    m_db = std::make_unique<TestDatabase>();
    REQUIRE_DATABASE(*m_db);
    // Discards messages left from setup, so a later takeShown counts only what the test itself
    // caused.
    MessageTesting::takeShown();
}

void TestDbAccess::cleanup()
{
    m_db.reset();
}

void TestDbAccess::batchIsAllOrNothing()
{
    // The first statement is valid and the second names a missing table, so a committed first
    // insert would leave a row behind.
    const QString batch =
        QStringLiteral("insert into UserType (TypeName) values ('甲')@#@insert into NoSuchTable values (1)");
    try {
        DbExecute(batch);
        QFAIL("the batch should fail");
    } catch (const EDBException& failure) {
        QCOMPARE(failure.Summary, QStringLiteral("数据库操作失败！"));
        QCOMPARE(failure.Sql, batch);
        QVERIFY(!failure.Message.isEmpty());
    }
    // Zero rows shows the valid insert was undone along with the failing one.
    QCOMPARE(count(QStringLiteral("UserType")), 0);
    // Busy must be cleared after a failure; while it is set, KeepAlive leaves a closed connection
    // alone, as keepAliveReopensAndWaitsWhileBusy shows.
    QVERIFY(!DbAccess->Busy);
    // The connection is usable afterwards: no transaction was left open.
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('乙')"));
    QCOMPARE(count(QStringLiteral("UserType")), 1);
}

void TestDbAccess::failedBatchIsShownAndLogged()
{
    // A delete that would succeed, followed by an update of a missing table.
    const QString batch = QStringLiteral("delete from Oper@#@update NoSuchTable set x=1");
    try {
        DbExecute(batch);
    } catch (const std::exception& failure) {
        // Passing the exception to the global handler is what produces both the single shown
        // message and the log line checked below.
        ExceptionHandler->ReportException(failure);
    }
    const auto shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.startsWith(QStringLiteral("数据库操作失败！\r\n详细信息：")));
    // The log file is named by today's date and is GBK-encoded, so it is decoded before its tail
    // is matched against the batch text.
    QFile log(AppLogFileName(QDate::currentDate()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(FromGbk(log.readAll()).endsWith(batch + QStringLiteral("\r\n")));
    // Oper still holds its one row, so the delete in the failed batch did not persist.
    QCOMPARE(count(QStringLiteral("Oper")), 1);
}

void TestDbAccess::blankPiecesAreSkipped()
{
    DbExecute(QStringLiteral(
        "insert into UserType (TypeName) values ('a')@#@ @#@insert into UserType (TypeName) values ('b')@#@"));
    QCOMPARE(count(QStringLiteral("UserType")), 2);
}

void TestDbAccess::valuesKeepQuotesSeparatorsAndPercent_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("single quotes") << "O'Brien's ''shop''";
    // A separator inside a quoted value must not cut the batch into broken statements.
    QTest::newRow("separator inside a value") << "a@#@b";
    QTest::newRow("percent and underscore") << "100% _x_";
    QTest::newRow("chinese and emoji") << "客户😀𠀀";
    QTest::newRow("backslash") << "C:\\data\\";
    // Twenty thousand copies of one CJK character check that long values survive the round trip.
    QTest::newRow("long") << QString(20000, QChar(0x5BA2));
}

void TestDbAccess::valuesKeepQuotesSeparatorsAndPercent()
{
    QFETCH(QString, value);
    // The same escaped value is inserted twice in one batch, so both inserts must survive
    // splitting for the query to count 2.
    DbExecute(
        QStringLiteral("insert into UserType (TypeName) values ('%1')@#@insert into UserType (TypeName) values ('%1')")
            .arg(SqlEscape(value)));
    // The select escapes the value the same way, so it finds the rows only if escaping and storage
    // agree.
    DbAccess->OpenQuery(QStringLiteral("select TypeName from UserType where TypeName='%1'").arg(SqlEscape(value)));
    QCOMPARE(DbAccess->QueryData.RecordCount(), 2);
    QCOMPARE(DbAccess->QueryData.FieldByName(QStringLiteral("typename")).AsString(), value);
}

void TestDbAccess::fieldsByNameWithoutRegardToCase()
{
    // OperPass is stored as NULL to tell a null field apart from the empty string selected as
    // Blank.
    DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('张三', NULL, '备注')"));
    DbAccess->OpenQuery(
        QStringLiteral("select OperName, OperPass, Remark, 12 as Num, '' as Blank from Oper where OperName='张三'"));
    TResultSet& data = DbAccess->QueryData;
    QCOMPARE(data.FieldCount(), 5);
    // Compared lower-cased, so only the alias and not the case the engine reports is pinned.
    QCOMPARE(data.FieldName(3).toLower(), QStringLiteral("num"));
    QCOMPARE(data.FieldByName(QStringLiteral("remark")).AsString(), QStringLiteral("备注"));
    QCOMPARE(data.FieldByName(QStringLiteral("OPERNAME")).AsString(), QStringLiteral("张三"));
    QVERIFY(data.FieldByName(QStringLiteral("OperPass")).IsNull());
    // A NULL field reads as an empty string through AsString while IsNull still reports it.
    QCOMPARE(data.FieldByName(QStringLiteral("OperPass")).AsString(), QString(QLatin1String("")));
    QCOMPARE(data.FieldByName(QStringLiteral("num")).AsInteger(), 12);
    QVERIFY(!data.FieldByName(QStringLiteral("blank")).IsNull());
    // An unknown field name throws rather than giving an empty field.
    QVERIFY_THROWS_EXCEPTION(Exception, data.FieldByName(QStringLiteral("Missing")));
    // One row matched, so a single Next reaches Eof and First rewinds to that row.
    data.Next();
    QVERIFY(data.Eof());
    data.First();
    QVERIFY(!data.Eof());
}

void TestDbAccess::emptyResult()
{
    DbAccess->OpenQuery(QStringLiteral("select * from Oper where 1=0"));
    QVERIFY(DbAccess->QueryData.Eof());
    QCOMPARE(DbAccess->QueryData.RecordCount(), 0);
    // Columns are reported even with no rows; Oper has three.
    QCOMPARE(DbAccess->QueryData.FieldCount(), 3);
    QCOMPARE(MessageTesting::takeShown().size(), 0);
}

void TestDbAccess::failedQuery()
{
    const QString sql = QStringLiteral("select * from NoSuchTable");
    try {
        DbAccess->OpenQuery(sql);
        QFAIL("the query should fail");
    } catch (const EDBException& failure) {
        // Query failures carry a different summary from the execute failures above.
        QCOMPARE(failure.Summary, QStringLiteral("数据库查询错误,请检查!"));
        QCOMPARE(failure.Sql, sql);
    }
    // The timer query path fails with the same exception type.
    QVERIFY_THROWS_EXCEPTION(EDBException, DbAccess->OpenTimerQuery(sql));
}

void TestDbAccess::closedConnectionReopensOnNextUse()
{
    // The connection is closed behind DbAccess, so the next query must reopen it itself.
    DbAccess->Connection().close();
    QVERIFY(!DbAccess->IsConnected());
    // The count of 14 is what the DIY table holds in the test database.
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from DIY")), 14);
    DbAccess->Connection().close();
    // The connection is closed again so that DbExecute must reopen it; OpenTimerQuery then reads
    // the change back through TimerData instead of QueryData.
    DbExecute(QStringLiteral("update DIY set DIYName='x' where DIYID='200014'"));
    DbAccess->OpenTimerQuery(QStringLiteral("select DIYName from DIY where DIYID='200014'"));
    QCOMPARE(DbAccess->TimerData.Fields(0).AsString(), QStringLiteral("x"));
}

void TestDbAccess::keepAliveReopensAndWaitsWhileBusy()
{
    DbAccess->Connection().close();
    // While Busy is set, KeepAlive leaves the closed connection as it is; once Busy is cleared,
    // the same call reopens it.
    DbAccess->Busy = true;
    DbAccess->KeepAlive();
    QVERIFY(!DbAccess->IsConnected());
    DbAccess->Busy = false;
    DbAccess->KeepAlive();
    QVERIFY(DbAccess->IsConnected());
}

void TestDbAccess::fillers()
{
    DbExecute(QStringLiteral("insert into DiyRemark (DiyText, Remark) values ('Kesp200003', ' 男 ')@#@"
                             "insert into DiyRemark (DiyText, Remark) values ('Kesp200003', '  ')@#@"
                             "insert into DiyRemark (DiyText, Remark) values ('Kesp200003', NULL)@#@"
                             "insert into DiyRemark (DiyText, Remark) values ('Kesp200003', '女')"));
    // The list starts with a stale entry, so the comparison shows FillStrings replaces the
    // contents rather than appending.
    QStringList list{QStringLiteral("old")};
    FillStrings(QStringLiteral("select Remark from DiyRemark where DiyText='Kesp200003'"), QStringLiteral("REMARK"),
                list);
    // Only non-blank values are kept, with their surrounding blanks intact; the blank-only row and
    // the NULL row are dropped.
    QCOMPARE(list, (QStringList{QStringLiteral(" 男 "), QStringLiteral("女")}));
}

KESP_DB_TEST(TestDbAccess)
#include "testdbaccess.moc"
