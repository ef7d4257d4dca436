/*
 * Runs two worker processes at once, one per station name, against one shared PostgreSQL test
 * database for Seconds seconds, then checks each worker's account of what it left behind against
 * the database. A worker prints "customer …" and "reminder …" lines and ends with an "ops …" line.
 * stored() rebuilds the same line shapes from Customer and Alam rows filtered by OperName, so the
 * two sets compare directly. Both workers start before either is awaited, so their work overlaps.
 */
#include "testdatabase.h"
#include "workers.h"

#include "data/dbaccess.h"

#include <QSet>
#include <QTest>

namespace {

// A short run for every test run; kesp-bench reliability runs a minute.
const int Seconds = 10;
const QStringList Stations{QStringLiteral("甲站"), QStringLiteral("乙站")};

// A set makes row order irrelevant; identical rows collapse to one line on both sides of the
// comparison.
QSet<QString> stored(const QString& station)
{
    QSet<QString> lines;
    DbAccess->OpenQuery(
        QStringLiteral("select sGUID, Kesp200001, Kesp200002 from Customer where OperName='%1'").arg(station));
    // The loop reads DbAccess->QueryData through a reference, so it finishes before the reminder
    // query below opens a new result.
    for (TResultSet& rows = DbAccess->QueryData; !rows.Eof(); rows.Next())
        lines.insert(QStringLiteral("customer %1 %2 %3")
                         .arg(rows.Fields(0).AsString(), rows.Fields(1).AsString(), rows.Fields(2).AsString()));
    DbAccess->OpenQuery(QStringLiteral("select sGUID, ReTitle from Alam where OperName='%1'").arg(station));
    for (TResultSet& rows = DbAccess->QueryData; !rows.Eof(); rows.Next())
        lines.insert(QStringLiteral("reminder %1 %2").arg(rows.Fields(0).AsString(), rows.Fields(1).AsString()));
    return lines;
}

} // namespace

// Two workstations on one PostgreSQL database adding, changing and deleting
// customers and reminders at full speed: every change of each is there, none
// is lost, and neither meets a deadlock or an error.
class TestWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void twoWorkstationsLoseNothing();
};

void TestWorkstations::twoWorkstationsLoseNothing()
{
    TestDatabase db;
    REQUIRE_DATABASE(db);
    if (db.engine() != TestEngine::Postgres)
        QSKIP("workstations share a server database");
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('零售')"));
    std::vector<std::unique_ptr<QProcess>> workers;
    for (const QString& station : Stations)
        workers.push_back(StartWorker(WorkstationWorker, db.appDir(), {station, QString::number(Seconds)}));
    for (int i = 0; i < Stations.size(); ++i) {
        QProcess& worker = *workers[i];
        // Allows the run time plus one minute, so with Seconds = 10 the wait is 70000 ms.
        QVERIFY2(worker.waitForFinished(Seconds * 1000 + 60000), "a workstation hung");
        const QStringList lines =
            QString::fromUtf8(worker.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // On failure the message is every output line that contains "error".
        QVERIFY2(worker.exitCode() == 0, qPrintable(lines.filter(QStringLiteral("error")).join(QLatin1Char('\n'))));
        QVERIFY(lines.last().startsWith(QStringLiteral("ops ")));
        // Every line before the final ops line; the check below keeps an empty run from passing
        // trivially.
        const QStringList expected = lines.mid(0, lines.size() - 1);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(stored(Stations[i]), QSet<QString>(expected.cbegin(), expected.cend()));
    }
}

KESP_DB_TEST(TestWorkstations)
#include "testworkstations.moc"
