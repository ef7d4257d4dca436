#include "resultreaders.h"

#include "common/exceptions.h"
#include "common/gbk.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <utility>

namespace {

// The texts PostgreSQL sends for these types, read as the SQLite file keeps
// them: booleans as 1 and 0, times without fractions of a second or zones.
void appendPostgresValue(TTextRowBuilder& row, Oid type, const char* value, int length)
{
    const Oid Boolean = 16;
    const Oid Time = 1083;
    const Oid Timestamp = 1114;
    const Oid TimestampWithZone = 1184;
    if (type == Boolean)
        return row.append(value[0] == 't' ? "1" : "0", 1);
    if (type == Time || type == Timestamp || type == TimestampWithZone) {
        const QByteArrayView text(value, length);
        const qsizetype seconds = type == Time ? 8 : 19;
        return row.append(value, qMin(text.size(), seconds));
    }
    row.append(value, length);
}

} // namespace

// Reads a SELECT through SQLite's own interface, keeping its UTF-8 texts: going
// through a QVariant per value costs several times the query itself on a list
// of 100,000 customers.
void ReadSqliteResult(sqlite3* db, const QString& sql, const QString& summary, TResultSet& resultSet)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), utf8.size(), &statement, nullptr) != SQLITE_OK)
        throw EDBException(QString::fromUtf8(sqlite3_errmsg(db)), summary, sql);
    const int columns = sqlite3_column_count(statement);
    QStringList names;
    for (int column = 0; column < columns; ++column)
        names.append(FromUtf8Text(sqlite3_column_name(statement, column)));
    QVector<TTextRow> rows;
    TTextRowBuilder row;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            if (text)
                row.append(text, sqlite3_column_bytes(statement, column));
            else
                row.appendNull();
        }
        rows.append(row.take());
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw EDBException(QString::fromUtf8(sqlite3_errmsg(db)), summary, sql);
    resultSet.Assign(std::move(names), std::move(rows));
}

// Reads a SELECT through libpq itself: Qt's driver decodes each value with
// QString::fromUtf8, which drops a leading U+FEFF from a stored text.
bool ReadPostgresResult(PGconn* connection, const QString& sql, TResultSet& resultSet, QString* failure)
{
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK) {
        *failure = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        if (failure->isEmpty())
            *failure = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        PQclear(result);
        return false;
    }
    const int columns = PQnfields(result);
    QStringList names;
    for (int column = 0; column < columns; ++column)
        names.append(FromUtf8Text(PQfname(result, column)));
    const int count = PQntuples(result);
    QVector<TTextRow> rows;
    rows.reserve(count);
    TTextRowBuilder row;
    for (int index = 0; index < count; ++index) {
        for (int column = 0; column < columns; ++column) {
            if (PQgetisnull(result, index, column))
                row.appendNull();
            else
                appendPostgresValue(row, PQftype(result, column), PQgetvalue(result, index, column),
                                    PQgetlength(result, index, column));
        }
        rows.append(row.take());
    }
    PQclear(result);
    resultSet.Assign(std::move(names), std::move(rows));
    return true;
}
