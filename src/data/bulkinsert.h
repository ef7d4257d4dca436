#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

struct sqlite3_stmt;
struct pg_conn;

// Appends many rows to one table inside the transaction in progress, by each
// engine's own fast road: one prepared statement stepped per row in SQLite,
// COPY ... FROM STDIN in PostgreSQL. Statements through Qt's driver, even in
// batches of a hundred rows, cost most of a large import's time. While a COPY
// runs, the session takes no other statement: call Flush() before one.
// Failures raise EDBException with the summary.
class TBulkInsert
{
public:
    TBulkInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns, const QString& summary);
    ~TBulkInsert();
    TBulkInsert(const TBulkInsert&) = delete;
    TBulkInsert& operator=(const TBulkInsert&) = delete;

    // One row, a value for each column; a null QString is stored as NULL.
    void Append(const QString* values);
    // Stores the rows sent so far, so that other statements may run.
    void Flush();

private:
    void setSqliteCacheSize(int size);
    void appendSqlite(const QString* values);
    void appendPostgres(const QString* values);
    void sendCopyData();
    void endCopy(const char* abortReason);
    [[noreturn]] void fail(const QString& reason) const;

    const int m_columns;
    const QString m_summary;
    QString m_sql;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<QByteArray> m_texts;
    int m_sqliteCacheSize = 0;
    pg_conn* m_connection = nullptr;
    bool m_copying = false;
    QByteArray m_copyData;
};
