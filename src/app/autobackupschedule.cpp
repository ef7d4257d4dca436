/*
 * Runs the automatic backups of the local database from a one-minute timer, with at most one
 * background thread at a time. Start records the database file's stamp and checks at once.
 * backUpIfDue looks for the day's backup once per day, and the thread that startInBackground
 * creates stores its failure for backgroundEnded to report. Finish stops the timer, collects any
 * running thread, and backs up on the spot only when the stamp changed. report logs each failure
 * but shows only the first one.
 */
#include "autobackupschedule.h"

#include "common/applog.h"
#include "common/clock.h"
#include "common/exceptions.h"
#include "common/globals.h"
#include "common/messages.h"
#include "common/namedcontrols.h"
#include "data/autobackup.h"
#include "data/dbaccess.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const int DayCheckMilliseconds = 60 * 1000;

// Takes an automatic backup now; the failure's reason, or empty.
QString takeBackup(const QString& database, const TAutoBackupSettings& settings, const QDateTime& now)
{
    try {
        TakeAutoBackup(database, settings, now);
    } catch (const Exception& failure) {
        return failure.Message;
    }
    return QString();
}

} // namespace

TAutoBackupSchedule::TAutoBackupSchedule(QObject* parent)
    : QObject(parent)
    , m_dayCheck(named(new QTimer(this), "tmrAutoBackup"))
{
    m_dayCheck->setInterval(DayCheckMilliseconds);
    connect(m_dayCheck, &QTimer::timeout, this, &TAutoBackupSchedule::backUpIfDue);
}

TAutoBackupSchedule::~TAutoBackupSchedule()
{
    if (m_thread) {
        // Waits so that the thread, which writes into this object, ends before the object does.
        m_thread->wait();
        delete m_thread;
    }
}

bool TAutoBackupSchedule::active() const
{
    return DbMode == TDbMode::LocalFile && ReadAutoBackupSettings().Enabled;
}

void TAutoBackupSchedule::Start()
{
    // Finish compares against this stamp when no backup ran in this run.
    m_stamp = DatabaseFileStamp(LocalDatabaseFile());
    backUpIfDue();
    m_dayCheck->start();
}

// Looks for today's backup once a day, so a folder that cannot be written
// costs one attempt a day, not one a minute.
void TAutoBackupSchedule::backUpIfDue()
{
    const QDate today = Clock::now().date();
    // While a thread exists, nothing new starts; m_checkedDay is set before the listing, so the
    // listing runs once per day whatever it finds.
    if (m_thread || today == m_checkedDay || !active())
        return;
    m_checkedDay = today;
    const QList<TAutoBackupFile> backups = ListAutoBackups(ReadAutoBackupSettings().Folder);
    if (std::none_of(backups.cbegin(), backups.cend(),
                     [today](const TAutoBackupFile& backup) { return backup.Time.date() == today; }))
        startInBackground();
}

void TAutoBackupSchedule::startInBackground()
{
    const QString database = LocalDatabaseFile();
    const TAutoBackupSettings settings = ReadAutoBackupSettings();
    const QDateTime now = Clock::now();
    // The stamp is taken before the copy, so writes made during the backup still count as a change
    // at Finish.
    m_stamp = DatabaseFileStamp(database);
    m_thread =
        QThread::create([this, database, settings, now] { m_backgroundFailure = takeBackup(database, settings, now); });
    connect(m_thread, &QThread::finished, this, &TAutoBackupSchedule::backgroundEnded);
    m_thread->start();
}

void TAutoBackupSchedule::backgroundEnded()
{
    // Finish may have waited for the thread before its signal came in.
    if (!m_thread)
        return;
    m_thread->wait();
    // Clearing m_thread lets backUpIfDue start another backup and makes a later call here return
    // early.
    delete std::exchange(m_thread, nullptr);
    report(std::exchange(m_backgroundFailure, QString()));
}

void TAutoBackupSchedule::Finish()
{
    m_dayCheck->stop();
    backgroundEnded();
    const QString database = LocalDatabaseFile();
    // With no writes since the last backup, the stamps are equal and no backup is taken.
    if (!active() || DatabaseFileStamp(database) == m_stamp)
        return;
    m_stamp = DatabaseFileStamp(database);
    report(takeBackup(database, ReadAutoBackupSettings(), Clock::now()));
}

void TAutoBackupSchedule::report(const QString& failure)
{
    if (!failure.isEmpty()) {
        const QString text = QStringLiteral("自动备份失败：") + failure;
        WriteAppLog(text);
        if (!std::exchange(m_failureShown, true))
            ShowError(text);
    }
    emit BackupEnded();
}
