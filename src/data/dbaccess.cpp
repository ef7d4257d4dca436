#include "dbaccess.h"

#include "common/clock.h"
#include "common/globals.h"
#include "databasefile.h"
#include "enginehandles.h"
#include "resultreaders.h"
#include "serversettings.h"
#include "sqlitefunctions.h"
#include "sqltext.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <utility>

TDbAccess* DbAccess = nullptr;

EHostNotFound::EHostNotFound()
    : Exception(QStringLiteral("域名解析失败！"))
{
}

namespace {

const QString ConnectSummary = QStringLiteral("数据库连接失败！");
const QString QuerySummary = QStringLiteral("数据库查询错误,请检查!");
const QString BatchSummary = QStringLiteral("数据库操作失败！");
const int MaxReconnectDelay = 30000;

bool isSqlite(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

const QString NoticeChannel = QStringLiteral("kesp");

// A batch's check found the rows not as expected: the transaction is rolled back quietly.
struct TCheckFailed
{
};

// A check that cannot read fails as the batch it guards.
bool checkBeforeBatch(const std::function<bool()>& check, const QString& batch)
{
    try {
        return check();
    } catch (const EDBException& failure) {
        throw EDBException(failure.Message, BatchSummary, batch);
    }
}

QString errorText(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("未知错误") : text;
}

// SQLite takes the write lock at once, so what the transaction reads stays
// as read until it commits (other programs may write the file meanwhile).
bool beginTransaction(QSqlDatabase& db, QString* failure)
{
    if (!isSqlite(db)) {
        if (!db.transaction())
            *failure = errorText(db.lastError());
        return failure->isEmpty();
    }
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        *failure = errorText(begin.lastError());
    return failure->isEmpty();
}

// Once the connection stands, a password written into Config.ini by hand
// stops standing there in plain text. A file that cannot be written keeps it
// as it is: the connection works all the same, and the next start tries again.
void keepPasswordSecret()
{
    try {
        StoreHandWrittenPassword();
    } catch (const Exception&) {
    }
}

} // namespace

TDbAccess::TDbAccess()
    : m_connectionName(QStringLiteral("kesp-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TDbAccess::~TDbAccess()
{
    if (m_clockListener)
        Clock::removeListener(m_clockListener);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase TDbAccess::Connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

PGconn* TDbAccess::ServerSession() const
{
    const QSqlDatabase db = Connection();
    return db.isOpen() && !isSqlite(db) ? PostgresHandle(db) : nullptr;
}

void TDbAccess::WatchSessions(std::function<void()> opened, std::function<void()> used)
{
    m_sessionOpened = std::move(opened);
    m_sessionUsed = std::move(used);
}

void TDbAccess::sessionUsed()
{
    if (m_sessionUsed)
        m_sessionUsed();
}

bool TDbAccess::IsConnected() const
{
    return Connection().isOpen();
}

void TDbAccess::configure()
{
    if (DbMode == TDbMode::LocalFile) {
        const QString fileName = LocalDatabaseFile();
        if (!QFileInfo::exists(fileName))
            throw EDBException(QStringLiteral("找不到数据库文件 %1").arg(fileName), ConnectSummary, QString());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // mode=rw: never create an empty database in place of a missing file.
        db.setDatabaseName(QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        return;
    }
    if (DbMode != TDbMode::Server)
        throw EDBException(QStringLiteral("无效的数据库模式 %1").arg(int(DbMode)), ConnectSummary, QString());

    const TServerSettings settings = ReadServerSettings();
    if (settings.ConnectModel != 0 && settings.ConnectModel != 1) {
        throw EDBException(QStringLiteral("无效的身份验证方式 %1").arg(settings.ConnectModel), ConnectSummary,
                           QString());
    }
    QString server = settings.DataSource;
    if (settings.ConnectModel == 1 && settings.ConnectWWW && !ResolveHost(server, &server))
        throw EHostNotFound();

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    // "(Local)" is the server on this machine, reached through its local socket.
    if (server.compare(QStringLiteral("(Local)"), Qt::CaseInsensitive) != 0)
        db.setHostName(server);
    db.setDatabaseName(settings.Database);
    if (settings.ConnectModel == 1) {
        db.setUserName(settings.UserID);
        db.setPassword(settings.Password);
        db.setPort(settings.Port);
    }
    // The window waits for a connection attempt: keep it short (libpq's
    // shortest), since the keep-alive retries while the server is away.
    db.setConnectOptions(QStringLiteral("connect_timeout=2;application_name=kesp") + SslConnectOptions(settings));
}

bool TDbAccess::open(QString* failure)
{
    QSqlDatabase db = Connection();
    if (!db.open()) {
        *failure = errorText(db.lastError());
        db.close();
        return false;
    }
    if (isSqlite(db)) {
        // SQLite opens any file lazily; make sure this one is a database.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            *failure = errorText(probe.lastError());
            probe.finish();
            db.close();
            return false;
        }
        RegisterSqliteFunctions(SqliteHandle(db));
    } else {
        copyClockToSession();
    }
    if (m_sessionOpened)
        m_sessionOpened();
    return true;
}

void TDbAccess::Connect()
{
    m_configured = false;
    configure();
    m_configured = true;
    QString failure;
    if (!open(&failure))
        throw EDBException(failure, ConnectSummary, QString());
    if (DbMode == TDbMode::Server) {
        if (!m_clockListener)
            m_clockListener = Clock::addListener([this] { copyClockToSession(); });
        keepPasswordSecret();
    }
}

// The server's GetDate() honours kesp.now, so a fixed program clock is also
// the server's "now" for this session.
void TDbAccess::copyClockToSession()
{
    QSqlDatabase db = Connection();
    if (!db.isOpen() || isSqlite(db))
        return;
    const QString now = Clock::isTestClock() ? Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select set_config('kesp.now', ?, false)"));
    query.addBindValue(now);
    query.exec();
}

void TDbAccess::ensureOpen(const QString& summary, const QString& sql)
{
    if (IsConnected())
        return;
    QString failure = QStringLiteral("数据库未连接");
    if (!m_configured || !open(&failure))
        throw EDBException(failure, summary, sql);
}

void TDbAccess::SaveServerSettings(int connectModel, bool connectWWW, const QString& userID, const QString& password,
                                   const QString& dataSource, const QString& database)
{
    WriteServerSettings(connectModel, connectWWW, userID, password, dataSource, database);
}

void TDbAccess::openInto(TResultSet& resultSet, const QString& sql)
{
    resultSet.Close();
    ensureOpen(QuerySummary, sql);
    QSqlDatabase db = Connection();
    if (isSqlite(db))
        return ReadSqliteResult(SqliteHandle(db), sql, QuerySummary, resultSet);
    // The session may change between attempts: take its handle each time.
    QString failure;
    QString retryFailure;
    if (!ReadPostgresResult(PostgresHandle(db), sql, resultSet, &failure)
        && (m_inTransaction || !reconnectAfterLoss(QuerySummary, sql)
            || !ReadPostgresResult(PostgresHandle(Connection()), sql, resultSet, &retryFailure)))
        throw EDBException(failure, QuerySummary, sql);
    sessionUsed();
}

// A server that went away and came back has closed this session while the
// connection still looks open: when even a probe fails, open a new session,
// so the command that found out runs again instead of failing until restart.
// Raises the command's own failure when the server is still away.
bool TDbAccess::reconnectAfterLoss(const QString& summary, const QString& sql)
{
    QSqlDatabase db = Connection();
    if (isSqlite(db) || QSqlQuery(db).exec(QStringLiteral("select 1")))
        return false;
    db.close();
    QString failure;
    if (!open(&failure))
        throw EDBException(failure, summary, sql);
    m_reconnectDelay = 0;
    return true;
}

void TDbAccess::OpenQuery(const QString& sql)
{
    openInto(QueryData, sql);
}

void TDbAccess::OpenTimerQuery(const QString& sql)
{
    openInto(TimerData, sql);
}

int TDbAccess::QueryInteger(const QString& sql)
{
    OpenQuery(sql);
    return QueryData.Fields(0).AsInteger();
}

void TDbAccess::RunTransaction(const QString& summary, const QString& sql, const QStringList& changedTables,
                               const std::function<void(QSqlDatabase&)>& work)
{
    Busy = true;
    const auto notBusy = qScopeGuard([this] {
        Busy = false;
        sessionUsed();
    });
    ensureOpen(summary, sql);
    try {
        runTransactionOnce(summary, sql, work, changedTables);
    } catch (const EDBException&) {
        // Nothing of a transaction on a lost session was committed: run it
        // once more on a new one; its first failure is the one reported.
        if (m_injectedFaultFired || !reconnectAfterLoss(summary, sql))
            throw;
        const std::exception_ptr firstFailure = std::current_exception();
        try {
            runTransactionOnce(summary, sql, work, changedTables);
        } catch (const EDBException&) {
            std::rethrow_exception(firstFailure);
        }
    }
}

void TDbAccess::runTransactionOnce(const QString& summary, const QString& sql,
                                   const std::function<void(QSqlDatabase&)>& work, const QStringList& changedTables)
{
    QSqlDatabase db = Connection();
    QString failure;
    if (!beginTransaction(db, &failure))
        throw EDBException(failure, summary, sql);
    m_inTransaction = true;
    const auto transactionEnded = qScopeGuard([this] { m_inTransaction = false; });
    try {
        work(db);
        if (!isSqlite(db)) {
            QSqlQuery notice(db);
            for (const QString& table : changedTables) {
                if (!notice.exec(QStringLiteral("NOTIFY %1, %2").arg(NoticeChannel, SqlQuoted(table.toLower()))))
                    throw EDBException(errorText(notice.lastError()), summary, sql);
            }
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        failure = errorText(db.lastError());
        db.rollback();
        throw EDBException(failure, summary, sql);
    }
}

bool TDbAccess::ExecuteBatch(const QString& batch, const std::function<bool()>& check)
{
    const int faultyStatement = std::exchange(m_faultyStatement, 0);
    m_injectedFaultFired = false;
    bool firstRun = true;
    try {
        RunTransaction(BatchSummary, batch, ChangedTables(batch), [&](QSqlDatabase& db) {
            const bool first = std::exchange(firstRun, false);
            if (check && !checkBeforeBatch(check, batch))
                throw TCheckFailed();
            runBatch(db, batch, first ? faultyStatement : 0);
        });
    } catch (const TCheckFailed&) {
        return false;
    }
    return true;
}

void TDbAccess::runBatch(QSqlDatabase& db, const QString& batch, int faultyStatement)
{
    QSqlQuery query(db);
    int statement = 0;
    for (const QString& piece : SplitBatch(batch)) {
        if (piece.trimmed().isEmpty())
            continue;
        const bool ran = query.exec(piece);
        m_injectedFaultFired = ++statement == faultyStatement;
        if (!ran || m_injectedFaultFired) {
            const QString failure =
                ran ? QStringLiteral("第 %1 条语句的注入故障").arg(statement) : errorText(query.lastError());
            throw EDBException(failure, BatchSummary, batch);
        }
    }
}

void TDbAccess::InjectStatementFault(int statement)
{
    m_faultyStatement = statement;
}

void TDbAccess::KeepAlive()
{
    if (Busy)
        return;
    QSqlDatabase db = Connection();
    bool alive = db.isOpen();
    if (alive) {
        QSqlQuery probe(db);
        alive = probe.exec(QStringLiteral("Select GetDate()"));
        sessionUsed();
    }
    if (alive || !m_configured)
        return;
    // While the server is away, each failed attempt doubles the wait before
    // the next (up to half a minute), so the window is not kept waiting on
    // every tick.
    if (m_reconnectDelay > 0 && !m_nextReconnect.hasExpired())
        return;
    db.close();
    QString ignored;
    if (open(&ignored)) {
        m_reconnectDelay = 0;
        return;
    }
    m_reconnectDelay = qBound(1000, m_reconnectDelay * 2, MaxReconnectDelay);
    m_nextReconnect.setRemainingTime(m_reconnectDelay);
}

bool TDbAccess::ResolveHost(const QString& hostName, QString* address)
{
    const QHostInfo info = QHostInfo::fromName(hostName.left(255));
    for (const QHostAddress& candidate : info.addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            *address = candidate.toString();
            return true;
        }
    }
    return false;
}

void TDbAccess::Backup(const QString& target)
{
    if (DbMode != TDbMode::LocalFile)
        return;
    ensureOpen(BackupSummary, QString());
    BackupDatabase(SqliteHandle(Connection()), target);
}

void TDbAccess::Restore(const QString& source)
{
    if (DbMode != TDbMode::LocalFile)
        return;
    // Checked before anything is closed: a refused file leaves the database
    // as it was, still open.
    CheckRestoreSource(source);
    Connection().close();
    RestoreDatabaseFile(source, LocalDatabaseFile());
    QString failure;
    if (!open(&failure))
        throw EDBException(failure, RestoreSummary, QString());
}

QString LocalDatabaseFile()
{
    return AppPath + QStringLiteral("data.dat");
}

bool IsServerDatabase()
{
    return DbMode == TDbMode::Server;
}

void DbExecute(const QString& batch)
{
    DbAccess->ExecuteBatch(batch);
}

bool DbExecuteChecked(const QString& batch, const std::function<bool()>& check)
{
    return DbAccess->ExecuteBatch(batch, check);
}

int DbQueryInteger(const QString& sql)
{
    return DbAccess->QueryInteger(sql);
}

void DbBackup(const QString& target)
{
    DbAccess->Backup(target);
}

void DbRestore(const QString& source)
{
    DbAccess->Restore(source);
}

void FillStrings(const QString& statement, const QString& column, QStringList& list)
{
    DbAccess->OpenQuery(statement);
    list.clear();
    TResultSet& data = DbAccess->QueryData;
    for (; !data.Eof(); data.Next()) {
        const QString value = data.FieldByName(column).AsString();
        if (!value.trimmed().isEmpty())
            list.append(value);
    }
}
