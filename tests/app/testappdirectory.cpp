/*
 * Checks ChooseAppDirectory in a fresh temporary prefix. Each row creates its listed empty files,
 * may make bin read-only, and says whether the per-user folder is expected. Only two rows expect
 * it: the writable install with its desktop entry, and a read-only bin with no Config.ini.
 */
#include "testregistry.h"

#include "app/appdirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Where the program keeps Config.ini, data.dat and its log: beside the
// executable for a build folder or a portable copy, in the operator's own data
// folder for an installed program.
class TestAppDirectory : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
};

void TestAppDirectory::choice_data()
{
    // In these rows, this entry under the prefix is all that separates "installed" from "copy in a
    // folder named bin".
    const QString entry = QStringLiteral("share/applications/") + DesktopEntryName;
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("perUser");
    QTest::newRow("build folder") << QStringList{"bin/data.dat"} << false << false;
    QTest::newRow("writable copy") << QStringList{} << false << false;
    QTest::newRow("copy in a folder named bin") << QStringList{"bin/kesp"} << false << false;
    QTest::newRow("installed") << QStringList{"bin/kesp", entry} << false << true;
    QTest::newRow("installed, Config.ini beside") << QStringList{"bin/Config.ini", entry} << false << false;
    QTest::newRow("installed, config.ini beside") << QStringList{"bin/config.ini", entry} << false << false;
    QTest::newRow("installed, data.dat beside") << QStringList{"bin/data.dat", entry} << false << false;
    QTest::newRow("read-only folder") << QStringList{"bin/kesp"} << true << true;
    QTest::newRow("read-only portable copy") << QStringList{"bin/Config.ini"} << true << false;
}

void TestAppDirectory::choice()
{
    QFETCH(QStringList, files);
    QFETCH(bool, readOnly);
    QFETCH(bool, perUser);
    // Root is not held back by owner permission bits, so bin would stay writable and the read-only
    // rows could not hold.
    if (readOnly && geteuid() == 0)
        QSKIP("root writes into any folder");
    QTemporaryDir prefix;
    const QDir root(prefix.path());
    QVERIFY(root.mkpath(QStringLiteral("bin")));
    for (const QString& file : files) {
        // Creates the file's parent folder first, for example share/applications for the entry.
        QVERIFY(root.mkpath(QFileInfo(root.filePath(file)).path()));
        QFile touched(root.filePath(file));
        QVERIFY(touched.open(QIODevice::WriteOnly));
    }
    const QString bin = root.filePath(QStringLiteral("bin"));
    // Owner read and execute only, so nothing new can be created in bin.
    if (readOnly)
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner));
    const QString userData = root.filePath(QStringLiteral("home/.local/share/kesp"));

    const QString chosen = ChooseAppDirectory(bin, userData);

    // Write permission goes back before QCOMPARE, which returns on failure, so that QTemporaryDir
    // can remove bin's contents.
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(chosen, perUser ? userData : bin);
}

KESP_TEST(TestAppDirectory)
#include "testappdirectory.moc"
