/*
 * Exercises the data maintenance window TFormDataMgr: backup, restore and the automatic-backup
 * settings on the SQLite file, and clearing on either engine. init opens a fresh TestDatabase for
 * each test and adds one UserType row 甲, so every check can tell the original data from later
 * changes; cleanup closes it again. Tests drive the window by switching its tab widget to a page
 * and clicking a button. MessageTesting supplies the yes/no answer and the chosen file name
 * beforehand and records every message box, which the test then compares in order. Files are
 * compared byte for byte or, through rowsIn, by the rows they hold.
 */
#include "configfile.h"
#include "filesizelimit.h"
#include "guitest.h"
#include "testdatabase.h"
#include "workers.h"

#include "common/applog.h"
#include "common/clock.h"
#include "common/gbk.h"
#include "common/globals.h"
#include "common/messages.h"
#include "controls/checktreeview.h"
#include "data/autobackup.h"
#include "data/datamaintenancewindow.h"
#include "data/dbaccess.h"
#include "mainwindow/mainwindow.h"
#include "operators/loginoper.h"
#include "operators/oper.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

namespace {

// Skip reason shared by every test that needs the SQLite file.
const char* const LocalFileOnly = "backup and restore copy the local database file";

// Caption and text of the confirmation boxes, compared with what MessageTesting recorded.
const MessageTesting::ShownMessage RestoreQuestion{
    QStringLiteral("确认"), QStringLiteral("你确定要恢复数据吗？你做的操作可能会覆盖最新的数据！")};
const MessageTesting::ShownMessage ClearQuestion{QStringLiteral("确认"),
                                                 QStringLiteral("你确定要清除数据吗？你做的操作将无法还原！")};

// A missing or unreadable file gives an empty array, so it compares equal to an empty file.
QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY in this void helper returns only from the helper; the calling test goes on even when the
// open fails.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The SQLite file the program connects to in local-file mode.
QString databaseFile()
{
    return AppPath + QStringLiteral("data.dat");
}

// What a database file holds, to compare a backup with the database it copied.
QStringList rowsIn(const QString& fileName)
{
    QStringList rows;
    // The rows are read inside the callback handed to CheckDatabaseFile; when a failure text comes
    // back it is the whole result, so an unreadable file never equals real rows.
    const QString failure = CheckDatabaseFile(fileName, [&rows] {
        rows = DatabaseRows();
        return QString();
    });
    return failure.isEmpty() ? rows : QStringList{failure};
}

QString todaysLog()
{
    // The log of today's date, decoded from GBK; no log yet gives an empty string.
    return FromGbk(fileBytes(AppLogFileName(Clock::now().date())));
}

QStringList typeNames()
{
    QStringList names;
    // Sorted by name, so comparisons do not depend on insert order.
    FillStrings(QStringLiteral("select TypeName from UserType order by TypeName"), QStringLiteral("TypeName"), names);
    return names;
}

int count(const QString& table)
{
    // The table name is spliced into the SQL; only fixed names are passed.
    return DbQueryInteger(QStringLiteral("select count(*) from %1").arg(table));
}

// Shows the page that holds the button, as the operator does, and clicks it.
void clickOnPage(QWidget* window, const char* page, const char* button)
{
    auto* pages = Child<QTabWidget>(window, "pgc1");
    pages->setCurrentWidget(Child<QWidget>(window, page));
    QTest::mouseClick(Child<QPushButton>(window, button), Qt::LeftButton);
}

// Answers the question with yes and chooses the file to restore from.
void restoreFrom(QWidget* window, const QString& fileName)
{
    // The answer and the file name are set before the click, because both are asked for while the
    // click is handled.
    MessageTesting::setNextAnswer(true);
    MessageTesting::setNextFileName(fileName);
    clickOnPage(window, "ts2", "btnAdd");
}

// A database of another program: SQLite, but without this program's tables.
void createOtherDatabase(const QString& fileName)
{
    // A named connection of its own, so the program's connection is left untouched.
    const QString connection = QStringLiteral("other-program");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        other.setDatabaseName(fileName);
        QVERIFY(other.open());
        // The table name matches one of the program's, but the file still lacks the program's
        // schema, so restore must check more than one table name.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("create table Oper (OperName text)")));
        other.close();
    }
    // The QSqlDatabase handle went out of scope in the block above; removing the connection while
    // it still existed would make Qt warn that the connection is in use.
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

// Backup, restore and clearing through the data maintenance window, on both engines.
class TestDataMaintenance : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesByDatabaseMode();
    void backupCopiesTheDatabase_data();
    void backupCopiesTheDatabase();
    void failedBackupShowsNoSuccess();
    void backupOntoAFullDiskKeepsTheOldBackup();
    void backupNeverWritesOverTheDatabaseInUse_data();
    void backupNeverWritesOverTheDatabaseInUse();
    void restoreReplacesTheDatabase();
    void restoreFromTheSafetyCopyItself();
    void restoreRefusesAFileThatIsNoDatabase_data();
    void restoreRefusesAFileThatIsNoDatabase();
    void restorePageListsAndRestoresAKeptBackup();
    void autoBackupSwitchAndFolder();
    void clearingKeepsOnlyAdmin();
    void clearingAnsweredNoChangesNothing();
    void failedSafetyCopyStopsTheClearing();

private:
    // Created in init and destroyed in cleanup, one database a test.
    std::unique_ptr<TestDatabase> m_db;
};

void TestDataMaintenance::init()
{
    m_db = std::make_unique<TestDatabase>();
    REQUIRE_DATABASE(*m_db);
    // One known row lets later checks see whether the data was replaced, kept or cleared.
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('甲')"));
    // Drops messages from setting up, so each test's check starts empty.
    MessageTesting::takeShown();
}

void TestDataMaintenance::cleanup()
{
    m_db.reset();
}

void TestDataMaintenance::pagesByDatabaseMode()
{
    TFormDataMgr window;
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("数据维护"));
    auto* pages = Child<QTabWidget>(&window, "pgc1");
    QStringList visible;
    // Hidden tabs stay in the widget, so only the visible ones are collected.
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->isTabVisible(i))
            visible.append(pages->tabText(i));
    }
    // The local file shows all three pages; a server shows only clearing, already selected.
    if (DbMode == TDbMode::LocalFile) {
        QCOMPARE(visible, (QStringList{"数据备份", "数据恢复", "数据清除"}));
    } else {
        QCOMPARE(visible, QStringList{"数据清除"});
        QCOMPARE(pages->currentWidget(), Child<QWidget>(&window, "ts3"));
        // Nothing to copy on a server.
        DbBackup(m_db->appDir() + QStringLiteral("/backup.dat"));
        QVERIFY(QDir(m_db->appDir()).entryList({QStringLiteral("*.dat")}).isEmpty());
    }
}

void TestDataMaintenance::backupCopiesTheDatabase_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("targetExists");
    // The chosen name always gets .dat added, even when it already ends in .dat, and an existing
    // file of that name is replaced.
    QTest::newRow("new file") << "备份 1"
                              << "备份 1.dat" << false;
    QTest::newRow("the extension is always added") << "备份.dat"
                                                   << "备份.dat.dat" << false;
    QTest::newRow("an existing file is replaced") << "备份"
                                                  << "备份.dat" << true;
    // clang-format on
}

void TestDataMaintenance::backupCopiesTheDatabase()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(bool, targetExists);
    const QString folder = m_db->appDir() + QStringLiteral("/backups/");
    QVERIFY(QDir().mkpath(folder));
    if (targetExists)
        writeFile(folder + written, QByteArrayLiteral("an older backup, longer than nothing"));

    TFormDataMgr window;
    window.show();
    MessageTesting::setNextFileName(folder + chosen);
    clickOnPage(&window, "ts1", "btnSave");

    // Exactly one message, the success note.
    QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), QStringLiteral("备份成功!")}}));
    QCOMPARE(rowsIn(folder + written), DatabaseRows());
    // Hidden files are listed too, so a temporary or journal file left next to the backup would
    // fail the check.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    // The window stays open after a backup.
    QVERIFY(window.isVisible());
}

void TestDataMaintenance::failedBackupShowsNoSuccess()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    TFormDataMgr window;
    window.show();
    // The folder does not exist, so writing the backup fails.
    MessageTesting::setNextFileName(m_db->appDir() + QStringLiteral("/no such folder/备份"));
    clickOnPage(&window, "ts1", "btnSave");

    const Shown shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("错误"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("数据库备份失败！")), qPrintable(shown[0].text));
    QVERIFY(window.isVisible());
    // File failures carry no SQL text and are not logged.
    QCOMPARE(todaysLog(), QString());
}

// A disk that fills up during the copy: the limit on the size of a file
// this process may write stands in for it.
void TestDataMaintenance::backupOntoAFullDiskKeepsTheOldBackup()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    const QString folder = m_db->appDir() + QStringLiteral("/backups/");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray oldBackup("an older backup");
    writeFile(folder + QStringLiteral("备份.dat"), oldBackup);
    const QByteArray before = fileBytes(databaseFile());
    // The database must be bigger than the 8192-byte limit, or the copy would fit and succeed.
    QVERIFY(before.size() > 8192);

    TFormDataMgr window;
    window.show();
    MessageTesting::setNextFileName(folder + QStringLiteral("备份"));
    {
        // The limit holds only inside these braces, for the click; it is lifted again before the
        // checks read files.
        const FileSizeLimit fullDisk(8192);
        clickOnPage(&window, "ts1", "btnSave");
    }

    const Shown shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("错误"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("数据库备份失败！")), qPrintable(shown[0].text));
    // No partial file may be left beside the old backup, which keeps its bytes, and the database
    // itself is untouched.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("备份.dat")});
    QCOMPARE(fileBytes(folder + QStringLiteral("备份.dat")), oldBackup);
    QCOMPARE(fileBytes(databaseFile()), before);
    QVERIFY(window.isVisible());
}

void TestDataMaintenance::backupNeverWritesOverTheDatabaseInUse_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("link");
    // Each row names data.dat once .dat is added: directly, through the backups folder and back,
    // or through a link.
    QTest::newRow("the database's own name") << "data"
                                             << "";
    QTest::newRow("the same name spelt another way") << "./backups/../data"
                                                     << "";
    QTest::newRow("a symbolic link to it") << "link"
                                           << "symbolic";
    QTest::newRow("a hard link to it") << "link"
                                       << "hard";
    // clang-format on
}

void TestDataMaintenance::backupNeverWritesOverTheDatabaseInUse()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    QFETCH(QString, chosen);
    QFETCH(QString, link);
    // The backups folder must exist for "./backups/../data" to resolve.
    QVERIFY(QDir().mkpath(m_db->appDir() + QStringLiteral("/backups")));
    const QString linkFile = m_db->appDir() + QStringLiteral("/link.dat");
    if (link == QLatin1String("symbolic"))
        QVERIFY(QFile::link(databaseFile(), linkFile));
    else if (link == QLatin1String("hard"))
        QCOMPARE(::link(QFile::encodeName(databaseFile()).constData(), QFile::encodeName(linkFile).constData()), 0);
    const QByteArray before = fileBytes(databaseFile());

    TFormDataMgr window;
    window.show();
    MessageTesting::setNextFileName(m_db->appDir() + QLatin1Char('/') + chosen);
    clickOnPage(&window, "ts1", "btnSave");

    const Shown shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("错误"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("数据库备份失败！")), qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.contains(QStringLiteral("正在使用的数据库文件")), qPrintable(shown[0].text));
    QVERIFY(window.isVisible());
    // The refused backup left the database's bytes unchanged.
    QCOMPARE(fileBytes(databaseFile()), before);
    // What the program writes next is in the file of that name.
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('乙')"));
    const QString reader = QStringLiteral("backup-check");
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
        file.setDatabaseName(databaseFile());
        QVERIFY(file.open());
        QSqlQuery query(QStringLiteral("select count(*) from UserType"), file);
        QVERIFY(query.next());
        // Two rows, 甲 and 乙, read through a connection of its own: the program still writes into
        // data.dat.
        QCOMPARE(query.value(0).toInt(), 2);
    }
    // Removed after the block has destroyed the handle, as in createOtherDatabase.
    QSqlDatabase::removeDatabase(reader);
}

void TestDataMaintenance::restoreReplacesTheDatabase()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    const QString backup = m_db->appDir() + QStringLiteral("/备份.dat");
    // The backup holds only 甲; 乙 is added after it, so a good restore removes 乙.
    DbBackup(backup);
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('乙')"));
    // Each restore replaces the previous safety copy.
    writeFile(SafetyCopyFileName(), QByteArrayLiteral("an older safety copy"));
    const QStringList beforeRestore = DatabaseRows();

    TFormDataMgr window;
    window.show();
    restoreFrom(&window, backup);

    QCOMPARE(MessageTesting::takeShown(),
             (Shown{RestoreQuestion, {QStringLiteral("提示"), QStringLiteral("数据恢复成功!")}}));
    // A successful restore closes the window and leaves the program connected to the restored
    // file.
    QVERIFY(!window.isVisible());
    QVERIFY(DbAccess->IsConnected());
    QCOMPARE(typeNames(), QStringList{QStringLiteral("甲")});
    QCOMPARE(fileBytes(databaseFile()), fileBytes(backup));
    // The safety copy now holds the rows from just before the restore, with 乙, not the older bytes
    // written above.
    QCOMPARE(rowsIn(SafetyCopyFileName()), beforeRestore);
    QVERIFY(todaysLog().contains(QStringLiteral("数据恢复！")));
    // The reopened connection speaks the program's dialect again.
    QCOMPARE(DbQueryInteger(QStringLiteral("select IIf(1=1, 7, 0)")), 7);
}

// The safety copy made before restoring must not replace the file chosen.
void TestDataMaintenance::restoreFromTheSafetyCopyItself()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    // The backup goes under the safety copy's own name, so restoring must read it before a new
    // safety copy takes that name.
    DbBackup(SafetyCopyFileName());
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('乙')"));
    const QStringList beforeRestore = DatabaseRows();

    TFormDataMgr window;
    window.show();
    restoreFrom(&window, SafetyCopyFileName());

    QCOMPARE(MessageTesting::takeShown(),
             (Shown{RestoreQuestion, {QStringLiteral("提示"), QStringLiteral("数据恢复成功!")}}));
    // The data is the backup's, with 甲 only, while the safety copy now holds the rows with 乙.
    QCOMPARE(typeNames(), QStringList{QStringLiteral("甲")});
    QCOMPARE(rowsIn(SafetyCopyFileName()), beforeRestore);
}

void TestDataMaintenance::restoreRefusesAFileThatIsNoDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("another program's database") << "other";
    QTest::newRow("missing file") << "missing";
}

void TestDataMaintenance::restoreRefusesAFileThatIsNoDatabase()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    QFETCH(QString, kind);
    const QString chosen = m_db->appDir() + QStringLiteral("/备份.dat");
    // "missing" writes nothing, so the chosen file does not exist.
    if (kind == QLatin1String("text"))
        writeFile(chosen, QByteArrayLiteral("SQLite format 3 is what this file is not."));
    else if (kind == QLatin1String("empty"))
        writeFile(chosen, QByteArray());
    else if (kind == QLatin1String("other"))
        createOtherDatabase(chosen);
    const QByteArray before = fileBytes(databaseFile());

    TFormDataMgr window;
    window.show();
    restoreFrom(&window, chosen);

    const Shown shown = MessageTesting::takeShown();
    // Only the question and one error: the window stays open, the connection and the file are
    // kept, and no restore is logged.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], RestoreQuestion);
    QCOMPARE(shown[1].caption, QStringLiteral("错误"));
    QVERIFY2(shown[1].text.startsWith(QStringLiteral("数据库恢复失败！")), qPrintable(shown[1].text));
    QVERIFY(window.isVisible());
    QVERIFY(DbAccess->IsConnected());
    QCOMPARE(fileBytes(databaseFile()), before);
    QCOMPARE(typeNames(), QStringList{QStringLiteral("甲")});
    QVERIFY(!todaysLog().contains(QStringLiteral("数据恢复！")));
}

// Three automatic backups of growing data; the restore page lists them newest
// first with what each holds and restores the one chosen.
void TestDataMaintenance::restorePageListsAndRestoresAKeptBackup()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    // The settings come from Config.ini, the same ones the window reads when it lists backups.
    const TAutoBackupSettings settings = ReadAutoBackupSettings();
    // The backups are dated 2024-03-05, 06 and 07, at 08:00:01, 08:00:02 and 08:00:03.
    const QDate day(2024, 3, 4);
    QStringList backups;
    for (int backup = 1; backup <= 3; ++backup) {
        // "@#@" separates the two statements passed in one DbExecute call; each round adds
        // customer G1, G2 or G3 and one Alam row for it.
        DbExecute(QStringLiteral("insert into Customer (sGUID, TypeID, Kesp200001, OperName) values ('G%1', 1, '客户', "
                                 "'Admin')@#@"
                                 "insert into Alam (iHour, iMinute, iMonWeek, ReDay, AlamDate, ReTitle, Remark, "
                                 "OperName, sGUID, bLook) values (9, 30, 0, 1, '2024-03-05', '回访', '', 'Admin', "
                                 "'G%1', 0)")
                      .arg(backup));
        // The moment is passed in, so each backup gets a known date and time to show in the list.
        backups.append(TakeAutoBackup(databaseFile(), settings, QDateTime(day.addDays(backup), QTime(8, 0, backup))));
    }
    // The second backup holds customers G1 and G2.
    const QStringList secondBackup = rowsIn(backups[1]);
    const QStringList beforeRestore = DatabaseRows();

    TFormDataMgr window;
    window.show();
    Child<QTabWidget>(&window, "pgc1")->setCurrentWidget(Child<QWidget>(&window, "ts2"));
    auto* list = Child<QTreeWidget>(&window, "lvBackups");
    QCOMPARE(Child<QLabel>(&window, "lblBackups")->buddy(), list);
    QStringList rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        QVERIFY(!item->text(1).isEmpty());
        // Columns 0, 2 and 3 are compared; column 1 is only checked not to be empty.
        rows.append(QStringList{item->text(0), item->text(2), item->text(3)}.join(QLatin1Char(' ')));
    }
    // Newest first, with 3, 2 and 1 in the last two fields, one Customer and one Alam row more a
    // round: "2024-03-07 08:00:03 3 3" is the third backup.
    QCOMPARE(rows, (QStringList{"2024-03-07 08:00:03 3 3", "2024-03-06 08:00:02 2 2", "2024-03-05 08:00:01 1 1"}));
    // The newest backup is selected when the page opens.
    QCOMPARE(list->currentItem(), list->topLevelItem(0));

    // Selects the backup of 2024-03-06, the second one taken.
    list->setCurrentItem(list->topLevelItem(1));
    MessageTesting::setNextAnswer(true);
    QTest::mouseClick(Child<QPushButton>(&window, "btnRestoreBackup"), Qt::LeftButton);

    QCOMPARE(MessageTesting::takeShown(),
             (Shown{RestoreQuestion, {QStringLiteral("提示"), QStringLiteral("数据恢复成功!")}}));
    QVERIFY(!window.isVisible());
    QCOMPARE(DatabaseRows(), secondBackup);
    // Restoring the second backup leaves its 2 customers.
    QCOMPARE(count(QStringLiteral("Customer")), 2);
    QCOMPARE(rowsIn(SafetyCopyFileName()), beforeRestore);
    QVERIFY(todaysLog().contains(QStringLiteral("数据恢复！")));
}

void TestDataMaintenance::autoBackupSwitchAndFolder()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    // The backup folder is given as a name relative to the application folder.
    WriteConfigIni(QStringLiteral("[Config]\r\nBackupDir=每日备份\r\n"));
    TFormDataMgr window;
    window.show();
    auto* folder = Child<QLineEdit>(&window, "edtBackupDir");
    // Shown as the full path with a trailing separator, in the platform's separators, and cannot
    // be edited.
    QCOMPARE(folder->text(), QDir::toNativeSeparators(AppPath + QStringLiteral("每日备份/")));
    QVERIFY(folder->isReadOnly());
    QCOMPARE(Child<QLabel>(&window, "lblBackupDir")->buddy(), folder);
    auto* autoBackup = Child<QCheckBox>(&window, "chkAutoBackup");
    QCOMPARE(autoBackup->text(), QStringLiteral("自动备份"));
    // With only BackupDir set, automatic backup starts out switched on.
    QVERIFY(autoBackup->isChecked());

    // Each click writes the setting at once, without any save button.
    QTest::mouseClick(autoBackup, Qt::LeftButton);
    QVERIFY(!ReadAutoBackupSettings().Enabled);
    QTest::mouseClick(autoBackup, Qt::LeftButton);
    QVERIFY(ReadAutoBackupSettings().Enabled);
    // The folder is kept as an absolute path ending in '/'.
    QCOMPARE(ReadAutoBackupSettings().Folder, AppPath + QStringLiteral("每日备份/"));
}

void TestDataMaintenance::clearingKeepsOnlyAdmin()
{
    // Rows of every kind tied to operator 王五, and a password for Admin, so the checks below can
    // see what clearing removes or resets.
    DbExecute(QStringLiteral(
        "insert into Customer (sGUID, TypeID, Kesp200001, OperName) values ('G1', 1, '张三', '王五')@#@"
        "insert into Alam (iHour, iMinute, iMonWeek, ReDay, AlamDate, ReTitle, Remark, OperName, sGUID, bLook) "
        "values (9, 30, 0, 1, '2024-03-05', '回访', '', '王五', 'G1', 0)@#@"
        "insert into DiyRemark (DiyText, Remark) values ('Kesp200003', '男')@#@"
        "insert into Oper (OperName, OperPass, Remark) values ('王五', 'pw', '')@#@"
        "insert into authority (OperName, Rules) values ('王五', '新建客户')@#@"
        "update Oper set OperPass='secret' where OperName='Admin'"));
    const QStringList beforeClearing = DatabaseRows();

    // Clearing ends the program: run it from the main window's menu inside
    // the application's event loop, which it must end.
    TFormMain mainWindow;
    // The global main window pointer is set only while the event loop runs and reset right after
    // it.
    FormMain = &mainWindow;
    MessageTesting::setNextAnswer(true);
    // When the maintenance window opens modally, the callback clicks the clear button; the yes
    // answer is already queued.
    OnNextModal([](QWidget* window) { clickOnPage(window, "ts3", "Button1"); });
    // The menu action fires only once exec() has started the event loop.
    QTimer::singleShot(0, &mainWindow,
                       [&mainWindow] { mainWindow.findChild<QAction*>(QStringLiteral("NData"))->trigger(); });
    // Ends the loop with 1 after 60 s, so a clearing that never ends the program fails instead of
    // hanging; the exit code must be 0.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    const int exitCode = QCoreApplication::exec();
    FormMain = nullptr;
    QCOMPARE(exitCode, 0);

    QCOMPARE(MessageTesting::takeShown(),
             (Shown{ClearQuestion, {QStringLiteral("提示"), QStringLiteral("清除成功,请重启软件!")}}));
    // Clearing empties the data tables, keeps only Admin with an empty password, and leaves the 14
    // DIY and 14 Rules rows.
    for (const QString& table : QStringList{"Customer", "UserType", "Alam", "DiyRemark"})
        QCOMPARE(count(table), 0);
    QCOMPARE(count(QStringLiteral("Oper")), 1);
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Oper where OperName='Admin' and OperPass=''")), 1);
    QCOMPARE(count(QStringLiteral("DIY")), 14);
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from DIY where DIYName='QQ'")), 1);
    QCOMPARE(count(QStringLiteral("Rules")), 14);
    QCOMPARE(count(QStringLiteral("authority")), 0);
    QVERIFY(todaysLog().contains(QStringLiteral("系统初始化！")));
    // A server has no file to copy: the safety copy is made in mode 1 only.
    QCOMPARE(QFile::exists(SafetyCopyFileName()), DbMode == TDbMode::LocalFile);
    if (DbMode == TDbMode::LocalFile)
        QCOMPARE(rowsIn(SafetyCopyFileName()), beforeClearing);

    TLoginOper login;
    // Admin logs in with an empty password after clearing.
    QVERIFY(login.Login(QStringLiteral("Admin"), QString()));
    // A new account of a removed account's name starts with no rights.
    TKespCheckTreeView emptyTree;
    TOper oper(&emptyTree);
    oper.OperName = QStringLiteral("王五");
    oper.Insert();
    // The new operator logs in but has no rights, because clearing removed 王五's authority rows.
    QVERIFY(login.Login(QStringLiteral("王五"), QString()));
    QCOMPARE(login.Rights, QStringList());
}

void TestDataMaintenance::clearingAnsweredNoChangesNothing()
{
    TFormDataMgr window;
    window.show();
    MessageTesting::setNextAnswer(false);
    clickOnPage(&window, "ts3", "Button1");

    // Answered no, only the question is shown, the data and the window stay, and no safety copy is
    // written.
    QCOMPARE(MessageTesting::takeShown(), Shown{ClearQuestion});
    QCOMPARE(typeNames(), QStringList{QStringLiteral("甲")});
    QVERIFY(!QFile::exists(SafetyCopyFileName()));
    QVERIFY(window.isVisible());
}

void TestDataMaintenance::failedSafetyCopyStopsTheClearing()
{
    if (DbMode != TDbMode::LocalFile)
        QSKIP(LocalFileOnly);
    // A folder where the safety copy should go makes the copy fail.
    QVERIFY(QDir().mkpath(SafetyCopyFileName()));
    TFormDataMgr window;
    window.show();
    MessageTesting::setNextAnswer(true);
    clickOnPage(&window, "ts3", "Button1");

    const Shown shown = MessageTesting::takeShown();
    // The question, then a backup error: the data and Oper stay as they were and no initialisation
    // is logged.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], ClearQuestion);
    QCOMPARE(shown[1].caption, QStringLiteral("错误"));
    QVERIFY2(shown[1].text.startsWith(QStringLiteral("数据库备份失败！")), qPrintable(shown[1].text));
    QCOMPARE(typeNames(), QStringList{QStringLiteral("甲")});
    QCOMPARE(count(QStringLiteral("Oper")), 1);
    QVERIFY(!todaysLog().contains(QStringLiteral("系统初始化！")));
}

KESP_DB_TEST(TestDataMaintenance)
#include "testdatamaintenance.moc"
