#include "testdatabase.h"
#include "workers.h"

#include "common/exceptions.h"
#include "common/globals.h"
#include "data/autobackup.h"
#include "data/databasefile.h"
#include "data/dbaccess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

namespace {

// Each kill starts a fresh worker, killed at a random moment of its backup.
const int Kills = 5;
// A plain copy of the file that lands while the worker writes its pages is
// torn; this many back-to-back backups make such a moment likely.
const int Backups = 200;

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Why a backup is not a sound database of this program, or empty.
QString checkBackup(const QString& backup)
{
    if (!IsProgramDatabase(backup))
        return backup + QStringLiteral(" is no database of this program");
    return CheckDatabaseFile(backup, [] {
        DbAccess->OpenQuery(QStringLiteral("pragma integrity_check"));
        const QString integrity = DbAccess->QueryData.Fields(0).AsString();
        return integrity == QLatin1String("ok") ? QString() : integrity;
    });
}

QStringList fileNames(const QList<TAutoBackupFile>& backups)
{
    QStringList names;
    for (const TAutoBackupFile& backup : backups)
        names.append(QFileInfo(backup.FileName).fileName());
    return names;
}

} // namespace

// The automatic backups of the local database: consistent while another
// connection writes, whole or absent when the process is killed, and rotated.
class TestAutoBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backupsWhileAnotherConnectionWrites();
    void killedDuringABackupLeavesTheOthersIntact();
    void rotationOverSixtyDays();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestAutoBackup::init()
{
    m_db = std::make_unique<TestDatabase>(TestEngine::Sqlite);
    REQUIRE_DATABASE(*m_db);
}

void TestAutoBackup::cleanup()
{
    m_db.reset();
}

// The program's backup (its own connection) and the automatic one (a
// connection of its own) taken while a worker commits large batches.
void TestAutoBackup::backupsWhileAnotherConnectionWrites()
{
    std::unique_ptr<QProcess> worker = StartWorker(BatchesWorker, m_db->appDir());
    QVERIFY(worker->waitForReadyRead(60000));
    const TAutoBackupSettings settings = ReadAutoBackupSettings();
    const QDateTime start(QDate(2024, 3, 1), QTime(9, 0));
    for (int backup = 0; backup < Backups; ++backup) {
        QString fileName = m_db->appDir() + QStringLiteral("/备份.dat");
        if (backup % 2)
            fileName = TakeAutoBackup(LocalDatabaseFile(), settings, start.addSecs(backup));
        else
            DbBackup(fileName);
        QCOMPARE(CheckDatabaseFile(fileName, CheckBatchInvariants), QString());
    }
    worker->kill();
    worker->waitForFinished();
}

void TestAutoBackup::killedDuringABackupLeavesTheOthersIntact()
{
    // Enough customers that a backup takes a while to kill it in.
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('甲')@#@"
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                             "insert into Customer (sGUID, TypeID, Kesp200001, OperName) "
                             "select printf('G%05d', i), 1, hex(randomblob(150)), 'Admin' from n"));
    const TAutoBackupSettings settings = ReadAutoBackupSettings();
    QMap<QString, QByteArray> previous;
    QElapsedTimer duration;
    for (int day = 1; day <= 3; ++day) {
        duration.start();
        const QString backup =
            TakeAutoBackup(LocalDatabaseFile(), settings, QDateTime(QDate(2024, 5, day), QTime(9, 0)));
        previous.insert(backup, fileBytes(backup));
    }
    const int backupMilliseconds = int(duration.elapsed());

    QRandomGenerator random(20261213);
    for (int kill = 1; kill <= Kills; ++kill) {
        std::unique_ptr<QProcess> worker =
            StartWorker(AutoBackupWorker, m_db->appDir(), {QStringLiteral("2024-05-04T09:00:00")});
        QVERIFY(worker->waitForReadyRead(60000));
        QTest::qSleep(random.bounded(backupMilliseconds + 1));
        ::kill(pid_t(worker->processId()), SIGKILL);
        QVERIFY(worker->waitForFinished(30000));

        for (auto backup = previous.cbegin(); backup != previous.cend(); ++backup)
            QVERIFY2(fileBytes(backup.key()) == backup.value(), qPrintable(backup.key()));
        const QList<TAutoBackupFile> backups = ListAutoBackups(settings.Folder);
        QVERIFY(backups.size() == 3 || backups.size() == 4);
        for (const TAutoBackupFile& backup : backups)
            QCOMPARE(checkBackup(backup.FileName), QString());
    }

    // What a killed backup left behind goes once it is old.
    const QDir folder(settings.Folder);
    for (const QFileInfo& leftover : folder.entryInfoList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        QFile file(leftover.filePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    TakeAutoBackup(LocalDatabaseFile(), settings, QDateTime(QDate(2024, 5, 5), QTime(9, 0)));
    QCOMPARE(folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(ListAutoBackups(settings.Folder).first().FileName, settings.Folder + "data-20240505-090000.dat");
}

// Weekdays from Monday 2024-01-01 to Thursday 2024-02-29: a backup at 9:00,
// on Wednesdays another at 18:00, none at weekends nor in the holiday week
// of 5 February. Kept: the newest of each of the last 7 days with backups and
// of each of the last 4 weeks with backups.
void TestAutoBackup::rotationOverSixtyDays()
{
    TAutoBackupSettings settings = ReadAutoBackupSettings();
    QCOMPARE(settings.Days, 7);
    QCOMPARE(settings.Weeks, 4);
    QVERIFY(QDir().mkpath(settings.Folder));
    const QStringList others{"data-old.dat", "data-20240101.dat", "notes.txt"};
    for (const QString& other : others) {
        QFile file(settings.Folder + other);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QDate holiday(2024, 2, 5);
    for (QDate day(2024, 1, 1); day <= QDate(2024, 2, 29); day = day.addDays(1)) {
        if (day.dayOfWeek() > 5 || (day >= holiday && day < holiday.addDays(7)))
            continue;
        TakeAutoBackup(LocalDatabaseFile(), settings, QDateTime(day, QTime(9, 0)));
        if (day.dayOfWeek() == 3)
            TakeAutoBackup(LocalDatabaseFile(), settings, QDateTime(day, QTime(18, 0)));
    }
    QCOMPARE(fileNames(ListAutoBackups(settings.Folder)),
             (QStringList{"data-20240229-090000.dat", "data-20240228-180000.dat", "data-20240227-090000.dat",
                          "data-20240226-090000.dat", "data-20240223-090000.dat", "data-20240222-090000.dat",
                          "data-20240221-180000.dat", "data-20240216-090000.dat", "data-20240202-090000.dat"}));
    // Other files in the folder are none of rotation's business.
    for (const QString& other : others)
        QVERIFY2(QFile::exists(settings.Folder + other), qPrintable(other));
}

KESP_TEST(TestAutoBackup)
#include "testautobackup.moc"
