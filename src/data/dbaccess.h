#pragma once

#include "common/exceptions.h"
#include "resultset.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

typedef struct pg_conn PGconn;

// The host name of the server settings does not resolve; the operator is told
// "域名解析失败！" rather than the connection's error.
class EHostNotFound : public Exception
{
public:
    EHostNotFound();
};

// The program's one database connection: the SQLite file AppPath/data.dat in
// database mode 1, a PostgreSQL database described in Config.ini in mode 2.
// Queries are read fully into a result set; changes run in one transaction,
// all or nothing. It shows nothing: failures raise, and the caller shows them.
class TDbAccess
{
public:
    TDbAccess();
    ~TDbAccess();
    TDbAccess(const TDbAccess&) = delete;
    TDbAccess& operator=(const TDbAccess&) = delete;

    // Opens the connection for DbMode. Raises EDBException with the summary
    // "数据库连接失败！" and the reason, or EHostNotFound; the connection then stays closed.
    void Connect();
    bool IsConnected() const;

    // Writes the [Database] section of Config.ini (WriteServerSettings).
    void SaveServerSettings(int connectModel, bool connectWWW, const QString& userID, const QString& password,
                            const QString& dataSource, const QString& database);

    void OpenQuery(const QString& sql);
    void OpenTimerQuery(const QString& sql);
    int QueryInteger(const QString& sql);
    // Runs a statement batch ("@#@" between statements) in one transaction.
    // When check is given it runs first in that transaction (reading through
    // OpenQuery); when it answers false, nothing is changed and the answer is false.
    bool ExecuteBatch(const QString& batch, const std::function<bool()>& check = {});
    // Runs work in one transaction: committed when it returns, rolled back
    // when it raises. Busy meanwhile. When the server session turns out lost,
    // work runs once more on a new session, so it must start afresh each time.
    // summary and sql describe a failure of the transaction itself. On the
    // server, the transaction tells the other workstations (NOTIFY kesp) which
    // of changedTables it wrote; a rolled-back one tells nobody.
    void RunTransaction(const QString& summary, const QString& sql, const QStringList& changedTables,
                        const std::function<void(QSqlDatabase&)>& work);
    void KeepAlive();
    static bool ResolveHost(const QString& hostName, QString* address);
    // Database mode 1 only: back the open database up into a file (a
    // consistent, verified copy), or replace the database file by a backup
    // that opens as this program's database. Other modes: nothing.
    void Backup(const QString& target);
    void Restore(const QString& source);

    QSqlDatabase Connection() const;
    // The libpq session of an open server connection, else null. It changes
    // with every new session: take it afresh each time.
    PGconn* ServerSession() const;
    // opened runs after each new session has opened (a reconnect included);
    // used after each query, batch and keep-alive probe, since a round trip
    // may have brought notices that the session's socket no longer announces.
    // Empty functions stop the watching.
    void WatchSessions(std::function<void()> opened, std::function<void()> used);

    // Test seam: the next batch fails at its statement-th non-blank statement,
    // after running it, so the rollback has as much as possible to undo. The
    // fault is spent by that batch whether or not it has so many statements.
    void InjectStatementFault(int statement);
    // Whether the last batch failed by an injected fault.
    bool InjectedFaultFired() const { return m_injectedFaultFired; }

    TResultSet QueryData;
    TResultSet TimerData;
    bool Busy = false;

private:
    void configure();
    bool open(QString* failure);
    // Reopens a closed connection once it has been configured; raises the
    // operation's own EDBException when that fails.
    void ensureOpen(const QString& summary, const QString& sql);
    void openInto(TResultSet& resultSet, const QString& sql);
    void runTransactionOnce(const QString& summary, const QString& sql, const std::function<void(QSqlDatabase&)>& work,
                            const QStringList& changedTables);
    void sessionUsed();
    void runBatch(QSqlDatabase& db, const QString& batch, int faultyStatement);
    bool reconnectAfterLoss(const QString& summary, const QString& sql);
    void copyClockToSession();

    QString m_connectionName;
    bool m_configured = false;
    int m_clockListener = 0;
    int m_faultyStatement = 0;
    // The keep-alive's wait before its next attempt to reach a lost server.
    int m_reconnectDelay = 0;
    QDeadlineTimer m_nextReconnect;
    bool m_injectedFaultFired = false;
    // A transaction is open: a failed read does not reconnect in its middle.
    bool m_inTransaction = false;
    std::function<void()> m_sessionOpened;
    std::function<void()> m_sessionUsed;
};

extern TDbAccess* DbAccess;

// The local database of database mode 1: data.dat in the application directory.
QString LocalDatabaseFile();

// Database mode 2: a shared PostgreSQL server rather than the local file.
bool IsServerDatabase();

void DbExecute(const QString& batch);
// DbAccess->ExecuteBatch with a check.
bool DbExecuteChecked(const QString& batch, const std::function<bool()>& check);
int DbQueryInteger(const QString& sql);
void DbBackup(const QString& target);
void DbRestore(const QString& source);

// Fills a list from one named column of a query, skipping blank values.
void FillStrings(const QString& statement, const QString& column, QStringList& list);
