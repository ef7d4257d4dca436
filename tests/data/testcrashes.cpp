#include "testdatabase.h"
#include "workers.h"

#include "data/dbaccess.h"

#include <QRandomGenerator>
#include <QTest>

#include <csignal>

namespace {

// Each kill starts a fresh worker: a few are enough to catch a batch that
// is not all or nothing; kesp-bench reliability kills more.
const int Kills = 3;

} // namespace

// The process killed (SIGKILL) at random moments while it runs large
// batches, on both engines: the database always holds whole batches only,
// and the SQLite file stays sound.
class TestCrashes : public QObject
{
    Q_OBJECT
private slots:
    void killedWhileRunningLargeBatches();
};

void TestCrashes::killedWhileRunningLargeBatches()
{
    TestDatabase db;
    REQUIRE_DATABASE(db);
    QRandomGenerator random(20261212);
    for (int kill = 1; kill <= Kills; ++kill) {
        std::unique_ptr<QProcess> worker = StartWorker(BatchesWorker, db.appDir());
        // Once a first batch is in, the kill lands somewhere in the later ones.
        QVERIFY(worker->waitForReadyRead(60000));
        QTest::qSleep(random.bounded(20, 300));
        QCOMPARE(::kill(pid_t(worker->processId()), SIGKILL), 0);
        QVERIFY(worker->waitForFinished(30000));
        QCOMPARE(CheckBatchInvariants(), QString());
    }
}

KESP_DB_TEST(TestCrashes)
#include "testcrashes.moc"
