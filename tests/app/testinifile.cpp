/*
 * Tests TIniFile and TConfig against Config.ini files written into a fresh temporary application
 * directory. writeFile and readFile reach files through AppPath, which init points at a new
 * directory for every test, so each test starts with no file at all. The reading cases write a GBK
 * or otherwise encoded file and check ReadString and ReadInteger by section and key, including
 * damaged content. The writing cases change values in memory and check that UpdateFile edits the
 * file in place and keeps unrelated lines. The last case checks that UpdateFile throws and leaves
 * the existing file when the target folder is missing.
 */
#include "testregistry.h"

#include "app/config.h"
#include "common/exceptions.h"
#include "common/gbk.h"
#include "common/globals.h"
#include "common/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void reads_data();
    void reads();
    void readsWhatADamagedFileHolds_data();
    void readsWhatADamagedFileHolds();
    void missingFileGivesDefaults();
    void lowerCaseFileNameIsTheSameFile();
    void writesInPlaceAndKeepsOtherLines();
    void failedWriteKeepsTheOldFile();

private:
    void writeFile(const QString& name, const QByteArray& content);
    QByteArray readFile(const QString& name);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Every file name below resolves against AppPath, so it must point at the temporary directory
    // before any test writes.
    SetAppPath(m_dir->path());
}

void TestIniFile::writeFile(const QString& name, const QByteArray& content)
{
    QFile file(AppPath + name);
    // A failing QVERIFY here returns only from this helper, and the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray TestIniFile::readFile(const QString& name)
{
    QFile file(AppPath + name);
    // A missing file reads as empty bytes, which the comparisons then reject.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestIniFile::reads_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");
    // The file holds "Data Source =  host=a b  ", and the expected value is "host=a b": the split
    // is at the first '=', both sides are trimmed, and the later '=' stays in the value. As text,
    // the value is no number, so ReadInteger gives the default 7.
    QTest::newRow("value trimmed after the first =") << "Data Source"
                                                     << "host=a b" << 7;
    // "DATABASE" finds the key "database" under "[database]", although the reader asks for section
    // "Database".
    QTest::newRow("names without regard to case") << "DATABASE"
                                                  << "客户库" << 7;
    // UserID= exists but is empty: ReadString gives "" rather than the default, while ReadInteger
    // gives the default 7.
    QTest::newRow("empty text stays empty, empty integer is the default") << "UserID"
                                                                          << "" << 7;
    QTest::newRow("number") << "Port"
                            << "5433" << 5433;
    // "x1" does not parse as an integer, so ReadInteger falls back to 7.
    QTest::newRow("not a number") << "ConnectModel"
                                  << "x1" << 7;
    QTest::newRow("missing key") << "Password"
                                 << "default" << 7;
    // DB exists only under [Config], so a read in the Database section misses it and both defaults
    // come back.
    QTest::newRow("key of another section") << "DB"
                                            << "default" << 7;
    // clang-format on
}

void TestIniFile::reads()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, integer);
    writeFile(QStringLiteral("Config.ini"),
              ToGbk(QStringLiteral("[Config]\r\nDB=2\r\n\r\n[database]\r\nData Source =  host=a b  \r\n"
                                   "database=客户库\r\nUserID=\r\nPort=5433\r\nConnectModel=x1\r\n")));
    const TIniFile ini(ConfigFileName());
    // Every row reads the same file and section; only the key varies.
    QCOMPARE(ini.ReadString(QStringLiteral("Database"), key, QStringLiteral("default")), text);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Database"), key, 7), integer);
}

// A hand-edited or damaged file is read as far as it is readable.
void TestIniFile::readsWhatADamagedFileHolds_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QByteArray>("content");
    // A GBK body with CRLF line ends, reused by the garbage and long-line rows.
    const QByteArray body = ToGbk(QStringLiteral("[Database]\r\nDatabase=客户库\r\nPort=5433\r\n"));
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF" + QStringLiteral("[Database]\nDatabase=客户库\nPort=5433\n").toUtf8());
    const QString utf16 = QStringLiteral("\uFEFF[Database]\r\nDatabase=客户库\r\nPort=5433");
    QTest::newRow("UTF-16 with a byte-order mark")
        << QByteArray(reinterpret_cast<const char*>(utf16.utf16()), 2 * utf16.size());
    QTest::newRow("lines ended by CR, LF and both")
        << ToGbk(QStringLiteral("[Config]\rDB=2\n[Database]\rDatabase=客户库\r\nPort=5433"));
    QTest::newRow("garbage bytes around the lines")
        << QByteArray("\x00\xFF\xFE\x81garbage\n") + body + QByteArray("\xFF\x00\x81\n[\n=\n");
    // 4 << 20 is 4,194,304 'x' bytes on a single line before the real content.
    QTest::newRow("a very long line first") << QByteArray(4 << 20, 'x') + "\n" + body;
    // The section appears twice with different case. Database is found in the first part and Port
    // in the second, and the expected 客户库 shows that the later Database line does not win.
    QTest::newRow("the section twice, keys in both")
        << ToGbk(QStringLiteral("[Database]\r\nDatabase=客户库\r\n[Config]\r\nDB=2\r\n[DATABASE]\r\nPort=5433\r\n"
                                "Database=第二个\r\n"));
    // clang-format on
}

void TestIniFile::readsWhatADamagedFileHolds()
{
    QFETCH(QByteArray, content);
    writeFile(QStringLiteral("Config.ini"), content);
    const TIniFile ini(ConfigFileName());
    QCOMPARE(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Database"), QString()),
             QStringLiteral("客户库"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Database"), QStringLiteral("Port"), 0), 5433);
}

void TestIniFile::missingFileGivesDefaults()
{
    const TIniFile ini(ConfigFileName());
    QCOMPARE(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Database"), QStringLiteral("Dravlok")),
             QStringLiteral("Dravlok"));
    QCOMPARE(ini.ReadBool(QStringLiteral("Database"), QStringLiteral("ConnectWWW"), false), false);
    // Without a file, ReadDbMode gives the local file mode.
    QCOMPARE(TConfig().ReadDbMode(), TDbMode::LocalFile);
}

void TestIniFile::lowerCaseFileNameIsTheSameFile()
{
    // Only a lower-case config.ini exists, with a lower-case section and key, yet ReadDbMode reads
    // DB=2 as server mode.
    writeFile(QStringLiteral("config.ini"), "[CONFIG]\r\ndb=2\r\n");
    QCOMPARE(TConfig().ReadDbMode(), TDbMode::Server);
    TIniFile ini(ConfigFileName());
    ini.WriteBool(QStringLiteral("Database"), QStringLiteral("ConnectWWW"), true);
    ini.UpdateFile();
    // UpdateFile writes into the existing lower-case file instead of creating a Config.ini beside
    // it.
    QVERIFY(!QFile::exists(AppPath + QStringLiteral("Config.ini")));
    QVERIFY(readFile(QStringLiteral("config.ini")).contains("ConnectWWW=1"));
}

void TestIniFile::writesInPlaceAndKeepsOtherLines()
{
    writeFile(
        QStringLiteral("Config.ini"),
        "; installed by hand\r\n[Config]\r\nDB=2\r\n[Database]\r\nuserid=old\r\nPort=5433\r\n\r\n[Other]\r\nx=1\r\n");
    TIniFile ini(ConfigFileName());
    // The existing key "userid" keeps its spelling and position; only its value changes.
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("UserID"), QStringLiteral("新用户"));
    // A key new to an existing section is appended at that section's end, before its blank line.
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Database"), QStringLiteral("kesp"));
    // A section that does not exist yet is added at the end of the file.
    ini.WriteInteger(QStringLiteral("New"), QStringLiteral("n"), 3);
    ini.UpdateFile();
    // The comment line, the other sections and the CRLF ends survive, and the new Chinese value is
    // stored in GBK.
    QCOMPARE(
        readFile(QStringLiteral("Config.ini")),
        ToGbk(QStringLiteral("; installed by hand\r\n[Config]\r\nDB=2\r\n[Database]\r\nuserid=新用户\r\nPort=5433\r\n"
                             "Database=kesp\r\n\r\n[Other]\r\nx=1\r\n[New]\r\nn=3\r\n")));
}

void TestIniFile::failedWriteKeepsTheOldFile()
{
    writeFile(QStringLiteral("Config.ini"), "[Config]\r\nDB=1\r\n");
    // This object's path lies in a folder that does not exist, so its UpdateFile cannot write.
    TIniFile ini(AppPath + QStringLiteral("missing-folder/Config.ini"));
    ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("DB"), 2);
    QVERIFY_THROWS_EXCEPTION(Exception, ini.UpdateFile());
    // The Config.ini in AppPath keeps its original bytes.
    QCOMPARE(readFile(QStringLiteral("Config.ini")), QByteArray("[Config]\r\nDB=1\r\n"));
}

KESP_TEST(TestIniFile)
#include "testinifile.moc"
