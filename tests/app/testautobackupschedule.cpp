/*
 * Drives TAutoBackupSchedule through whole runs against a SQLite test database on a fixed test
 * clock, and checks which backup files each run leaves in the configured folder. Each test builds
 * a schedule, calls Start, may alter the database through change(), moves the clock and then calls
 * Finish. startAndWait is used where Start's backup runs in the background and ends with
 * BackupEnded. backupNames lists the folder newest first, so each comparison shows both the new
 * backup and which earlier ones were removed. Shown boxes come from MessageTesting and log lines
 * are counted, so a failure can be checked as shown once but logged each time.
 */
#include "configfile.h"
#include "filesizelimit.h"
#include "guitest.h"
#include "testdatabase.h"

#include "app/autobackupschedule.h"
#include "common/applog.h"
#include "common/clock.h"
#include "common/gbk.h"
#include "common/globals.h"
#include "data/autobackup.h"
#include "data/dbaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Both the failure box's text and its log entry start with this; the full-disk test counts log
// occurrences of it.
const QString FailurePrefix = QStringLiteral("自动备份失败：");

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    // A missing or unreadable file gives an empty array, so a comparison with expected bytes fails
    // instead of the helper aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The automatic backups' names, newest first.
QStringList backupNames()
{
    QStringList names;
    for (const TAutoBackupFile& backup : ListAutoBackups(ReadAutoBackupSettings().Folder))
        names.append(QFileInfo(backup.FileName).fileName());
    return names;
}

// Every file of the backup folder, hidden ones included.
QStringList folderFiles()
{
    return QDir(ReadAutoBackupSettings().Folder).entryList(QDir::Files | QDir::Hidden);
}

void change()
{
    // The inserted row is stamped with the clock's time, and Finish must see the database as
    // changed by it.
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('%1')").arg(Clock::now().toString()));
}

// Starts the run's schedule and waits for the backup it starts in the background.
void startAndWait(TAutoBackupSchedule& schedule)
{
    // The spy is connected before Start so that a BackupEnded emitted quickly is not missed; the
    // wait allows up to sixty seconds.
    QSignalSpy ended(&schedule, &TAutoBackupSchedule::BackupEnded);
    schedule.Start();
    QVERIFY(ended.wait(60000));
}

int logEntries(const QString& text)
{
    // Today's log is found by the test clock's date, decoded from GBK, and its occurrences of text
    // are counted.
    return FromGbk(fileBytes(AppLogFileName(Clock::now().date()))).count(text);
}

} // namespace

// When the program takes its automatic backups in a run: at the day's first
// start, past midnight, and at the end after a change; reported once a run.
class TestAutoBackupSchedule : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backsUpAtTheDaysFirstStartAndAtTheEndAfterAChange();
    void nothingWhenSwitchedOffOrOnAServer_data();
    void nothingWhenSwitchedOffOrOnAServer();
    void fullDiskLeavesEverythingAndReportsOnce();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestAutoBackupSchedule::init()
{
    m_db = std::make_unique<TestDatabase>(TestEngine::Sqlite);
    REQUIRE_DATABASE(*m_db);
    // Every test starts at 08:30 on 4 March 2024, which is why the first start's backup is
    // data-20240304-083000.dat.
    Clock::setTestNow(QDateTime(QDate(2024, 3, 4), QTime(8, 30)));
    // Drains boxes left by earlier tests so each test's comparison of shown messages starts empty.
    MessageTesting::takeShown();
}

void TestAutoBackupSchedule::cleanup()
{
    // The server case sets DbMode; resetting it keeps later tests on the local file.
    DbMode = TDbMode::LocalFile;
    Clock::useSystemClock();
    m_db.reset();
}

void TestAutoBackupSchedule::backsUpAtTheDaysFirstStartAndAtTheEndAfterAChange()
{
    // A folder of the operator's choosing, relative to the application directory.
    WriteConfigIni(QStringLiteral("[Config]\r\nBackupDir=备份/每日\r\n"));
    // The relative folder resolves against AppPath and ends with a slash.
    QCOMPARE(ReadAutoBackupSettings().Folder, AppPath + QStringLiteral("备份/每日/"));
    {
        TAutoBackupSchedule firstRun;
        startAndWait(firstRun);
        QCOMPARE(backupNames(), QStringList{"data-20240304-083000.dat"});
        Clock::advance(3600);
        firstRun.Finish();
        // Finishing an hour later with no change takes no second backup; only the start's file
        // remains.
        QCOMPARE(backupNames(), QStringList{"data-20240304-083000.dat"});
    }
    {
        // The day has its backup: the second run takes one only at its end, after a change.
        Clock::advance(3600);
        TAutoBackupSchedule secondRun;
        secondRun.Start();
        change();
        // At 17:45 the end-of-run backup takes its name from the clock, and the comparison below
        // shows the morning's file is gone.
        Clock::setTestNow(QDateTime(QDate(2024, 3, 4), QTime(17, 45)));
        secondRun.Finish();
        QCOMPARE(backupNames(), QStringList{"data-20240304-174500.dat"});
    }
    {
        // On a new day the first start backs up again, and the previous day's file is kept beside
        // it.
        Clock::setTestNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        TAutoBackupSchedule runPastMidnight;
        startAndWait(runPastMidnight);
        QCOMPARE(backupNames(), (QStringList{"data-20240305-090000.dat", "data-20240304-174500.dat"}));
        Clock::setTestNow(QDateTime(QDate(2024, 3, 6), QTime(0, 1)));
        QSignalSpy ended(&runPastMidnight, &TAutoBackupSchedule::BackupEnded);
        // After moving the clock past midnight, the timeout of the child timer named tmrAutoBackup
        // is emitted directly, so its check for a new day runs without waiting for the timer.
        QMetaObject::invokeMethod(runPastMidnight.findChild<QTimer*>(QStringLiteral("tmrAutoBackup")), "timeout");
        QVERIFY(ended.wait(60000));
        runPastMidnight.Finish();
    }
    QCOMPARE(backupNames(),
             (QStringList{"data-20240306-000100.dat", "data-20240305-090000.dat", "data-20240304-174500.dat"}));
    // No box may appear while every backup succeeds.
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

void TestAutoBackupSchedule::nothingWhenSwitchedOffOrOnAServer_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("server");
    // Both rows must leave everything untouched: a config that sets AutoBackup=0, or server mode
    // with an empty config.
    QTest::newRow("switched off") << "[Config]\r\nAutoBackup=0\r\n" << false;
    QTest::newRow("database mode 2") << "" << true;
}

void TestAutoBackupSchedule::nothingWhenSwitchedOffOrOnAServer()
{
    QFETCH(QString, config);
    QFETCH(bool, server);
    WriteConfigIni(config);
    if (server)
        DbMode = TDbMode::Server;
    TAutoBackupSchedule run;
    run.Start();
    change();
    run.Finish();
    // Even with a change before Finish, the backup folder is never created.
    QVERIFY(!QFileInfo::exists(ReadAutoBackupSettings().Folder));
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

void TestAutoBackupSchedule::fullDiskLeavesEverythingAndReportsOnce()
{
    const TAutoBackupSettings settings = ReadAutoBackupSettings();
    // A backup dated the day before is taken directly, so the folder already holds a file that the
    // failing run must leave intact.
    const QString yesterday = TakeAutoBackup(LocalDatabaseFile(), settings, QDateTime(QDate(2024, 3, 3), QTime(18, 0)));
    const QByteArray yesterdaysBytes = fileBytes(yesterday);
    const QByteArray database = fileBytes(LocalDatabaseFile());
    // The database must exceed the 8192-byte figure given to FileSizeLimit, otherwise the copy
    // could succeed and the test would prove nothing.
    QVERIFY(database.size() > 8192);
    TAutoBackupSchedule run;
    {
        // fullDisk is in effect only within this scope, so the start's backup runs under it and
        // the checks that follow run without it.
        const FileSizeLimit fullDisk(8192);
        startAndWait(run);
    }
    const Shown shown = MessageTesting::takeShown();
    // Exactly one error box, with the error caption and a text starting with the failure prefix.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("错误"));
    QVERIFY2(shown[0].text.startsWith(FailurePrefix), qPrintable(shown[0].text));
    QCOMPARE(logEntries(FailurePrefix), 1);
    // The database keeps its bytes, and the folder still holds only yesterday's file with
    // unchanged content, so the failed backup leaves no partial file.
    QCOMPARE(fileBytes(LocalDatabaseFile()), database);
    QCOMPARE(folderFiles(), QStringList{QFileInfo(yesterday).fileName()});
    QCOMPARE(fileBytes(yesterday), yesterdaysBytes);

    // The end of the run fails too: logged again, not shown again.
    change();
    {
        const FileSizeLimit fullDisk(8192);
        run.Finish();
    }
    // The second failure adds a log entry but shows no further box.
    QCOMPARE(MessageTesting::takeShown(), Shown());
    QCOMPARE(logEntries(FailurePrefix), 2);
    QCOMPARE(folderFiles(), QStringList{QFileInfo(yesterday).fileName()});
    QCOMPARE(fileBytes(yesterday), yesterdaysBytes);
}

KESP_TEST(TestAutoBackupSchedule)
#include "testautobackupschedule.moc"
