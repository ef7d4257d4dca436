/*
 * Creates the domain globals around a test database, seeds field titles, categories and customers,
 * makes chosen values fail to store, and reads query rows back as text. CustomerTestCase makes a
 * new fixture before each test function and destroys it after, so globals and a faked clock never
 * carry over between functions. The free functions drive the next modal dialog, type text as an
 * input method delivers it and read grid columns.
 */
#include "customerfixture.h"

#include "guitest.h"

#include "app/startup.h"
#include "common/clock.h"
#include "common/messages.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"
#include "customers/fieldtitles.h"
#include "customers/usertype.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "operators/loginoper.h"
#include "reminders/alam.h"

#include <QCoreApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

CustomerFixture::CustomerFixture()
{
    CreateDomainObjects();
    LoginOper->OperName = AdminName;
    FieldTitles.clear();
    UsedFieldTitles.clear();
}

CustomerFixture::~CustomerFixture()
{
    // The system clock is put back so that a time a test faked does not reach later tests.
    Clock::useSystemClock();
    FreeDomainObjects();
}

void CustomerFixture::setTitles(const QMap<int, QString>& titles)
{
    QStringList batch;
    // Every field from 1 to CustomerFieldCount gets an update; a field missing from titles gets an
    // empty title.
    for (int field = 1; field <= CustomerFieldCount; ++field)
        batch.append(QStringLiteral("update DIY set DIYName='%1' where DIYID='%2'")
                         .arg(SqlEscape(titles.value(field)), FieldNumberText(field)));
    // The statements travel as one batch split on "@#@".
    DbExecute(batch.join(QStringLiteral("@#@")));
    // Reloads the titles so the in-memory lists match the table just updated.
    LoadFieldTitles();
}

int CustomerFixture::addCategory(const QString& name)
{
    UserType->TypeName = name;
    UserType->AddType();
    return UserType->GetTypeID(name);
}

QString CustomerFixture::addCustomer(int typeID, const QMap<int, QString>& fields)
{
    Customer->sGUID = TCustomer::NewGuidString();
    Customer->TypeID = typeID;
    // A field missing from the map is written as an empty text.
    for (int field = 1; field <= CustomerFieldCount; ++field)
        Customer->Kesp(field) = fields.value(field);
    Customer->InsertCustomer();
    return Customer->sGUID;
}

void CustomerFixture::rejectValue(const QString& table, const QString& column, const QString& value)
{
    const QString literal = QLatin1Char('\'') + SqlEscape(value) + QLatin1Char('\'');
    // Postgres gets a check constraint; "is distinct from" still lets NULL through and rejects
    // only the exact value.
    if (db.engine() == TestEngine::Postgres) {
        DbExecute(QStringLiteral("alter table %1 add constraint reject_%2 check (%2 is distinct from %3)")
                      .arg(table, column, literal));
        return;
    }
    // Elsewhere two triggers, one for insert and one for update, abort the statement when the new
    // value equals the literal.
    for (const QString& event : {QStringLiteral("insert"), QStringLiteral("update")}) {
        DbExecute(QStringLiteral("create trigger reject_%1_%2 before %1 on %3 when new.%2 = %4 "
                                 "begin select raise(abort, 'rejected'); end")
                      .arg(event, column, table, literal));
    }
}

QList<QStringList> CustomerFixture::rows(const QString& sql)
{
    DbAccess->OpenQuery(sql);
    QList<QStringList> result;
    // Reads until the end of the result, taking every column as text in column order.
    for (TResultSet& data = DbAccess->QueryData; !data.Eof(); data.Next()) {
        QStringList row;
        for (int column = 0; column < data.FieldCount(); ++column)
            row.append(data.Fields(column).AsString());
        result.append(row);
    }
    return result;
}

void CustomerTestCase::init()
{
    // Drops message boxes recorded by earlier tests so a test sees only its own.
    MessageTesting::takeShown();
    fixture = std::make_unique<CustomerFixture>();
    REQUIRE_DATABASE(fixture->db);
}

void CustomerTestCase::cleanup()
{
    // Destroying the fixture puts the system clock back and frees the domain globals.
    fixture.reset();
}

void AddHostileTextRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("chinese") << QStringLiteral("张三");
    QTest::newRow("quotes") << QStringLiteral("O'Brien's \"VIP\" ''");
    QTest::newRow("batch separator") << QStringLiteral("甲@#@乙@#@");
    QTest::newRow("pattern and arg markers") << QStringLiteral("100% _ %1 %9");
    QTest::newRow("emoji") << QStringLiteral("😀🎉");
    QTest::newRow("blanks") << QStringLiteral("  前后空格  ");
    // 40000 copies of one character, to run past input and column limits.
    QTest::newRow("long") << QString(40000, QChar(0x5BA2));
}

void DriveNextModal(std::function<void(QDialog*)> drive)
{
    OnNextModal([drive](QWidget* modal) {
        // QPointer, because drive may close the dialog and delete it; the check after drive then
        // sees null instead of a dangling pointer.
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(modal);
        // QFAIL returns from this lambda only, so drive is never run on a failed dialog.
        if (!dialog)
            QFAIL("the modal window is no dialog");
        // Focus moves, and with them the checks on leaving a field, need the active window.
        if (!QTest::qWaitForWindowActive(dialog))
            QFAIL("the dialog did not become the active window");
        drive(dialog);
        // A dialog that drive left open ends with result 2, so exec() returns and the test can go
        // on.
        if (dialog && dialog->isVisible())
            dialog->done(2);
    });
}

void TypeText(QWidget* widget, const QString& text)
{
    QInputMethodEvent event;
    // The commit string goes in as one input method event, without key presses, so texts such as
    // emoji arrive in one piece.
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
}

void ReplaceText(QLineEdit* edit, const QString& text)
{
    edit->clear();
    TypeText(edit, text);
}

void ClickOK(QWidget* dialog)
{
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
}

QStringList GridColumn(const TKespStringGrid& grid, int col, int firstRow)
{
    QStringList texts;
    // The default firstRow of 1 skips row 0.
    for (int row = firstRow; row < grid.RowCount(); ++row)
        texts.append(grid.Cells(col, row));
    return texts;
}
