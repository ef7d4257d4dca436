/*
 * Reads the engine handle that Qt's SQL driver keeps as a pointer inside its handle value.
 */
#include "enginehandles.h"

#include <QSqlDriver>
#include <QVariant>

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    return *static_cast<sqlite3**>(db.driver()->handle().data());
}

pg_conn* PostgresHandle(const QSqlDatabase& db)
{
    return *static_cast<pg_conn**>(db.driver()->handle().data());
}
