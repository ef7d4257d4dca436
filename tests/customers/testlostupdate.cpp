/*
 * Drives three kinds of record, a customer, a reminder and an operator account, through their edit
 * dialogs while another writer changes or deletes the stored row before OK is clicked. Each
 * RecordKind supplies setup, the call that opens the dialog, the input to type into and SQL
 * templates, and addKinds feeds them as data rows. The callback passed to DriveNextModal acts on
 * the dialog that the following open call shows, and stored reads the column back afterwards. A
 * last test checks that reminder actions on a deleted reminder throw AlamGone.
 */
#include "alamrows.h"
#include "customerfixture.h"
#include "guitest.h"
#include "mainwindowtest.h"

#include "common/exceptions.h"
#include "customers/customereditor.h"
#include "data/dbaccess.h"
#include "operators/operwindow.h"
#include "reminders/alam.h"
#include "reminders/alameditor.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

// A record a window loads and saves, and what another writer does to it.
struct RecordKind
{
    // Stores the record as "原来"; gives its key.
    std::function<QString(CustomerFixture&)> make;
    // Returns the dialog's result. The tests expect 1 after a completed save and 2 when the record
    // was deleted meanwhile.
    std::function<int(const QString& key)> open;
    // The window's input of the text that the other writer changes too.
    std::function<QLineEdit*(QDialog*)> input;
    // %1 the key, %2 the text.
    QString update;
    // Takes only %1, the key.
    QString deletion;
    // Reads back the same text column that update writes.
    QString select;
    // Substituted into the expected question and notice texts.
    QString noun;
};
Q_DECLARE_METATYPE(RecordKind)

namespace {

QLineEdit* lineEdit(QDialog* dialog, const char* name)
{
    return Child<QLineEdit>(dialog, name);
}

void addKinds()
{
    // Both _data slots call this, so each test runs once per record kind.
    QTest::addColumn<RecordKind>("kind");
    QTest::newRow("customer") << RecordKind{
        [](CustomerFixture& fixture) {
            // The customer's text lives in field 1, which is the input named edt200001.
            fixture.setTitles({{1, QStringLiteral("号码")}});
            return fixture.addCustomer(fixture.addCategory(QStringLiteral("零售")), {{1, QStringLiteral("原来")}});
        },
        [](const QString& key) { return ShowModCustomer(key); },
        [](QDialog* dialog) { return lineEdit(dialog, "edt200001"); },
        QStringLiteral("update Customer set Kesp200001='%2' where sGUID='%1'"),
        QStringLiteral("delete from Customer where sGUID='%1'"),
        QStringLiteral("select Kesp200001 from Customer where sGUID='%1'"),
        QStringLiteral("客户"),
    };
    QTest::newRow("reminder") << RecordKind{
        [](CustomerFixture&) {
            // The reminder's text is its title, edited through the cbbTitle combo's line edit.
            return InsertAlam({RepeatDaily, QDate(2026, 12, 1), 9, 30, 0, QStringLiteral("原来")});
        },
        [](const QString& key) { return ShowModAlam(key, 1); },
        [](QDialog* dialog) { return Child<QComboBox>(dialog, "cbbTitle")->lineEdit(); },
        QStringLiteral("update Alam set ReTitle='%2' where ID=%1"),
        QStringLiteral("delete from Alam where ID=%1"),
        QStringLiteral("select ReTitle from Alam where ID=%1"),
        QStringLiteral("提醒"),
    };
    QTest::newRow("account") << RecordKind{
        [](CustomerFixture&) {
            AddOperator(QStringLiteral("王五"), {QStringLiteral("新建客户")});
            // The account's key is the operator name, and its shared text is Remark.
            DbExecute(QStringLiteral("update Oper set Remark='原来' where OperName='王五'"));
            return QStringLiteral("王五");
        },
        [](const QString& key) { return ShowModOper(key); },
        [](QDialog* dialog) { return lineEdit(dialog, "edtRemark"); },
        QStringLiteral("update Oper set Remark='%2' where OperName='%1'"),
        QStringLiteral("delete from Oper where OperName='%1'"),
        QStringLiteral("select Remark from Oper where OperName='%1'"),
        QStringLiteral("账号"),
    };
}

QString stored(const RecordKind& kind, const QString& key)
{
    const QList<QStringList> rows = CustomerFixture::rows(kind.select.arg(key));
    // An empty string stands for a missing row, which the deletion test relies on.
    return rows.isEmpty() ? QString() : rows.first().first();
}

} // namespace

// A record loaded into its window and changed or deleted by another writer
// (another workstation, kesp-import) before 确定: nothing is overwritten
// without the operator's word, and nothing he typed is lost unasked.
class TestLostUpdate : public CustomerTestCase
{
    Q_OBJECT
private slots:
    void changedElsewhereAsks_data() { addKinds(); }
    void changedElsewhereAsks();
    void deletedElsewhereKeepsTheWindow_data() { addKinds(); }
    void deletedElsewhereKeepsTheWindow();
    void goneReminderChoicesChangeNothing_data();
    void goneReminderChoicesChangeNothing();
};

// No reloads the other's values and keeps the window open; a second 确定
// then saves without a question, as the values now loaded are the stored
// ones. Yes overwrites.
void TestLostUpdate::changedElsewhereAsks()
{
    QFETCH(RecordKind, kind);
    const QString key = kind.make(*fixture);
    const QString question = QStringLiteral("该%1已被其他工作站修改。是否用你的修改覆盖？").arg(kind.noun);
    // First answers No, then Yes.
    for (const bool overwrite : {false, true}) {
        // Resets the row each round, because the No round leaves "再改" stored.
        DbExecute(kind.update.arg(key, QStringLiteral("原来")));
        DriveNextModal([&](QDialog* dialog) {
            kind.input(dialog)->setText(QStringLiteral("我的"));
            // The other writer's change lands after the dialog loaded "原来" and the operator typed,
            // so the save finds a changed row.
            DbExecute(kind.update.arg(key, QStringLiteral("他的")));
            MessageTesting::setNextAnswer(overwrite);
            ClickOK(dialog);
            // takeShown yields the messages shown since the last take; exactly one confirmation is
            // expected here.
            QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("确认"), question}}));
            if (overwrite) {
                QVERIFY(!dialog->isVisible());
                return;
            }
            QVERIFY(dialog->isVisible());
            QCOMPARE(kind.input(dialog)->text(), QStringLiteral("他的"));
            QCOMPARE(stored(kind, key), QStringLiteral("他的"));
            kind.input(dialog)->setText(QStringLiteral("再改"));
            ClickOK(dialog);
            // The reloaded values are the stored ones, so the second OK saves without asking.
            QCOMPARE(MessageTesting::takeShown(), Shown());
        });
        QCOMPARE(kind.open(key), 1);
        // Yes keeps the operator's "我的"; No followed by the second edit stores "再改".
        QCOMPARE(stored(kind, key), overwrite ? QStringLiteral("我的") : QStringLiteral("再改"));
    }
}

void TestLostUpdate::deletedElsewhereKeepsTheWindow()
{
    QFETCH(RecordKind, kind);
    const QString key = kind.make(*fixture);
    DriveNextModal([&](QDialog* dialog) {
        kind.input(dialog)->setText(QStringLiteral("我的"));
        // Deleted between typing and OK.
        DbExecute(kind.deletion.arg(key));
        ClickOK(dialog);
        QCOMPARE(MessageTesting::takeShown(),
                 (Shown{{QStringLiteral("提示"), QStringLiteral("该%1已被删除").arg(kind.noun)}}));
        QVERIFY(dialog->isVisible());
        // The typed text survives the notice.
        QCOMPARE(kind.input(dialog)->text(), QStringLiteral("我的"));
    });
    QCOMPARE(kind.open(key), 2);
    // The failed save did not recreate the row.
    QCOMPARE(stored(kind, key), QString());
}

void TestLostUpdate::goneReminderChoicesChangeNothing_data()
{
    QTest::addColumn<std::function<void(const QString&)>>("choice");
    QTest::newRow("delete") << std::function<void(const QString&)>([](const QString& id) { Alam->Delete(id); });
    QTest::newRow("seen") << std::function<void(const QString&)>([](const QString& id) { Alam->MarkSeen(id); });
    QTest::newRow("snooze") << std::function<void(const QString&)>([](const QString& id) { Alam->Snooze(id, 2); });
}

// The pop-up's choices on a reminder deleted meanwhile: no row comes back,
// and the operator is told.
void TestLostUpdate::goneReminderChoicesChangeNothing()
{
    QFETCH(std::function<void(const QString&)>, choice);
    const QString id = InsertAlam({RepeatOnce, QDate(2026, 12, 1), 9, 30, 0, QStringLiteral("送货")});
    // Deleted before the choice runs, as if by another workstation.
    DbExecute(QStringLiteral("delete from Alam where ID=%1").arg(id));
    try {
        choice(id);
        QFAIL("a choice on a deleted reminder went through");
    } catch (const Exception& failure) {
        QCOMPARE(failure.Message, AlamGone);
    }
    // Checks that none of delete, seen or snooze re-inserted a row.
    QCOMPARE(CustomerFixture::rows(QStringLiteral("select count(*) from Alam")),
             QList<QStringList>{QStringList{QStringLiteral("0")}});
}

KESP_DB_TEST(TestLostUpdate)
#include "testlostupdate.moc"
