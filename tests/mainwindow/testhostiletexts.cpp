/*
 * Runs a corpus of hostile texts from HostileTexts through each place an operator types text:
 * customer fields, both search paths, the Excel export, categories, value lists, reminders, field
 * titles and operator accounts. Customers are typed into the real editor dialog through
 * DriveNextModal and read back straight from the Customer table. The stored texts then decide the
 * expected results: SearchFinds picks the keys a search must return, and the exported sheet is
 * compared cell by cell with what the Python xlrd reader sees. The fixture from CustomerTestCase
 * supplies the database. MessageTesting collects each message box, so a test can assert that no
 * message was left unexpected.
 */
#include "customerfixture.h"
#include "guitest.h"
#include "hostiletexts.h"
#include "mainwindowtest.h"
#include "pythonscripts.h"

#include "common/exceptions.h"
#include "common/messages.h"
#include "controls/checktreeview.h"
#include "controls/excelexport.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"
#include "customers/customereditor.h"
#include "customers/fieldtitles.h"
#include "customers/usertype.h"
#include "data/dbaccess.h"
#include "mainwindow/mainwindow.h"
#include "operators/loginoper.h"
#include "operators/oper.h"
#include "reminders/alam.h"
#include "valuelists/valuelist.h"

#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Enough for every plain case, the long texts and a few dozen mixtures.
const int CorpusSize = 80;
// The most characters an exported cell is expected to keep; longer grid texts are cut to it, and
// the export must then show one message naming this number.
const int CellTextLimit = 32767;

// Finds the edit that takes typing for a 1-based field: fields 1 and 2 are plain edits named edt
// plus FieldNumberText, and later fields are combo boxes named cbb plus that text, whose inner
// line edit is returned.
QLineEdit* fieldEdit(QDialog* dialog, int field)
{
    if (field <= 2)
        return dialog->findChild<QLineEdit*>(QStringLiteral("edt") + FieldNumberText(field));
    return dialog->findChild<QComboBox*>(QStringLiteral("cbb") + FieldNumberText(field))->lineEdit();
}

// Reads all customer fields of the row with this sGUID straight from the database, in field order,
// so the list lines up with the typed one it is compared with; value(0) gives an empty list when
// no row matches.
QStringList storedFields(const QString& guid)
{
    QStringList columns;
    for (int field = 1; field <= CustomerFieldCount; ++field)
        columns.append(FieldColumnName(field));
    return CustomerFixture::rows(
               QStringLiteral("select %1 from Customer where sGUID='%2'").arg(columns.join(QLatin1Char(',')), guid))
        .value(0);
}

// The cells of the first sheet as xlrd, an independent reader, reads them.
QVector<QStringList> readXls(const QString& fileName)
{
    // The script gets the file name as argv[1] and dumps the sheet as a JSON array of rows, which
    // JsonRows turns into one string list per row.
    return JsonRows(RunPythonJson("import json, sys, xlrd\n"
                                  "sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                  "json.dump([[sheet.cell_value(r, c) for c in range(sheet.ncols)] "
                                  "for r in range(sheet.nrows)], sys.stdout)\n",
                                  {fileName})
                        .array());
}

// Gives what a cell is expected to hold: text over CellTextLimit keeps its first 32767 UTF-16
// units, or 32766 when the last kept unit is a high surrogate, so a surrogate pair is never split;
// e.g. a 40000-unit text with an emoji starting at index 32766 keeps 32766 units.
QString cutToCell(const QString& text)
{
    if (text.size() <= CellTextLimit)
        return text;
    return text.left(text.at(CellTextLimit - 1).isHighSurrogate() ? CellTextLimit - 1 : CellTextLimit);
}

// Empty text and text of whitespace only both count as blank, since trimmed() leaves nothing of
// either.
bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// Hostile texts through every text an operator types, on both engines: each
// comes back unchanged, an editor confirmed without a change changes no
// byte, a search finds exactly the rows holding the text, and the export
// reads back in an independent reader.
class TestHostileTexts : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void customerFieldsSearchAndExport();
    void searchBoxOfTheMainWindow();
    void categoriesValueListsAndReminders();
    void fieldTitles();
    void accounts();

private:
    // The corpus built from CorpusSize; each test walks it in order, some in chunks of
    // CustomerFieldCount texts.
    const QStringList m_texts = HostileTexts(CorpusSize);
};

void TestHostileTexts::customerFieldsSearchAndExport()
{
    QMap<int, QString> titles;
    for (int field = 1; field <= CustomerFieldCount; ++field)
        titles.insert(field, QStringLiteral("字段%1").arg(field));
    fixture->setTitles(titles);
    fixture->addCategory(QStringLiteral("零售"));

    QMap<QString, QStringList> customers; // key -> the fourteen texts stored
    // Each chunk of CustomerFieldCount texts becomes one customer, and the last chunk is padded
    // with empty strings so every field is typed; with 80 texts and fourteen fields that is six
    // customers, the last holding ten texts and four empty fields.
    for (int first = 0; first < m_texts.size(); first += CustomerFieldCount) {
        QStringList typed = m_texts.mid(first, CustomerFieldCount);
        while (typed.size() < CustomerFieldCount)
            typed.append(QString());
        // Field 1 or 2 must hold more than blanks, or the editor refuses.
        const bool refused = isBlank(typed[0]) && isBlank(typed[1]);
        // The handler is queued for the editor that ShowAddCustomer opens below, so it must be set
        // before that call.
        DriveNextModal([&](QDialog* dialog) {
            for (int field = 1; field <= CustomerFieldCount; ++field) {
                // Clearing first keeps any preset text out of the field, so the stored value must
                // equal exactly what was typed.
                fieldEdit(dialog, field)->clear();
                TypeText(fieldEdit(dialog, field), typed[field - 1]);
            }
            // OK on two blank key fields must leave the dialog open with one message; typed[1] is
            // then replaced, so the stored row is expected to hold the replacement.
            if (refused) {
                ClickOK(dialog);
                QVERIFY(dialog->isVisible());
                QCOMPARE(MessageTesting::takeShown().size(), 1);
                typed[1] = QStringLiteral("名");
                fieldEdit(dialog, 2)->setText(typed[1]);
            }
            ClickOK(dialog);
        });
        QString guid;
        // 1 is the accepted dialog, and guid receives the new row's key.
        QCOMPARE(ShowAddCustomer(&guid), 1);
        QCOMPARE(storedFields(guid), typed);
        // Reopens the editor and confirms without an edit; the second comparison proves that this
        // rewrote no field.
        DriveNextModal([](QDialog* dialog) { ClickOK(dialog); });
        QCOMPARE(ShowModCustomer(guid), 1);
        QCOMPARE(storedFields(guid), typed);
        customers.insert(guid, typed);
    }
    // Each refusal message was taken inside its handler, so none may remain here.
    QCOMPARE(MessageTesting::takeShown(), Shown());

    // Every non-empty corpus text is searched in every field; the field index passed is 0-based,
    // and the database search must agree with SearchFinds on the stored texts for each pattern.
    TKespStringGrid grid;
    for (int field = 1; field <= CustomerFieldCount; ++field) {
        for (const QString& pattern : m_texts) {
            if (pattern.isEmpty())
                continue;
            try {
                Customer->FillCustomerList(&grid, QString(), pattern, field - 1);
            } catch (const Exception& failure) {
                // The pattern is cut to 40 characters and the message to 300 to keep the failure
                // report short.
                QFAIL(qPrintable(failure.Message.left(300) + QLatin1Char(' ') + pattern.left(40)));
            }
            // An empty list keeps one blank row.
            QStringList found = GridColumn(grid, 0).filter(QRegularExpression(QStringLiteral(".")));
            QStringList expected;
            for (auto it = customers.cbegin(); it != customers.cend(); ++it) {
                if (SearchFinds(it.value().at(field - 1), pattern))
                    expected.append(it.key());
            }
            // Sorted on both sides, since only which keys are found is compared, not the grid's
            // row order.
            found.sort();
            expected.sort();

            QVERIFY2(found == expected,
                     qPrintable(QStringLiteral("field %1, search %2: %3 found, %4 expected")
                                    .arg(field)
                                    .arg(pattern.left(40))
                                    .arg(found.size())
                                    .arg(expected.size())));
        }
    }

    // An empty pattern with field -1 lists every customer; row 0 is the header, hence one row more
    // than customers.
    Customer->FillCustomerList(&grid, QString(), QString(), -1);
    QCOMPARE(grid.RowCount(), customers.size() + 1);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("客户.xls"));
    // The export asks for its file name through the message layer, and this answers that prompt
    // with the temporary path.
    MessageTesting::setNextFileName(fileName);
    ExportToExcel(&grid);
    QVector<QStringList> expected;
    // Every grid row, header included, without column 0, which holds the keys; each cell is cut to
    // the cell limit.
    for (int row = 0; row < grid.RowCount(); ++row) {
        QStringList cells;
        for (const QString& text : grid.RowTexts(row).mid(1))
            cells.append(cutToCell(text));
        expected.append(cells);
    }
    QCOMPARE(readXls(fileName), expected);
    const Shown shown = MessageTesting::takeShown();
    // Exactly one message, the notice naming the 32767-character limit, which the long corpus
    // texts must trigger.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().text.contains(QStringLiteral("只导出了前 32767 个字符")));
}

// Typed into the customer page's search box, as the operator searches.
void TestHostileTexts::searchBoxOfTheMainWindow()
{
    // Only field 1 is titled, and each corpus text becomes field 1 of its own customer, keyed by
    // the key addCustomer returns.
    fixture->setTitles({{1, QStringLiteral("号码")}});
    const int category = fixture->addCategory(QStringLiteral("零售"));
    QMap<QString, QString> customers; // key -> field 1
    for (const QString& text : m_texts)
        customers.insert(fixture->addCustomer(category, {{1, text}}), text);
    std::unique_ptr<TFormMain> window;
    OpenMainWindow(window);
    auto* search = Child<QLineEdit>(window.get(), "edtQuery");
    // The field chosen, so that the database searches (after "全部字段").
    Child<QComboBox>(window.get(), "cbbQuery")->setCurrentIndex(1);
    // Each non-empty text goes in by typing and the query button, the path an operator takes, and
    // the result is compared as sorted key sets as above.
    for (const QString& text : m_texts) {
        if (text.isEmpty())
            continue;
        search->clear();
        TypeText(search, text);
        QTest::mouseClick(Child<QPushButton>(window.get(), "btnQuery"), Qt::LeftButton);
        QStringList found = GridColumn(*Child<TKespStringGrid>(window.get(), "StringGrid1"), 0)
                                .filter(QRegularExpression(QStringLiteral(".")));
        QStringList expected;
        for (auto it = customers.cbegin(); it != customers.cend(); ++it) {
            if (SearchFinds(it.value(), text))
                expected.append(it.key());
        }
        found.sort();
        expected.sort();
        QVERIFY2(found == expected, qPrintable(text.left(40)));
    }
    QCOMPARE(MessageTesting::takeShown(), Shown());
}

// For each text: a category named by it, reloaded through UserType; a reminder whose title and
// remark carry it, reloaded through Alam; and for single-line texts an entry in one value list,
// saved and loaded once at the end.
void TestHostileTexts::categoriesValueListsAndReminders()
{
    QStringList values;
    for (const QString& text : m_texts) {
        // A category needs a name that is not taken, not only blanks.
        if (!isBlank(text)) {
            const int id = fixture->addCategory(text);
            UserType->LoadType(QString::number(id));
            QCOMPARE(UserType->TypeName, text);
        }
        // A value list holds one value a line.
        if (!isBlank(text) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
            values.append(text);

        // The schedule stays fixed so only the texts vary; sGUID is cleared before each Add.
        Alam->ReDay = 2;
        Alam->iHour = 9;
        Alam->iMinute = 30;
        Alam->AlamDate = QDateTime(QDate(2030, 1, 1), QTime(9, 30));
        Alam->ReTitle = text;
        Alam->ReMark = text + QStringLiteral("\n内容");
        Alam->sGUID.clear();
        Alam->Add();
        // The newest reminder is taken as the highest ID, which holds while this test is the only
        // writer.
        const QString id = CustomerFixture::rows(QStringLiteral("select max(ID) from Alam")).value(0).value(0);
        // Emptied first, so the comparison proves that Load filled them.
        Alam->ReTitle.clear();
        Alam->ReMark.clear();
        Alam->Load(id);
        QCOMPARE(Alam->ReTitle, text);
        QCOMPARE(Alam->ReMark, text + QStringLiteral("\n内容"));
    }
    SaveValueList(QStringLiteral("Kesp200003"), values);
    QStringList loaded;
    LoadValueList(QStringLiteral("Kesp200003"), loaded);
    // Values and their order must come back unchanged, which the one-value-a-line filter above
    // makes possible.
    QCOMPARE(loaded, values);
}

// Titles come from the corpus in chunks; value() gives an empty title past its end, and empty
// titles are expected to leave no header cell, so the expected list skips them while keeping field
// order.
void TestHostileTexts::fieldTitles()
{
    for (int first = 0; first < m_texts.size(); first += CustomerFieldCount) {
        QMap<int, QString> titles;
        for (int field = 1; field <= CustomerFieldCount; ++field)
            titles.insert(field, m_texts.value(first + field - 1));
        fixture->setTitles(titles);
        QStringList used;
        for (const QString& title : titles) {
            if (!title.isEmpty())
                used.append(title);
        }
        TKespStringGrid grid;
        Customer->FillCustomerList(&grid, QString(), QString(), -1);
        // The titles start at header column 2; only as many cells as titles used are compared.
        QCOMPARE(grid.RowTexts(0).mid(2, used.size()), used);
    }
}

// Each text, cut to 40 characters, becomes an operator name unless blank, AdminName or taken; the
// next two texts, wrapping past the end, serve as its password and remark.
void TestHostileTexts::accounts()
{
    TKespCheckTreeView rights;
    for (int i = 0; i < m_texts.size(); ++i) {
        // The account windows take at most 40 characters and refuse a blank name.
        const QString name = m_texts[i].left(40);
        // Skipping taken names is needed because the cut to 40 characters can make two corpus
        // texts equal.
        if (isBlank(name) || name == AdminName || TOper(&rights).NameExists(name))
            continue;
        TOper oper(&rights);
        oper.OperName = name;
        oper.OperPass = m_texts[(i + 1) % m_texts.size()];
        oper.Remark = m_texts[(i + 2) % m_texts.size()];
        oper.Insert();
        // Name and remark must load back as stored; the password is checked only by logging in
        // with it.
        TOper loaded(&rights);
        loaded.Load(name);
        QCOMPARE(loaded.OperName, name);
        QCOMPARE(loaded.Remark, oper.Remark);
        // The password went in as a hash and opens the account.
        TLoginOper login;
        QVERIFY(login.Login(name, oper.OperPass));
    }
}

KESP_DB_TEST(TestHostileTexts)
#include "testhostiletexts.moc"
