/*
 * Runs the program's MainSequence from start to exit inside a fresh temporary application
 * directory. Each modal window is scripted through OnNextModal, and the boxes the sequence showed
 * are read back through MessageTesting. init saves the global ExceptionHandler and calls
 * UnitStartup; cleanup calls UnitShutdown and puts the saved handler back. The cases cover a
 * normal login and exit in local file mode, a cancelled login, an unknown database mode, and an
 * unreachable server that opens the server settings window. Two more cover an installation under a
 * prefix, where DataHome redirects XDG_DATA_HOME so the per-user data folder lands in a temporary
 * directory.
 */
#include "configfile.h"
#include "guitest.h"
#include "testdatabase.h"

#include "app/appdirectory.h"
#include "app/startup.h"
#include "common/applog.h"
#include "common/exceptionhandler.h"
#include "common/globals.h"
#include "common/messages.h"
#include "data/autobackup.h"
#include "data/dbaccess.h"
#include "data/schema.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The three outcomes of start-up, run through the program's own main sequence.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loginThenMainWindowThenExit();
    void cancelledLoginEnds();
    void unknownModeEndsAfterTheErrorBox();
    void unreachableServerOpensTheSettingsWindow();
    void installedProgramKeepsItsFilesPerUser();
    void installedProgramWithoutDataFolderSaysWhy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    TKespException* m_testHandler = nullptr;
};

void TestStartup::init()
{
    m_testHandler = ExceptionHandler;
    m_dir = std::make_unique<QTemporaryDir>();
    UnitStartup(m_dir->path());
    // Drops boxes shown before the test, so takeShown later reports only this sequence's messages.
    MessageTesting::takeShown();
}

void TestStartup::cleanup()
{
    UnitShutdown();
    ExceptionHandler = m_testHandler;
}

void TestStartup::loginThenMainWindowThenExit()
{
    CreateSqliteDatabase(AppPath + QStringLiteral("data.dat"));
    QString operatorPanel;
    OnNextModal([&](QWidget* login) {
        // Return accepts the login window; the single-shot then runs once the event loop continues
        // after login, when the main window must already be visible.
        QTest::keyClick(login, Qt::Key_Return);
        QTimer::singleShot(0, [&] {
            QVERIFY(FormMain && FormMain->isVisible());
            operatorPanel = FormMain->findChild<QLabel*>(QStringLiteral("statPanel0"))->text();
            // Answers Yes to the exit question that close raises, so the sequence ends and
            // MainSequence returns.
            MessageTesting::setNextAnswer(true);
            FormMain->close();
        });
    });
    QCOMPARE(MainSequence(), 0);
    QCOMPARE(DbMode, TDbMode::LocalFile);
    QCOMPARE(operatorPanel, QStringLiteral("登录账号：Admin"));
    // After exit no global database connection remains.
    QVERIFY(!DbAccess);
    // The day's first start left its automatic backup.
    QCOMPARE(ListAutoBackups(ConfigPath + QStringLiteral("Backup")).size(), 1);
    // Admin has no password yet: the offer to set one (answered No), then the exit question.
    QCOMPARE(MessageTesting::takeShown(),
             (Shown{{QStringLiteral("确认"), QStringLiteral("Admin账号还没有设置密码，现在设置吗？")},
                    {QStringLiteral("确认"), QStringLiteral("确认退出程序吗?")}}));
}

void TestStartup::cancelledLoginEnds()
{
    CreateSqliteDatabase(AppPath + QStringLiteral("data.dat"));
    // Escape cancels the login: the sequence still returns 0 and shows no box.
    OnNextModal([](QWidget* login) { QTest::keyClick(login, Qt::Key_Escape); });
    QCOMPARE(MainSequence(), 0);
    QCOMPARE(MessageTesting::takeShown().size(), 0);
}

void TestStartup::unknownModeEndsAfterTheErrorBox()
{
    // DB=3 is stored as TDbMode(3); connecting then fails with one error box, and MainSequence
    // still returns 0.
    WriteConfigIni(QStringLiteral("[Config]\r\nDB=3\r\n"));
    QCOMPARE(MainSequence(), 0);
    QCOMPARE(DbMode, TDbMode(3));
    const auto shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.startsWith(QStringLiteral("数据库连接失败！")));
}

void TestStartup::unreachableServerOpensTheSettingsWindow()
{
    // Port 1 on this machine: nothing listens there.
    WriteConfigIni(QStringLiteral("[Config]\r\nDB=2\r\n[Database]\r\nConnectModel=1\r\nUserID=op\r\n"
                                  "Data Source=127.0.0.1\r\nDatabase=客户\r\nPort=1\r\n"));
    QString windowTitle;
    QString database;
    OnNextModal([&](QWidget* window) {
        windowTitle = window->windowTitle();
        database = Child<QLineEdit>(window, "EditDB")->text();
        // Clicking OK closes the settings window, after which the second box below is shown.
        QTest::mouseClick(Child<QPushButton>(window, "BitBtnOK"), Qt::LeftButton);
    });
    QCOMPARE(MainSequence(), 0);
    QCOMPARE(windowTitle, QStringLiteral("服务器信息配置"));
    QCOMPARE(database, QStringLiteral("客户"));
    const auto shown = MessageTesting::takeShown();
    // The connection failure comes first, then the confirmation that the settings were saved.
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[0].text.startsWith(QStringLiteral("数据库连接失败！")));
    QCOMPARE(shown[1].text, QStringLiteral("数据库连接参数配置成功,请重新运行系统!"));
}

namespace {

// An installation under prefix: bin/ beside share/applications with the
// program's desktop entry. Answers the bin/ folder.
QString MakeInstallation(const QTemporaryDir& prefix)
{
    const QDir root(prefix.path());
    root.mkpath(QStringLiteral("share/applications"));
    // Only the desktop entry's presence is needed, so the file is left empty.
    QFile(root.filePath(QStringLiteral("share/applications/") + DesktopEntryName)).open(QIODevice::WriteOnly);
    root.mkpath(QStringLiteral("bin"));
    return root.filePath(QStringLiteral("bin"));
}

// Points the operator's data folders (XDG_DATA_HOME) elsewhere while it lives.
class DataHome
{
public:
    explicit DataHome(const QString& path)
        : m_saved(qgetenv("XDG_DATA_HOME"))
    {
        // The variable is replaced for the object's lifetime, and the destructor writes the saved
        // bytes back.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

// Installed under a prefix, the program keeps its files in the operator's data
// folder: the first start makes the local database there, the next one uses it.
void TestStartup::installedProgramKeepsItsFilesPerUser()
{
    QTemporaryDir prefix;
    QTemporaryDir home;
    const DataHome dataHome(home.path());
    const QString bin = MakeInstallation(prefix);
    // The start from init is shut down and redone from bin/, so the paths are worked out for an
    // installed program.
    UnitShutdown();
    UnitStartup(bin);

    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
    // The data folder must lie inside the redirected home, which shows XDG_DATA_HOME was used.
    QVERIFY2(userData.startsWith(home.path() + QLatin1Char('/')), qPrintable(userData));
    QCOMPARE(AppPath, userData);
    QCOMPARE(ConfigPath, userData + QStringLiteral("Config/"));
    // The first start creates data.dat; the second must open the same file, again with no box.
    for (int start = 0; start < 2; ++start) {
        OnNextModal([](QWidget* login) { QTest::keyClick(login, Qt::Key_Escape); });
        QCOMPARE(MainSequence(), 0);
        QCOMPARE(MessageTesting::takeShown().size(), 0);
        QVERIFY(QFileInfo::exists(userData + QStringLiteral("data.dat")));
    }
    WriteAppLog(QStringLiteral("记录"));
    QCOMPARE(QDir(userData + QStringLiteral("Config/AppErrorLog")).entryList(QDir::Files).size(), 1);
    // bin/ stays empty: the database, config and log all go to the user folder.
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A data folder that cannot be made ends the program with the reason, before
// any connection is tried.
void TestStartup::installedProgramWithoutDataFolderSaysWhy()
{
    QTemporaryDir prefix;
    const QString blocked = prefix.filePath(QStringLiteral("a file"));
    // A plain file sits where XDG_DATA_HOME points, so no folder can be made below it.
    QFile(blocked).open(QIODevice::WriteOnly);
    const DataHome dataHome(blocked);
    UnitShutdown();
    UnitStartup(MakeInstallation(prefix));

    // Exit code 1, unlike the 0 of every other outcome here, with a single error box.
    QCOMPARE(MainSequence(), 1);
    const auto shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("错误"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("无法创建数据库文件")), qPrintable(shown[0].text));
}

KESP_TEST(TestStartup)
#include "teststartup.moc"
