/*
 * Gives each test a database of its own and points the program's globals AppPath, DbMode and
 * DbAccess at it. The database is SQLite in the test's folder, or PostgreSQL on the server named
 * by KESP_TEST_PG. PostgreSQL databases are copied from a template built once per process, and
 * their names carry the process id and a counter. Admin statements run over named QPSQL
 * connections with one reconnect attempt, and stopServer and startServer drive pg_ctl so a test
 * can restart the server.
 */
#include "testdatabase.h"

#include "common/exceptions.h"
#include "common/globals.h"
#include "common/inifile.h"
#include "data/dbaccess.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <unistd.h>

namespace {

QString adminConnectionInfo(const QString& database)
{
    // The settings become libpq's space-separated key=value form with dbname added. For example,
    // host=/s and port=5433 for kesp_x give "host=/s port=5433 dbname=kesp_x".
    const QMap<QString, QString> settings = TestDatabase::serverSettings();
    QStringList pairs;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    pairs.append(QStringLiteral("dbname=") + database);
    return pairs.join(QLatin1Char(' '));
}

// The template every test database is copied from: schema loaded once per run.
QString templateDatabase()
{
    // Static, so the first call builds the template and later calls only return its name. The name
    // is set only after the schema has loaded.
    static QString name;
    if (name.isEmpty()) {
        const QString candidate = QStringLiteral("kesp_template_%1").arg(QCoreApplication::applicationPid());
        // A leftover template of the same name is dropped first.
        TestDatabase::adminExec(QStringLiteral("drop database if exists %1").arg(candidate));
        QString error;
        if (!TestDatabase::adminExec(QStringLiteral("create database %1").arg(candidate), &error))
            qFatal("cannot create the template database: %s", qPrintable(error));
        CreatePostgresDatabase(adminConnectionInfo(candidate));
        name = candidate;
    }
    return name;
}

} // namespace

QMap<QString, QString> TestDatabase::serverSettings()
{
    QMap<QString, QString> settings;
    const QString text = qEnvironmentVariable("KESP_TEST_PG");
    // Pairs that have no '=' or start with one are skipped, and a repeated key keeps its last
    // value.
    for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0)
            settings.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return settings;
}

QString TestDatabase::newDatabaseName()
{
    static int counter = 0;
    // The counter starts at 1 in each process. For example, pid 4242 gives kesp_test_4242_1, then
    // kesp_test_4242_2.
    return QStringLiteral("kesp_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

namespace {

bool execOn(const QString& database, const QString& sql, QString* error)
{
    // One named connection per database, reused across calls until exec() removes it.
    const QString name = QStringLiteral("kesp-test-admin-") + database;
    bool ok = false;
    {
        // database(name, false) fetches the connection without opening it, so the open below can
        // report its own error. db lives in an inner block, so this handle is gone before exec()
        // calls removeDatabase.
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(adminConnectionInfo(database));
        if (!db.isOpen() && !db.open()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        ok = QSqlQuery(db).exec(sql);
        // A server restarted by a test has cut this session: one new try.
        if (!ok) {
            db.close();
            // If reopening fails, the retry runs on an invalid QSqlDatabase, so it fails and its
            // error text is passed back.
            QSqlQuery retry(db.open() ? db : QSqlDatabase());
            ok = retry.exec(sql);
            if (!ok && error)
                *error = retry.lastError().text();
        }
    }
    return ok;
}

} // namespace

namespace {

// Runs pg_ctl on the throwaway cluster (its data directory lies in the socket
// directory KESP_TEST_PG names), as the cluster's owner.
bool runPgCtl(const QStringList& args)
{
    // The last version directory in name order is used.
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (versions.isEmpty())
        return false;
    const QString pgCtl = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(versions.last());
    const QString dataDir = TestDatabase::serverSettings().value(QStringLiteral("host")) + QStringLiteral("/data");
    QStringList command{pgCtl, QStringLiteral("-D"), dataDir, QStringLiteral("-w")};
    command += args;
    // As root, the command runs as runuser -u postgres -- pg_ctl …, since the cluster's owner must
    // run it. Otherwise the first element, pg_ctl itself, is taken off to become the program.
    if (::geteuid() == 0)
        command = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command;
    QProcess process;
    process.start(::geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command);
    // -w makes pg_ctl wait until the server is up or down. More than 60 s, a crash or a nonzero
    // exit code gives false.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool TestDatabase::stopServer()
{
    // Fast mode ends open sessions, which is the cut that execOn's single retry recovers from.
    return runPgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
}

bool TestDatabase::startServer()
{
    // postmaster.opts holds the command line it was started with: the
    // program, then "-D" and the directory, then the options to keep.
    QFile opts(serverSettings().value(QStringLiteral("host")) + QStringLiteral("/data/postmaster.opts"));
    if (!opts.open(QIODevice::ReadOnly))
        return false;
    const QString line = QString::fromLocal8Bit(opts.readAll()).trimmed();
    // For a line like postgres "-D" "/s/data" "-p" "5433", the search starts five characters past
    // "-D" and lands on the directory's opening quote. The next space follows the directory, so
    // kept becomes "-p" "5433". A line with nothing after the directory gives an empty kept.
    const int options = line.indexOf(QLatin1Char('"'), line.indexOf(QLatin1String("\"-D\"")) + 5);
    const int after = line.indexOf(QLatin1Char(' '), options + 1);
    const QString kept = after < 0 ? QString() : line.mid(after + 1);
    QFile serverLog(serverSettings().value(QStringLiteral("host")) + QStringLiteral("/restart.log"));
    // The server is started again with those options, logging to restart.log in the socket
    // directory.
    return runPgCtl({QStringLiteral("-l"), serverLog.fileName(), QStringLiteral("-o"), kept, QStringLiteral("start")});
}

bool TestDatabase::adminExec(const QString& sql, QString* error)
{
    // Runs on the maintenance database postgres, because PostgreSQL cannot create or drop the
    // database a session is connected to.
    return execOn(QStringLiteral("postgres"), sql, error);
}

bool TestDatabase::exec(const QString& sql) const
{
    const bool ok = execOn(m_databaseName, sql, nullptr);
    // The named connection is removed after each call, so the next exec opens a fresh one.
    // adminExec keeps its connection to postgres open.
    QSqlDatabase::removeDatabase(QStringLiteral("kesp-test-admin-") + m_databaseName);
    return ok;
}

TestDatabase::TestDatabase(TestEngine engine)
    : m_engine(engine)
{
    // AppPath points at m_dir, so the config file and the SQLite file are written there.
    SetAppPath(m_dir.path());
    if (engine == TestEngine::Postgres) {
        const QMap<QString, QString> settings = serverSettings();
        if (settings.isEmpty()) {
            // CI always starts a server: there a missing one is a failure, not a skip.
            if (qEnvironmentVariableIsSet("CI"))
                qFatal("KESP_TEST_PG is not set, but CI must run the PostgreSQL cases");
            m_skipReason = QStringLiteral("KESP_TEST_PG is not set: no PostgreSQL server for this run");
            return;
        }
        // The program reaches "(Local)" the way libpq does: through these.
        qputenv("PGHOST", settings.value(QStringLiteral("host")).toUtf8());
        qputenv("PGPORT", settings.value(QStringLiteral("port")).toUtf8());
        qputenv("PGUSER", settings.value(QStringLiteral("user")).toUtf8());
        m_databaseName = newDatabaseName();
        QString error;
        // Each test gets a copy of the template, so the schema is built only once per process.
        if (!adminExec(QStringLiteral("create database %1 template %2").arg(m_databaseName, templateDatabase()),
                       &error))
            qFatal("cannot create a test database: %s", qPrintable(error));
        // The config file in AppPath gets the server mode and this database's name, so the
        // program's own Connect opens this database.
        TIniFile ini(ConfigFileName());
        ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("DB"), 2);
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Database"), m_databaseName);
        ini.UpdateFile();
        DbMode = TDbMode::Server;
    } else {
        CreateSqliteDatabase(AppPath + QStringLiteral("data.dat"));
        DbMode = TDbMode::LocalFile;
    }
    // This replaces the global DbAccess, and the destructor deletes whatever DbAccess holds at
    // that time.
    DbAccess = new TDbAccess;
    try {
        DbAccess->Connect();
        // m_available is set only when Connect returns normally. A thrown Exception's message
        // becomes the skip reason instead.
        m_available = true;
    } catch (const Exception& failure) {
        m_skipReason = QStringLiteral("the test database did not open: ") + failure.Message;
    }
}

TestDatabase::~TestDatabase()
{
    // DbAccess is deleted before the drop, because PostgreSQL will not drop a database that still
    // has sessions.
    delete DbAccess;
    DbAccess = nullptr;
    // Only PostgreSQL runs set a database name, so SQLite runs drop nothing here.
    if (!m_databaseName.isEmpty())
        adminExec(QStringLiteral("drop database if exists %1").arg(m_databaseName));
}
