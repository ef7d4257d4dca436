#include "bulkinsert.h"

#include "common/exceptions.h"
#include "enginehandles.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Rows go to the server in pieces of this size: large enough that a piece
// costs little, small enough that a large import holds little.
constexpr int CopyPieceBytes = 256 * 1024;
// The SQLite page cache while rows are appended, in KiB: room for every page
// a 100,000-row import writes (about 32 MB), since a random key touches the
// key index all over, and a full cache spills pages in the middle of the
// transaction, syncing the journal first (with the default 2 MB, such an import
// reads 34,000 pages back; with 16 MB it still spills). Pages are taken only
// as they are needed.
constexpr int ImportCacheKiB = 64 * 1024;

// A value in COPY's text format: NULL as \N, and the separators and the
// escape character escaped, so any text arrives as it is.
void appendCopyValue(QByteArray& line, const QString& value)
{
    if (value.isNull()) {
        line.append("\\N", 2);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char* escape = nullptr;
        switch (utf8.at(i)) {
        case '\\':
            escape = "\\\\";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        default:
            continue;
        }
        line.append(utf8.constData() + runStart, i - runStart).append(escape, 2);
        runStart = i + 1;
    }
    line.append(utf8.constData() + runStart, utf8.size() - runStart);
}

QString pgFailure(PGconn* connection, const PGresult* result)
{
    QString failure = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
    if (failure.isEmpty())
        failure = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    return failure.isEmpty() ? QStringLiteral("未知错误") : failure;
}

} // namespace

TBulkInsert::TBulkInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                         const QString& summary)
    : m_columns(int(columns.size()))
    , m_summary(summary)
{
    const QString columnList = columns.join(QLatin1Char(','));
    if (db.driverName() == QLatin1String("QSQLITE")) {
        m_sql = QStringLiteral("insert into %1(%2) values(%3)")
                    .arg(table, columnList, QStringList(m_columns, QStringLiteral("?")).join(QLatin1Char(',')));
        sqlite3* handle = SqliteHandle(db);
        const QByteArray sql = m_sql.toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(handle)));
        m_texts.resize(m_columns);
        // A full page cache writes pages out in the middle of the transaction
        // and reads them back.
        sqlite3_stmt* cacheSize = nullptr;
        if (sqlite3_prepare_v2(handle, "pragma cache_size", -1, &cacheSize, nullptr) == SQLITE_OK
            && sqlite3_step(cacheSize) == SQLITE_ROW) {
            m_sqliteCacheSize = sqlite3_column_int(cacheSize, 0);
            setSqliteCacheSize(-ImportCacheKiB);
        }
        sqlite3_finalize(cacheSize);
        return;
    }
    m_sql = QStringLiteral("copy %1(%2) from stdin").arg(table, columnList);
    m_connection = PostgresHandle(db);
}

TBulkInsert::~TBulkInsert()
{
    if (m_sqliteCacheSize != 0)
        setSqliteCacheSize(m_sqliteCacheSize);
    sqlite3_finalize(m_statement);
    // Left by a failure: the transaction is rolled back anyway.
    if (m_copying)
        endCopy("import abandoned");
}

void TBulkInsert::setSqliteCacheSize(int size)
{
    const QByteArray pragma = "pragma cache_size=" + QByteArray::number(size);
    sqlite3_exec(sqlite3_db_handle(m_statement), pragma.constData(), nullptr, nullptr, nullptr);
}

void TBulkInsert::Append(const QString* values)
{
    if (m_statement)
        appendSqlite(values);
    else
        appendPostgres(values);
}

void TBulkInsert::appendSqlite(const QString* values)
{
    for (int column = 0; column < m_columns; ++column) {
        const int parameter = column + 1;
        if (values[column].isNull()) {
            sqlite3_bind_null(m_statement, parameter);
            continue;
        }
        QByteArray& text = m_texts[column];
        text = values[column].toUtf8();
        sqlite3_bind_text(m_statement, parameter, text.constData(), int(text.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(m_statement);
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))));
}

void TBulkInsert::appendPostgres(const QString* values)
{
    if (!m_copying) {
        PGresult* result = PQexec(m_connection, m_sql.toUtf8().constData());
        const bool started = PQresultStatus(result) == PGRES_COPY_IN;
        const QString failure = started ? QString() : pgFailure(m_connection, result);
        PQclear(result);
        if (!started)
            fail(failure);
        m_copying = true;
    }
    for (int column = 0; column < m_columns; ++column) {
        if (column > 0)
            m_copyData.append('\t');
        appendCopyValue(m_copyData, values[column]);
    }
    m_copyData.append('\n');
    if (m_copyData.size() >= CopyPieceBytes)
        sendCopyData();
}

void TBulkInsert::sendCopyData()
{
    const int sent = PQputCopyData(m_connection, m_copyData.constData(), int(m_copyData.size()));
    m_copyData.resize(0); // keeps the buffer for the next piece
    if (sent != 1)
        fail(pgFailure(m_connection, nullptr));
}

void TBulkInsert::Flush()
{
    if (!m_copying)
        return;
    sendCopyData();
    endCopy(nullptr);
}

// Ends the COPY and reads its outcome, so the session takes statements again;
// with a reason the server drops the rows instead.
void TBulkInsert::endCopy(const char* abortReason)
{
    m_copying = false;
    m_copyData.clear();
    QString failure;
    if (PQputCopyEnd(m_connection, abortReason) != 1)
        failure = pgFailure(m_connection, nullptr);
    while (PGresult* result = PQgetResult(m_connection)) {
        if (failure.isEmpty() && PQresultStatus(result) != PGRES_COMMAND_OK)
            failure = pgFailure(m_connection, result);
        PQclear(result);
    }
    if (!failure.isEmpty() && !abortReason)
        fail(failure);
}

void TBulkInsert::fail(const QString& reason) const
{
    throw EDBException(reason, m_summary, m_sql);
}
