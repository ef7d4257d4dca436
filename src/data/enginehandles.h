#pragma once

#include <QSqlDatabase>

struct sqlite3;
struct pg_conn;

// The engine's own handle behind an open connection, for what Qt's drivers do
// slowly or not at all: the functions of the local dialect, reading long
// results, appending many rows.
sqlite3* SqliteHandle(const QSqlDatabase& db);
pg_conn* PostgresHandle(const QSqlDatabase& db);
