/*
 * Checks the XDG autostart entry built by AutostartEntry and the system menu item that writes and
 * removes it. init points XDG_CONFIG_HOME at a fresh temporary directory before each test, and
 * cleanup restores the saved value, so AutostartFileName resolves inside the test's directory.
 * entryValidates compares the Exec line and, when desktop-file-validate is installed, runs it on
 * the written entry. The menu test opens the main window twice to see the setting last across
 * starts.
 */
#include "customerfixture.h"
#include "guitest.h"
#include "mainwindowtest.h"

#include "mainwindow/autostart.h"
#include "mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The Exec line of a desktop entry's text.
QString execLine(const QString& entry)
{
    // Returns the first line that starts with Exec=, or an empty string if there is none.
    for (const QString& line : entry.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec=")))
            return line;
    }
    return QString();
}

} // namespace

// Starting with the session: the system menu's "开机自动启动" writes an XDG
// autostart entry that desktop-file-validate accepts, and removes it again.
class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entryValidates_data();
    void entryValidates();
    void systemMenuWritesAndRemovesTheEntry();

private:
    std::unique_ptr<QTemporaryDir> m_configHome;
    QByteArray m_savedConfigHome;
};

void TestAutostart::init()
{
    m_configHome = std::make_unique<QTemporaryDir>();
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome->path()));
}

void TestAutostart::cleanup()
{
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    // The directory is removed only after the variable no longer points at it.
    m_configHome.reset();
}

void TestAutostart::entryValidates_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain path") << "/usr/bin/kesp"
                                << "Exec=/usr/bin/kesp --minimized";
    // A path with a space or Chinese characters is quoted as a whole.
    QTest::newRow("blank and Chinese") << "/opt/客户 档案/kesp"
                                       << "Exec=\"/opt/客户 档案/kesp\" --minimized";
    // Inside quotes " ` $ \\ are escaped, and the file's own escaping doubles
    // each backslash; a percent sign is doubled so it is no field code.
    QTest::newRow("reserved characters") << "/tmp/a\"b$c%d\\e/kesp"
                                         << "Exec=\"/tmp/a\\\\\"b\\\\$c%%d\\\\\\\\e/kesp\" --minimized";
}

void TestAutostart::entryValidates()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    const QString entry = AutostartEntry(program);
    QCOMPARE(execLine(entry), exec);
    QVERIFY(entry.contains(QStringLiteral("Name[zh_CN]=客户档案\n")));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    const QString fileName = m_configHome->filePath(QStringLiteral("org.kesp.Kesp.desktop"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(entry.toUtf8());
    file.close();
    QProcess validate;
    // Merging the channels makes any warning fail the empty-output check below, not just errors.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {fileName});
    QVERIFY(validate.waitForFinished());
    QCOMPARE(QString::fromUtf8(validate.readAll()), QString());
    QCOMPARE(validate.exitCode(), 0);
}

void TestAutostart::systemMenuWritesAndRemovesTheEntry()
{
    CustomerFixture fixture;
    REQUIRE_DATABASE(fixture.db);
    std::unique_ptr<TFormMain> window;
    OpenMainWindow(window);
    QAction* item = window->findChild<QAction*>(QStringLiteral("NAutoStart"));
    QVERIFY(!item->isChecked());

    // The entry sits in the autostart subdirectory of the temporary config home.
    const QString fileName = m_configHome->filePath(QStringLiteral("autostart/org.kesp.Kesp.desktop"));
    QCOMPARE(AutostartFileName(), fileName);
    ChooseFromMenu(item);
    QVERIFY(item->isChecked());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The entry written is exactly the one built for this test binary's own path.
    QCOMPARE(file.readAll(), AutostartEntry(QCoreApplication::applicationFilePath()).toUtf8());
    QVERIFY(AutostartEnabled());

    // The next start finds it on.
    window.reset();
    OpenMainWindow(window);
    item = window->findChild<QAction*>(QStringLiteral("NAutoStart"));
    QVERIFY(item->isChecked());
    ChooseFromMenu(item);
    QVERIFY(!item->isChecked());
    // Unchecking the item deletes the file and does not just empty it.
    QVERIFY(!QFile::exists(fileName));
}

KESP_DB_TEST(TestAutostart)
#include "testautostart.moc"
