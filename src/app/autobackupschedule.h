#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class QThread;
class QTimer;

// The automatic backups of the local database through one run of the
// program: the day's first backup after login (and the next day's when the
// program runs past midnight), taken on a thread of its own so the operator
// never waits for it, and one more at the end when the data changed since.
// Nothing in database mode 2 or with Config.ini's AutoBackup off. A failure
// is written to the application log each time and shown once per run.
class TAutoBackupSchedule : public QObject
{
    Q_OBJECT
public:
    explicit TAutoBackupSchedule(QObject* parent = nullptr);
    // Waits for a backup still running.
    ~TAutoBackupSchedule() override;

    // After login: backs up in the background when today has no backup yet,
    // and looks again every minute.
    void Start();
    // At the end, after the window closed: waits for a running backup, then
    // backs up here and now when the database file changed since the last
    // backup of this run (or since its start, when there was none).
    void Finish();

signals:
    // A backup of this run ended, successful or not.
    void BackupEnded();

private:
    bool active() const;
    void backUpIfDue();
    void startInBackground();
    void backgroundEnded();
    void report(const QString& failure);

    QTimer* m_dayCheck;
    // The day whose backup was last looked for.
    QDate m_checkedDay;
    QThread* m_thread = nullptr;
    QString m_backgroundFailure;
    // The database file as the last backup of this run found it.
    QString m_stamp;
    bool m_failureShown = false;
};
