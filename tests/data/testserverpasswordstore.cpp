#include "configfile.h"
#include "testregistry.h"
#include "workers.h"

#include "common/globals.h"
#include "common/scramble.h"
#include "data/serversettings.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A private session bus for one test, stopped with it.
class PrivateBus
{
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace

// The server password in the desktop keyring, through a fake keyring on a
// private session bus, and the scrambled Config.ini key where the keyring
// is missing, refuses or does not answer.
class TestServerPasswordStore : public QObject
{
    Q_OBJECT
private slots:
    void keyringOrScrambledFile_data();
    void keyringOrScrambledFile();
};

void TestServerPasswordStore::keyringOrScrambledFile_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<bool>("inKeyring");
    QTest::newRow("a keyring that answers") << "answers" << true;
    QTest::newRow("a keyring that refuses") << "refuses" << false;
    QTest::newRow("a keyring waiting for its unlock") << "silent" << false;
    QTest::newRow("no keyring") << "none" << false;
}

void TestServerPasswordStore::keyringOrScrambledFile()
{
    QFETCH(QString, behaviour);
    QFETCH(bool, inKeyring);
    const PrivateBus bus;
    if (bus.address().isEmpty())
        QSKIP("no dbus-daemon for a private session bus");
    QTemporaryDir dir;
    SetAppPath(dir.path());
    // A file written while a keyring held the password: without an answer
    // from it, the scrambled key is read.
    WriteConfigIni(QStringLiteral("[Config]\r\nDB=2\r\n[Database]\r\nConnectModel=1\r\nPassword=%1\r\n"
                                  "PasswordInKeyring=1\r\n")
                       .arg(EncryptText(QStringLiteral("旧密码"), ServerPasswordKey)));

    const QString password = QStringLiteral("p a'ss \"w\\ 中 😀");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    const auto worker = StartWorker(KeyringWorker, dir.path(), {behaviour, password}, environment);
    QVERIFY(worker->waitForFinished(60000));
    QCOMPARE(worker->exitCode(), 0);
    QStringList lines = QString::fromUtf8(worker->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Scrambling salts the text: the file's key is compared unscrambled.
    for (QString& line : lines) {
        const QStringList file = line.split(QLatin1Char(' '));
        if (file.size() == 3 && file[0] == QLatin1String("file"))
            line = QStringList{file[0], DecryptText(file[1], ServerPasswordKey), file[2]}.join(QLatin1Char(' '));
    }

    const QString entry = QStringLiteral("entry Kesp/Database@%1=%2").arg(QDir(dir.path()).absolutePath(), password);
    QStringList expected{QStringLiteral("read 旧密码")};
    if (inKeyring)
        expected.append(entry);
    expected += QStringList{inKeyring ? QStringLiteral("file  1") : QStringLiteral("file %1 0").arg(password),
                            QStringLiteral("read ") + password, QStringLiteral("left 0")};
    QCOMPARE(lines, expected);
}

KESP_TEST(TestServerPasswordStore)
#include "testserverpasswordstore.moc"
