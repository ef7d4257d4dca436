/*
 * Checks that account passwords are stored as Argon2id hashes whether TOper::Insert or Update sets
 * them. Plain-text values and hashes with lower limits already in Oper are rehashed at the first
 * successful TLoginOper::Login. A failed save's exception text masks the password, and wrong
 * guesses make an account wait. saveAccount writes one account through a TOper over an empty
 * rights tree; init initialises libsodium before any hash is made, and cleanup puts back the
 * system clock for tests that fix it.
 */
#include "accounthelpers.h"
#include "testdatabase.h"

#include "common/clock.h"
#include "common/exceptions.h"
#include "controls/checktreeview.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "operators/loginoper.h"
#include "operators/oper.h"
#include "operators/passwordhash.h"

#include <QTest>

#include <sodium.h>

namespace {

// A hash of password made with libsodium's weakest limits, as an older
// version might have stored it.
QString weakHash(const QString& password)
{
    const QByteArray bytes = password.toUtf8();
    // crypto_pwhash_STRBYTES holds the NUL-terminated encoded hash, which is ASCII, so Latin-1
    // decoding is exact.
    char hash[crypto_pwhash_STRBYTES];
    // On failure an empty string is returned, and that data row then stores an empty value.
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN)
        != 0)
        return QString();
    return QString::fromLatin1(hash);
}

// The password mixes a quote, CJK text, an emoji, @#@ and %1, so hashing and SQL quoting see
// multi-byte and special characters.
const QString Password = QStringLiteral("it's 秘密 😀 @#@ %1");

} // namespace

// Passwords at rest are hashes however they are set, older databases are
// upgraded at login, and guessing is slowed; on both engines.
class TestPasswords : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hashedAtRestHoweverSet();
    void olderValuesAreUpgradedAtLogin_data();
    void olderValuesAreUpgradedAtLogin();
    void failuresShowNoPassword();
    void guessingIsSlowed();

private:
    void saveAccount(const QString& name, const QString& password, bool insert);

    std::unique_ptr<TestDatabase> m_db;
};

void TestPasswords::init()
{
    m_db = std::make_unique<TestDatabase>();
    REQUIRE_DATABASE(*m_db);
    // sodium_init returns 0 on first success and 1 if libsodium is already initialised; only a
    // negative value is failure.
    QVERIFY(sodium_init() >= 0);
}

void TestPasswords::cleanup()
{
    m_db.reset();
    Clock::useSystemClock();
}

void TestPasswords::saveAccount(const QString& name, const QString& password, bool insert)
{
    // The rights tree is empty, so saving stores no rights.
    TKespCheckTreeView rights;
    TOper oper(&rights);
    oper.OperName = name;
    oper.OperPass = password;
    oper.Remark = QStringLiteral("备注");
    if (insert)
        oper.Insert();
    else
        oper.Update();
}

void TestPasswords::hashedAtRestHoweverSet()
{
    const QString name = QStringLiteral("王'五");
    saveAccount(name, Password, true);
    const QString inserted = StoredPasswordOf(name);
    QVERIFY2(inserted.startsWith(QLatin1String("$argon2id$")), qPrintable(inserted));
    QVERIFY(!inserted.contains(QStringLiteral("秘密")));
    TLoginOper login;
    // Neither an empty password nor the stored hash itself logs in; only the typed password does.
    QVERIFY(!login.Login(name, QString()));
    QVERIFY(!login.Login(name, inserted));
    QVERIFY(login.Login(name, Password));
    QVERIFY(!login.PasswordEmpty);
    // A sound hash is left as it is at login.
    QCOMPARE(StoredPasswordOf(name), inserted);

    // An empty password on update keeps the stored one.
    saveAccount(name, QString(), false);
    QCOMPARE(StoredPasswordOf(name), inserted);

    saveAccount(name, QStringLiteral("新的"), false);
    const QString changed = StoredPasswordOf(name);
    QVERIFY(IsPasswordHash(changed));
    QVERIFY(changed != inserted);
    QVERIFY(!login.Login(name, Password));
    QVERIFY(login.Login(name, QStringLiteral("新的")));

    // The same password hashes differently each time (a salt of its own).
    saveAccount(QStringLiteral("赵六"), Password, true);
    QVERIFY(StoredPasswordOf(QStringLiteral("赵六")) != inserted);

    // Without a password the stored value stays empty.
    saveAccount(QStringLiteral("无密码"), QString(), true);
    QCOMPARE(StoredPasswordOf(QStringLiteral("无密码")), QString());
    // An account stored without a password logs in with an empty one and reports PasswordEmpty.
    QVERIFY(login.Login(QStringLiteral("无密码"), QString()));
    QVERIFY(login.PasswordEmpty);
}

void TestPasswords::olderValuesAreUpgradedAtLogin_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain text of an older database") << Password;
    QTest::newRow("plain text that looks like no hash") << QStringLiteral("$argon2");
    QTest::newRow("a hash of weaker limits") << weakHash(Password);
}

void TestPasswords::olderValuesAreUpgradedAtLogin()
{
    QFETCH(QString, stored);
    // For a hash row the user types the original password; for plain text the stored value itself
    // is what is typed.
    const QString typed = IsPasswordHash(stored) ? Password : stored;
    DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('老账号', %1, '')")
                  .arg(SqlQuoted(stored)));
    TLoginOper login;
    // A near miss with a trailing space fails and must not rewrite the stored value.
    QVERIFY(!login.Login(QStringLiteral("老账号"), typed + QLatin1Char(' ')));
    QCOMPARE(StoredPasswordOf(QStringLiteral("老账号")), stored);

    QVERIFY(login.Login(QStringLiteral("老账号"), typed));
    const QString upgraded = StoredPasswordOf(QStringLiteral("老账号"));
    QVERIFY2(upgraded.startsWith(QLatin1String("$argon2id$")), qPrintable(upgraded));
    // The rewritten hash uses current limits, so the next successful login leaves it unchanged.
    QVERIFY(!PasswordNeedsRehash(upgraded));
    QVERIFY(login.Login(QStringLiteral("老账号"), typed));
    QCOMPARE(StoredPasswordOf(QStringLiteral("老账号")), upgraded);
}

// A failed save shows and logs its statements with the password masked.
void TestPasswords::failuresShowNoPassword()
{
    // The loop runs once through Insert and once through Update, each with an injected statement
    // failure.
    for (const bool insert : {true, false}) {
        DbAccess->InjectStatementFault(1);
        try {
            saveAccount(QStringLiteral("王五"), Password, insert);
            QFAIL("the injected fault did not fire");
        } catch (const EDBException& failure) {
            QVERIFY2(failure.Sql.contains(QLatin1String("'******'")), qPrintable(failure.Sql));
            for (const QString& text : {failure.Sql, failure.Message, failure.Summary}) {
                QVERIFY2(!text.contains(QLatin1String("$argon2")), qPrintable(text));
                QVERIFY2(!text.contains(Password), qPrintable(text));
            }
        }
        // After the insert pass the account is created without a password, so the update pass acts
        // on an existing row.
        if (insert)
            saveAccount(QStringLiteral("王五"), QString(), true);
    }
}

void TestPasswords::guessingIsSlowed()
{
    // A fixed clock lets the wait be read and advanced exactly.
    Clock::setTestNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('王五', 'plain', '')"));
    TLoginOper login;
    for (int attempt = 0; attempt < 3; ++attempt)
        QVERIFY(!login.Login(QStringLiteral("王五"), QStringLiteral("wrong")));
    // Three wrong guesses make this account wait one second.
    QCOMPARE(login.Guesses.SecondsToWait(QStringLiteral("王五")), 1);
    // While waiting even the right password is not checked.
    QVERIFY(!login.Login(QStringLiteral("王五"), QStringLiteral("plain")));
    // The right password was not checked, so the plain value has not been upgraded yet.
    QCOMPARE(StoredPasswordOf(QStringLiteral("王五")), QStringLiteral("plain"));
    // The wait is per account: Admin still logs in at once.
    QVERIFY(login.Login(QStringLiteral("Admin"), QString()));

    Clock::advance(1);
    // One second later the wait is over and the right password succeeds.
    QVERIFY(login.Login(QStringLiteral("王五"), QStringLiteral("plain")));
    QCOMPARE(login.OperName, QStringLiteral("王五"));
}

KESP_DB_TEST(TestPasswords)
#include "testpasswords.moc"
