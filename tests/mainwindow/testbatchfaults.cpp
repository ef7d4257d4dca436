/*
 * Checks that every database batch the program runs rolls back completely when any one of its
 * statements fails. Each data row holds a BatchCommand. GUI commands first register a
 * DriveNextModal callback and then open their editor. Domain commands go through reported, so
 * their exceptions reach ExceptionHandler. everyStatementOfEveryBatch injects a fault at statement
 * 1, then 2, and so on, runs the command each time, and checks its effects; it stops once the
 * fault no longer fires. init builds a fresh fixture with the same seed rows for every row, and
 * cleanup drops it.
 */
#include "alamrows.h"
#include "customerfixture.h"
#include "guitest.h"
#include "workers.h"

#include "common/exceptionhandler.h"
#include "common/messages.h"
#include "controls/checktreeview.h"
#include "customers/customer.h"
#include "customers/customereditor.h"
#include "customers/fieldtitles.h"
#include "customers/fieldtitleswindow.h"
#include "customers/usertype.h"
#include "data/datamaintenancewindow.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"
#include "operators/operwindow.h"
#include "reminders/alam.h"
#include "reminders/alameditor.h"
#include "valuelists/valuelistwindow.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <functional>

// Forward declaration, so BatchCommand can take a pointer to the test class before that class is
// defined.
class TestBatchFaults;
using BatchCommand = std::function<void(TestBatchFaults*)>;
// Registers the std::function type so QTest::addColumn and QFETCH can carry it in a data column.
Q_DECLARE_METATYPE(BatchCommand)

namespace {

// The error boxes among the boxes shown since the last look.
Shown ErrorsShown()
{
    // Only boxes captioned "错误" are kept; confirmations and notices shown by the same command are
    // dropped.
    Shown errors;
    // takeShown empties the record, so each call sees only boxes shown after the previous call.
    for (const MessageTesting::ShownMessage& shown : MessageTesting::takeShown()) {
        if (shown.caption == QStringLiteral("错误"))
            errors.append(shown);
    }
    return errors;
}

// A command that only calls the domain: its failure reaches the operator
// through the application's handler, as from a menu command.
std::function<void()> reported(std::function<void()> command)
{
    // The command is captured by value, so the returned closure stays usable after the argument is
    // gone; only std::exception is caught, anything else propagates.
    return [command] {
        try {
            command();
        } catch (const std::exception& failure) {
            ExceptionHandler->ReportException(failure);
        }
    };
}

// Types into the named one-line input of a window.
void typeInto(QWidget* window, const char* name, const QString& text)
{
    ReplaceText(Child<QLineEdit>(window, name), text);
}

// Presses OK on an editor whose batch may fail: a failed save leaves the
// window open with what was typed in the named input.
void confirm(QDialog* dialog, const char* input, const QString& typed)
{
    ClickOK(dialog);
    // When the fault did not fire, the batch ran to its end, the editor is expected to close, and
    // there is nothing to check here.
    if (!DbAccess->InjectedFaultFired())
        return;
    // A visible dialog proves the failed save did not close the editor.
    QVERIFY(dialog->isVisible());
    QCOMPARE(Child<QLineEdit>(dialog, input)->text(), typed);
}

// Saves a daily reminder from the reminder editor, as confirm does.
void saveReminder(QDialog* dialog, int hour, int minute, const QString& title)
{
    FillAlamEditor(dialog, QStringLiteral("每天"), hour, minute, title);
    ClickOK(dialog);
    // Same rule as confirm: a completed batch closes the editor, and only a fired fault needs the
    // checks below.
    if (!DbAccess->InjectedFaultFired())
        return;
    QVERIFY(dialog->isVisible());
    // The title is entered through a combo box, so its current text is what must survive the
    // failure.
    QCOMPARE(Child<QComboBox>(dialog, "cbbTitle")->currentText(), title);
}

void checkEveryRight(QDialog* dialog)
{
    // Every node is checked, so the account's save writes every right the tree offers.
    auto* rights = Child<TKespCheckTreeView>(dialog, "tv1");
    for (QTreeWidgetItem* node : rights->AllNodes())
        rights->SetNodeChecked(node, true);
}

} // namespace

// Every batch the program runs, failed at each of its statements in turn on
// both engines: the database keeps exactly the rows it held, the operator is
// told "数据库操作失败！", and an editor stays open with what was typed.
class TestBatchFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyStatementOfEveryBatch_data();
    void everyStatementOfEveryBatch();

private:
    // Created in init and reset in cleanup, so each data row and each fault attempt start from the
    // rows the seed writes.
    std::unique_ptr<CustomerFixture> fixture;
    QString m_customer;
    QString m_alam;
    // Id of the 零售 category, which the rename row passes to RenameType.
    int m_category = 0;
};

void TestBatchFaults::init()
{
    fixture = std::make_unique<CustomerFixture>();
    REQUIRE_DATABASE(fixture->db);
    fixture->setTitles({{1, QStringLiteral("号码")}, {2, QStringLiteral("姓名")}, {3, QStringLiteral("电话")}});
    m_category = fixture->addCategory(QStringLiteral("零售"));
    fixture->addCategory(QStringLiteral("空类别"));
    // The customer is in 零售, so 空类别 stays empty and its deletion is not refused for holding
    // customers.
    m_customer = fixture->addCustomer(m_category, {{1, QStringLiteral("张三")}});
    m_alam = InsertAlam({1, QDate(2030, 1, 2), 9, 30, 0, QStringLiteral("回访"), m_customer});
    // One call with three statements separated by "@#@": the account 王五 with one right, used by
    // the account rows, and the DiyRemark row that the value list row edits.
    DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('王五', '', '')@#@"
                             "insert into authority (OperName, Rules) values ('王五', '新建客户')@#@"
                             "insert into DiyRemark (DiyText, Remark) values ('Kesp200003', '旧值')"));
    // Discards boxes the seeding may have shown, so the first ErrorsShown sees only the command's.
    MessageTesting::takeShown();
}

void TestBatchFaults::cleanup()
{
    // Destroys the fixture before the next init builds a new one.
    fixture.reset();
}

void TestBatchFaults::everyStatementOfEveryBatch_data()
{
    using Command = BatchCommand;
    QTest::addColumn<Command>("command");
    // Each command receives the test so it can read the keys that init stored.
    QTest::newRow("new customer") << Command([](TestBatchFaults*) {
        DriveNextModal([](QDialog* dialog) {
            typeInto(dialog, "edt200001", QStringLiteral("李四"));
            confirm(dialog, "edt200001", QStringLiteral("李四"));
        });
        // The out parameter is required by ShowAddCustomer, but the test does not read it.
        QString guid;
        ShowAddCustomer(&guid);
    });
    QTest::newRow("modify customer") << Command([](TestBatchFaults* test) {
        DriveNextModal([](QDialog* dialog) {
            typeInto(dialog, "edt200001", QStringLiteral("张三丰"));
            confirm(dialog, "edt200001", QStringLiteral("张三丰"));
        });
        ShowModCustomer(test->m_customer);
    });
    QTest::newRow("delete customer") << Command(
        [](TestBatchFaults* test) { reported([test] { Customer->DeleteCustomer(test->m_customer); })(); });
    QTest::newRow("new category") << Command([](TestBatchFaults*) {
        reported([] {
            // The name is set on UserType before the call, because AddType takes it from that
            // object and not from an argument.
            UserType->TypeName = QStringLiteral("批发");
            UserType->AddType();
        })();
    });
    QTest::newRow("rename category") << Command([](TestBatchFaults* test) {
        reported([test] {
            UserType->TypeName = QStringLiteral("零售二");
            UserType->RenameType(QString::number(test->m_category));
        })();
    });
    QTest::newRow("delete category") << Command([](TestBatchFaults*) {
        // The id is looked up by name at run time, because init does not keep the id of 空类别.
        reported([] { UserType->DeleteType(QString::number(UserType->GetTypeID(QStringLiteral("空类别")))); })();
    });
    QTest::newRow("field titles") << Command([](TestBatchFaults*) {
        DriveNextModal([](QDialog* dialog) {
            typeInto(dialog, "edt200004", QStringLiteral("地址"));
            confirm(dialog, "edt200004", QStringLiteral("地址"));
        });
        EditFieldTitles();
    });
    QTest::newRow("value list") << Command([](TestBatchFaults*) {
        const QString typed = QStringLiteral("甲\n乙\n丙");
        DriveNextModal([typed](QDialog* dialog) {
            // The dialog has one plain text editor, found by type because it is not looked up by
            // name.
            auto* lines = dialog->findChild<QPlainTextEdit*>();
            lines->setPlainText(typed);
            ClickOK(dialog);
            if (DbAccess->InjectedFaultFired()) {
                QVERIFY(dialog->isVisible());
                QCOMPARE(lines->toPlainText(), typed);
            }
        });
        // The key matches the DiyRemark row inserted in init.
        EditValueList(QStringLiteral("Kesp200003"));
    });
    QTest::newRow("new account with every right") << Command([](TestBatchFaults*) {
        DriveNextModal([](QDialog* dialog) {
            typeInto(dialog, "edtName", QStringLiteral("赵六"));
            checkEveryRight(dialog);
            confirm(dialog, "edtName", QStringLiteral("赵六"));
        });
        ShowAddOper();
    });
    QTest::newRow("modify account with every right") << Command([](TestBatchFaults*) {
        DriveNextModal([](QDialog* dialog) {
            typeInto(dialog, "edtRemark", QStringLiteral("店长"));
            checkEveryRight(dialog);
            confirm(dialog, "edtRemark", QStringLiteral("店长"));
        });
        ShowModOper(QStringLiteral("王五"));
    });
    QTest::newRow("delete account") << Command(
        [](TestBatchFaults*) { reported([] { LoginOper->DeleteOper(QStringLiteral("王五")); })(); });
    QTest::newRow("clear the data") << Command([](TestBatchFaults*) {
        // The window lives on the stack and is destroyed when the lambda returns, even after a
        // failure.
        TFormDataMgr window;
        window.show();
        auto* pages = Child<QTabWidget>(&window, "pgc1");
        pages->setCurrentWidget(Child<QWidget>(&window, "ts3"));
        // The answer is preset before the click, so the question the click raises is answered yes
        // and the clearing goes ahead.
        MessageTesting::setNextAnswer(true);
        QTest::mouseClick(Child<QPushButton>(&window, "Button1"), Qt::LeftButton);
        // This window has no typed input to compare, so only its staying open is checked.
        if (DbAccess->InjectedFaultFired())
            QVERIFY(window.isVisible());
    });
    QTest::newRow("new reminder") << Command([](TestBatchFaults*) {
        DriveNextModal([](QDialog* dialog) { saveReminder(dialog, 10, 15, QStringLiteral("送货")); });
        ShowAddAlam(QString(), 1);
    });
    QTest::newRow("modify reminder") << Command([](TestBatchFaults* test) {
        DriveNextModal([](QDialog* dialog) { saveReminder(dialog, 11, 45, QStringLiteral("回访二")); });
        ShowModAlam(test->m_alam, 1);
    });
    QTest::newRow("delete reminder") << Command(
        [](TestBatchFaults* test) { reported([test] { Alam->Delete(test->m_alam); })(); });
    QTest::newRow("reminder seen") << Command(
        [](TestBatchFaults* test) { reported([test] { Alam->MarkSeen(test->m_alam); })(); });
    QTest::newRow("reminder snoozed") << Command(
        [](TestBatchFaults* test) { reported([test] { Alam->Snooze(test->m_alam, 2); })(); });
}

void TestBatchFaults::everyStatementOfEveryBatch()
{
    // Example: for a three-statement batch, faults at 1, 2 and 3 fire and are checked; the fault
    // at 4 does not fire, the batch succeeds, and the loop ends with statement at 4.
    QFETCH(BatchCommand, command);
    // Statement 1, 2, … fails until the batch has fewer statements and goes through.
    int statement = 1;
    for (;; ++statement) {
        // Taken fresh on each pass, since only the passing run may change the rows.
        const QStringList before = DatabaseRows();
        DbAccess->InjectStatementFault(statement);
        command(this);
        // A QVERIFY inside a callback returns only from that callback, so a failure is detected
        // here and stops the loop before it repeats forever.
        if (QTest::currentTestFailed() || !DbAccess->InjectedFaultFired())
            break;
        const Shown errors = ErrorsShown();
        // Exactly one error box: a failure must be reported once, not once per layer.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.startsWith(QStringLiteral("数据库操作失败！")), qPrintable(errors[0].text));
        QCOMPARE(DatabaseRows(), before);
    }
    // If the fault at statement 1 does not fire, the command never reached the database, and the
    // row tests nothing.
    QVERIFY2(statement > 1, "the command ran no batch");
    // Once no statement fails, the command does what it is for.
    QCOMPARE(ErrorsShown(), Shown());
}

KESP_DB_TEST(TestBatchFaults)
#include "testbatchfaults.moc"
