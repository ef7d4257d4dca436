#include "guitest.h"
#include "testregistry.h"
#include "workers.h"

#include "app/singleinstance.h"
#include "app/startup.h"
#include "common/clock.h"
#include "common/exceptionhandler.h"
#include "common/globals.h"
#include "data/schema.h"
#include "mainwindow/mainwindow.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const int WorkerMilliseconds = 20000;

// What a worker printed first, once it printed a line or ended.
QString firstLine(QProcess& worker)
{
    if (!QTest::qWaitFor([&worker] { return worker.canReadLine() || worker.state() == QProcess::NotRunning; },
                         WorkerMilliseconds))
        return QStringLiteral("(no answer)");
    return QString::fromUtf8(worker.readLine()).trimmed();
}

// The exit code of a worker once it ended by itself; -1 when it did not.
int exitCodeOf(QProcess& worker)
{
    if (!QTest::qWaitFor([&worker] { return worker.state() == QProcess::NotRunning; }, WorkerMilliseconds))
        return -1;
    return worker.exitStatus() == QProcess::NormalExit ? worker.exitCode() : -1;
}

// The files of a folder with their sizes and times: what a start may not change.
QStringList folderState(const QString& path)
{
    QStringList state;
    for (const QFileInfo& file :
         QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        state.append(QStringLiteral("%1 %2 %3")
                         .arg(file.fileName())
                         .arg(file.size())
                         .arg(file.lastModified().toMSecsSinceEpoch()));
    return state;
}

} // namespace

// One program per application directory: a second start hands over to the
// running program and ends; a crashed run's lock blocks nothing; another
// directory runs beside it.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartRaisesTheFirstWindow();
    void secondStartReachesTheRunningProgram_data();
    void secondStartReachesTheRunningProgram();
    void crashedRunBlocksNothing();
};

// The program runs here; a second one is started on its folder while its
// window is hidden (as in the tray).
void TestSingleInstance::secondStartRaisesTheFirstWindow()
{
    QTemporaryDir dir;
    TKespException* testHandler = ExceptionHandler;
    // One minute for the whole test: the running program writes its state once.
    Clock::setTestNow(QDateTime(QDate(2026, 12, 11), QTime(10, 0, 0)));
    UnitStartup(dir.path());
    CreateSqliteDatabase(AppPath + QStringLiteral("data.dat"));
    int secondExit = -1;
    QStringList before;
    QStringList after;
    bool raised = false;
    OnNextModal([&](QWidget* login) {
        QTest::keyClick(login, Qt::Key_Return);
        QTimer::singleShot(0, [&] {
            FormMain->hide();
            QVERIFY(QTest::qWaitFor([&dir] { return QFile::exists(dir.filePath(QStringLiteral("State.ini"))); }));
            before = folderState(dir.path());
            const auto second = StartWorker(ProgramWorker, dir.path());
            secondExit = exitCodeOf(*second);
            second->kill();
            after = folderState(dir.path());
            raised = QTest::qWaitFor([] { return FormMain->isVisible() && FormMain->isActiveWindow(); });
            MessageTesting::setNextAnswer(true);
            FormMain->close();
        });
    });
    QCOMPARE(MainSequence(), 0);
    UnitShutdown();
    ExceptionHandler = testHandler;
    Clock::useSystemClock();
    QCOMPARE(secondExit, 0);
    QVERIFY(raised);
    QCOMPARE(after, before);
}

void TestSingleInstance::secondStartReachesTheRunningProgram_data()
{
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<QString>("answer");
    QTest::newRow("same folder: handed over") << true << "second";
    QTest::newRow("another folder: runs beside") << false << "first";
}

void TestSingleInstance::secondStartReachesTheRunningProgram()
{
    QFETCH(bool, sameFolder);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    QTemporaryDir otherDir;
    TSingleInstance running(dir.path());
    QVERIFY(running.Claim());
    QSignalSpy asked(&running, &TSingleInstance::ActivationRequested);

    const auto second = StartWorker(InstanceWorker, sameFolder ? dir.path() : otherDir.path());
    QCOMPARE(firstLine(*second), answer);
    if (sameFolder) {
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(exitCodeOf(*second), 0);
    } else {
        QCOMPARE(asked.size(), 0);
        second->kill();
        second->waitForFinished();
    }
}

// A run killed while holding the folder leaves its lock file and socket behind.
void TestSingleInstance::crashedRunBlocksNothing()
{
    QTemporaryDir dir;
    const auto crashed = StartWorker(InstanceWorker, dir.path());
    QCOMPARE(firstLine(*crashed), QStringLiteral("first"));
    crashed->kill();
    QVERIFY(crashed->waitForFinished());
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("kesp.lock"))));

    TSingleInstance next(dir.path());
    QVERIFY(next.Claim());
    const auto second = StartWorker(InstanceWorker, dir.path());
    QCOMPARE(firstLine(*second), QStringLiteral("second"));
    QCOMPARE(exitCodeOf(*second), 0);
}

KESP_TEST(TestSingleInstance)
#include "testsingleinstance.moc"
