#pragma once

#include "resultset.h"

#include <QString>

struct sqlite3;
struct pg_conn;

// Each engine's result read through its own interface into a result set, the
// texts kept as the engine sends them.

// Raises EDBException with summary and the statement when SQLite refuses it.
void ReadSqliteResult(sqlite3* db, const QString& sql, const QString& summary, TResultSet& resultSet);
// Answers false with the server's reason when the statement fails.
bool ReadPostgresResult(pg_conn* connection, const QString& sql, TResultSet& resultSet, QString* failure);
