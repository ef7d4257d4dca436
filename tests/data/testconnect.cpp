/*
 * Drives TDbAccess::Connect against a SQLite file in a temporary application folder and against
 * the PostgreSQL test server, writing a fresh Config.ini for each case. init gives each test its
 * own temporary folder as AppPath and empties the record of shown messages, and cleanup deletes
 * the global DbAccess so no connection outlives a test. The private connect() builds a new
 * TDbAccess, turns a thrown exception into the text the error box would carry, and reports failure
 * both when a message was shown and when the access is not connected. connectionFailure() hands
 * that text over once. Server cases pass REQUIRE_DATABASE before touching the server and make a
 * temporary login role through TestRole.
 */
#include "configfile.h"
#include "testdatabase.h"

#include "common/gbk.h"
#include "common/globals.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/scramble.h"
#include "data/dbaccess.h"
#include "data/schema.h"
#include "data/sqltext.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

// A login role of the test cluster that may read the test database, dropped
// again when the test ends.
class TestRole
{
public:
    // Any role of the same name left by an earlier run is dropped first, so the create cannot fail
    // on it. The password goes through SqlEscape because it is spliced into the SQL text, and the
    // double quotes let the name hold blanks. created() is true only if both the create and the
    // grant succeeded.
    TestRole(const QString& name, const QString& password, const TestDatabase& db)
        : m_name(name)
    {
        drop();
        m_created = TestDatabase::adminExec(
                        QStringLiteral("create role \"%1\" login password '%2'").arg(name, SqlEscape(password)))
            && db.exec(QStringLiteral("grant select on all tables in schema public to \"%1\"").arg(name));
    }
    // Drops unconditionally; "if exists" makes this harmless when the constructor failed.
    ~TestRole() { drop(); }
    bool created() const { return m_created; }

private:
    void drop() { TestDatabase::adminExec(QStringLiteral("drop role if exists \"%1\"").arg(m_name)); }

    QString m_name;
    bool m_created = false;
};

} // namespace

// Connecting in both database modes, as Config.ini describes it.
class TestConnect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void localFile();
    void localFileMissingOrBroken_data();
    void localFileMissingOrBroken();
    void unknownMode();
    void serverPasswordLogin_data();
    void serverPasswordLogin();
    void serverHostLookup();
    void serverOwnAuthenticationIgnoresLoginKeys();
    void serverDefaultsWithoutDatabaseSection();
    void saveServerSettingsKeepsOtherLines();
    void initdbTool();

private:
    bool connect();
    QString connectionFailure();
    // Replaced in each init, which deletes the previous folder together with its Config.ini and
    // data.dat.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Text of the last connection failure, cleared at the start of each connect().
    QString m_failure;
};

void TestConnect::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Config.ini and data.dat are looked up under AppPath, so each test sees only the files it
    // writes itself.
    SetAppPath(m_dir->path());
    // Drops messages left from earlier tests, so connect() and the checks see only this test's
    // messages.
    MessageTesting::takeShown();
}

void TestConnect::cleanup()
{
    delete DbAccess;
    DbAccess = nullptr;
}

// Connects a new DbAccess; a failure is kept as the error box would show it.
bool TestConnect::connect()
{
    // The previous access is deleted first, so every call starts from a new, unconnected object.
    delete DbAccess;
    DbAccess = new TDbAccess;
    m_failure.clear();
    try {
        DbAccess->Connect();
    } catch (const EDBException& failure) {
        // A database error becomes Summary, a line break with the 详细信息 label, then Message;
        // localFileMissingOrBroken relies on exactly that prefix.
        m_failure = failure.Summary + QStringLiteral("\r\n详细信息：") + failure.Message;
    } catch (const Exception& failure) {
        m_failure = failure.Message;
    }
    // Failing, the connection shows nothing itself: its caller does.
    if (!MessageTesting::takeShown().isEmpty())
        return false;
    // True only when no message was shown and the access reports itself connected.
    return DbAccess->IsConnected();
}

QString TestConnect::connectionFailure()
{
    // Returns the text and leaves it empty, so a second read yields an empty string.
    return std::exchange(m_failure, QString());
}

void TestConnect::localFile()
{
    CreateSqliteDatabase(AppPath + QStringLiteral("data.dat"));
    DbMode = TDbMode::LocalFile;
    QVERIFY(connect());
    // The newly created database holds exactly one Admin operator.
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Oper where OperName='Admin'")), 1);
}

void TestConnect::localFileMissingOrBroken_data()
{
    QTest::addColumn<QByteArray>("content");
    // Empty content means no file is written at all: the missing case.
    QTest::newRow("missing") << QByteArray();
    // 36 bytes of text a line, repeated 100 times: 3600 bytes that are not a database.
    QTest::newRow("not a database") << QByteArray("this is a text file, not a database\n").repeated(100);
}

void TestConnect::localFileMissingOrBroken()
{
    QFETCH(QByteArray, content);
    const QString fileName = AppPath + QStringLiteral("data.dat");
    if (!content.isEmpty()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    DbMode = TDbMode::LocalFile;
    QVERIFY(!connect());
    QVERIFY(connectionFailure().startsWith(QStringLiteral("数据库连接失败！\r\n详细信息：")));
    // Nothing is created or changed in place of the database.
    QCOMPARE(QFile::exists(fileName), !content.isEmpty());
    if (!content.isEmpty()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestConnect::unknownMode()
{
    // 3 matches neither mode; connecting must end in the generic failure text, not in a
    // connection.
    DbMode = TDbMode(3);
    QVERIFY(!connect());
    QVERIFY(connectionFailure().startsWith(QStringLiteral("数据库连接失败！")));
}

void TestConnect::serverPasswordLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("byHand");
    QTest::addColumn<bool>("right");
    // The role's password is always the first one; a row says what goes into the file, whether it
    // is written plain (by hand) or through EncryptText, and whether it should log in.
    QTest::newRow("blanks, quotes and backslash") << "p a'ss \"w\\ 中" << false << true;
    QTest::newRow("wrong password") << "wrong" << false << false;
    QTest::newRow("written by hand") << "p a'ss \"w\\ 中" << true << true;
    QTest::newRow("wrong, written by hand") << "wrong" << true << false;
}

void TestConnect::serverPasswordLogin()
{
    TestDatabase db(TestEngine::Postgres);
    REQUIRE_DATABASE(db);
    QFETCH(QString, password);
    QFETCH(bool, byHand);
    QFETCH(bool, right);
    const QString stored = QStringLiteral("p a'ss \"w\\ 中");
    // The process id keeps parallel runs apart, and the blanks test that the role name is quoted.
    const QString role = QStringLiteral("kesp user %1").arg(QCoreApplication::applicationPid());
    const TestRole login(role, stored, db);
    QVERIFY(login.created());
    const QMap<QString, QString> server = TestDatabase::serverSettings();
    // CRLF line endings and the comment line are there so the later comparison shows they survive
    // a rewrite.
    const QString config = QStringLiteral("[Config]\r\nDB=2\r\n[Database]\r\n; 数据库账号\r\nConnectModel=1\r\n"
                                          "UserID=%1\r\nPassword=%2\r\nData Source=127.0.0.1\r\nDatabase=%3\r\n"
                                          "Port=%4\r\n")
                               .arg(role, byHand ? password : EncryptText(password, QStringLiteral("wick")),
                                    db.databaseName(), server.value(QStringLiteral("port")));
    WriteConfigIni(config);
    QCOMPARE(connect(), right);
    QCOMPARE(connectionFailure().startsWith(QStringLiteral("数据库连接失败！")), !right);
    if (right) {
        // The connection holds the plain password, whether the file had it plain or scrambled.
        QCOMPARE(DbAccess->Connection().password(), stored);
        // Reading a table proves the role's grant; the test database holds 14 DIY rows.
        QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from DIY")), 14);
    }

    // A password that worked stays in the file scrambled only; every other line as it was.
    const QString written = FromGbk(ReadConfigIni());
    const QString value =
        TIniFile(ConfigFileName()).ReadString(QStringLiteral("Database"), QStringLiteral("Password"), {});
    // A plain password that worked is rewritten scrambled, decrypts to the stored one, and only
    // the Password line differs; the second connect proves the rewritten value still logs in.
    if (byHand && right) {
        QVERIFY(IsScrambledText(value, QStringLiteral("wick")));
        QCOMPARE(DecryptText(value, QStringLiteral("wick")), stored);
        QCOMPARE(written,
                 QString(config).replace(QStringLiteral("Password=") + password, QStringLiteral("Password=") + value));
        QVERIFY(connect());
    } else if (byHand) {
        // A plain password that failed leaves the file exactly as written.
        QCOMPARE(written, config);
    }
}

void TestConnect::serverHostLookup()
{
    TestDatabase db(TestEngine::Postgres);
    REQUIRE_DATABASE(db);
    const QString role = QStringLiteral("kesp_www_%1").arg(QCoreApplication::applicationPid());
    const TestRole login(role, QStringLiteral("pw"), db);
    QVERIFY(login.created());
    const QString config = QStringLiteral("[Config]\r\nDB=2\r\n[Database]\r\nConnectModel=1\r\nConnectWWW=1\r\n"
                                          "UserID=%1\r\nPassword=%2\r\nData Source=%3\r\nDatabase=%4\r\nPort=%5\r\n");
    const QString port = TestDatabase::serverSettings().value(QStringLiteral("port"));
    const QString password = EncryptText(QStringLiteral("pw"), QStringLiteral("wick"));

    // With ConnectWWW=1 the host name is looked up and the connection gets the address, not the
    // name.
    WriteConfigIni(config.arg(role, password, QStringLiteral("localhost"), db.databaseName(), port));
    QVERIFY(connect());
    QCOMPARE(DbAccess->Connection().hostName(), QStringLiteral("127.0.0.1"));

    // The reserved .invalid domain never resolves, which gives the lookup-failure path.
    WriteConfigIni(config.arg(role, password, QStringLiteral("no-such-host.invalid"), db.databaseName(), port));
    QVERIFY(!connect());
    // A failed lookup yields this exact text, with no detail part.
    QCOMPARE(connectionFailure(), QStringLiteral("域名解析失败！"));
}

void TestConnect::serverOwnAuthenticationIgnoresLoginKeys()
{
    TestDatabase db(TestEngine::Postgres);
    REQUIRE_DATABASE(db);
    // ConnectModel=0 must ignore UserID, Password and Port: with these unusable values only the
    // database name can be used.
    WriteConfigIni(
        QStringLiteral("[Config]\r\nDB=2\r\n[Database]\r\nConnectModel=0\r\nConnectWWW=1\r\nUserID=nobody\r\n"
                       "Password=ZZ\r\nPort=1\r\nDatabase=%1\r\n")
            .arg(db.databaseName()));
    QVERIFY(connect());
}

void TestConnect::serverDefaultsWithoutDatabaseSection()
{
    TestDatabase db(TestEngine::Postgres);
    REQUIRE_DATABASE(db);
    // Dropped first so a database left by an aborted run cannot make the create fail.
    TestDatabase::adminExec(QStringLiteral("drop database if exists \"Dravlok\""));
    QVERIFY(TestDatabase::adminExec(QStringLiteral("create database \"Dravlok\"")));
    WriteConfigIni(QStringLiteral("[Config]\r\nDB=2\r\n"));
    QVERIFY(connect());
    // "(Local)" is the local socket: no host; the own authentication: no user name.
    QCOMPARE(DbAccess->Connection().databaseName(), QStringLiteral("Dravlok"));
    QCOMPARE(DbAccess->Connection().hostName(), QString());
    QCOMPARE(DbAccess->Connection().userName(), QString());
    // The connection is closed before the drop, since PostgreSQL refuses to drop a database that
    // has open connections.
    delete DbAccess;
    DbAccess = nullptr;
    TestDatabase::adminExec(QStringLiteral("drop database if exists \"Dravlok\""));
}

void TestConnect::saveServerSettingsKeepsOtherLines()
{
    // Port and DB are not passed to SaveServerSettings, so their values must survive the write,
    // while UserID is replaced.
    WriteConfigIni(QStringLiteral("[Config]\r\nDB=2\r\n[Database]\r\nPort=5433\r\nUserID=old\r\n"));
    TDbAccess access;
    access.SaveServerSettings(1, true, QStringLiteral("操作员"), QStringLiteral("0A1B"), QStringLiteral("db.example"),
                              QStringLiteral("kesp"));
    const TIniFile ini(ConfigFileName());
    QCOMPARE(ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("DB"), 0), 2);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Database"), QStringLiteral("Port"), 0), 5433);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Database"), QStringLiteral("ConnectModel"), 0), 1);
    QCOMPARE(ini.ReadBool(QStringLiteral("Database"), QStringLiteral("ConnectWWW"), false), true);
    QCOMPARE(ini.ReadString(QStringLiteral("Database"), QStringLiteral("UserID"), QString()), QStringLiteral("操作员"));
    QCOMPARE(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Data Source"), QString()),
             QStringLiteral("db.example"));
}

void TestConnect::initdbTool()
{
    // The tool is looked for one folder above the test binary.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../kesp-initdb");
    QProcess process;
    process.start(tool, {m_dir->path()});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    QFile file(AppPath + QStringLiteral("data.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray created = file.readAll();

    // A second run on the same folder must fail with exit code 1, explain itself on standard error
    // and leave the first file's bytes unchanged.
    process.start(tool, {m_dir->path()});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(!process.readAllStandardError().isEmpty());
    file.seek(0);
    QCOMPARE(file.readAll(), created);

    // The PostgreSQL half runs only when a test server is configured.
    if (TestDatabase::serverSettings().isEmpty())
        return;
    const QString name = TestDatabase::newDatabaseName();
    QVERIFY(TestDatabase::adminExec(QStringLiteral("create database %1").arg(name)));
    const QMap<QString, QString> server = TestDatabase::serverSettings();
    const QString conninfo = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                 .arg(server.value(QStringLiteral("host")), server.value(QStringLiteral("port")),
                                      server.value(QStringLiteral("user")), name);
    // The tool takes a libpq connection string and fills the newly created, empty database.
    process.start(tool, {QStringLiteral("--postgresql"), conninfo});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    // A database that already has tables is refused and left alone.
    process.start(tool, {QStringLiteral("--postgresql"), conninfo});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 1);
    // Dropped at the end so test databases do not pile up on the server.
    TestDatabase::adminExec(QStringLiteral("drop database %1").arg(name));
}

KESP_TEST(TestConnect)
#include "testconnect.moc"
