/*
 * Tests customer import from spreadsheet files on the database of CustomerTestCase's fixture. It
 * covers an export and reimport round trip, the three duplicate rules, rejected rows with a saved
 * report, a fault that undoes the whole import, progress callbacks, and the files ReadSheetPreview
 * refuses. Each test calls setImportTitles, writes a file into m_dir and fills TImportOptions,
 * whose targets give each column a field number, CategoryTarget or NotImported. It then checks the
 * TImportReport counts and the stored rows. MessageTesting answers the export's file prompt and
 * collects any shown messages.
 */
#include "customerfixture.h"
#include "sheetfixtures.h"

#include "common/exceptions.h"
#include "common/messages.h"
#include "controls/excelexport.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"
#include "customers/usertype.h"
#include "data/dbaccess.h"
#include "import/customerimport.h"
#include "operators/loginoper.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString MemberTitle = QStringLiteral("会员号码");
const QString NameTitle = QStringLiteral("会员姓名");
const QString PhoneTitle = QStringLiteral("电话");
const QString NoteTitle = QStringLiteral("备注");

// The customer list as the operator sees it, without the keys.
QVector<QStringList> listedCustomers()
{
    TKespStringGrid grid;
    // Called with the same arguments as the export in exportedListComesBackWhole, so before and
    // after describe the same list.
    Customer->FillCustomerList(&grid, QString(), QString(), -1);
    QVector<QStringList> rows;
    for (int row = 0; row < grid.RowCount(); ++row)
        rows.append(grid.RowTexts(row).mid(1));
    return rows;
}

// Sorted because under ImportAnyway one member number holds two customers, and their order in the
// result is not fixed.
QStringList names(const QString& memberNumber)
{
    QStringList result;
    for (const QStringList& row : CustomerFixture::rows(
             QStringLiteral("select Kesp200002 from Customer where Kesp200001='%1'").arg(memberNumber)))
        result.append(row.first());
    result.sort();
    return result;
}

// Callers pass fixed table names; a count of zero shows that a refused import stored nothing.
int count(const QString& table)
{
    return DbQueryInteger(QStringLiteral("select count(*) from %1").arg(table));
}

} // namespace

class TestCustomerImport : public CustomerTestCase
{
    Q_OBJECT

private slots:

    // Export the grid, empty the database, import the file: every text comes back.
    void exportedListComesBackWhole_data()
    {
        QTest::addColumn<QString>("extension");
        // Both workbook formats go through the same export and reimport.
        QTest::newRow("xlsx") << ".xlsx";
        QTest::newRow("xls") << ".xls";
    }

    void exportedListComesBackWhole()
    {
        setImportTitles();
        QFETCH(QString, extension);
        const int vip = fixture->addCategory(QStringLiteral("贵宾"));
        // An apostrophe in a category name must survive quoting when the category is written and
        // when it is read back.
        const int plain = fixture->addCategory(QStringLiteral("普通 O'Neil"));
        // The note spans two lines, so a cell with an embedded newline must come back whole.
        fixture->addCustomer(vip, {{1, "007"}, {2, "张三"}, {3, "13800138000"}, {5, "第一行\n第二行"}});
        // A 20-digit member number must stay text, and the note holds @#@, the marker that joins
        // two statements in the DbExecute call below.
        fixture->addCustomer(plain, {{1, "12345678901234567890"}, {2, "O'Brien \"VIP\""}, {5, "甲@#@乙"}});
        // Characters outside the Basic Multilingual Plane, a date-like text and a text that starts
        // with "=" must all be read back as plain text.
        fixture->addCustomer(vip, {{2, "😀🎉"}, {3, "2024-01-31"}, {5, "=1+1"}});
        // What PostgreSQL's COPY would take for its separators, escapes and NULL.
        fixture->addCustomer(plain, {{2, "C:\\客户\\N"}, {3, "a\tb"}, {5, "\\N"}});
        const QVector<QStringList> before = listedCustomers();

        TKespStringGrid grid;
        Customer->FillCustomerList(&grid, QString(), QString(), -1);
        const QString fileName = m_dir.filePath(QStringLiteral("客户") + extension);
        MessageTesting::setNextFileName(fileName);
        ExportToExcel(&grid);
        MessageTesting::takeShown();
        // Both tables are emptied, so every category and customer must be rebuilt from the file
        // alone.
        DbExecute(QStringLiteral("delete from Customer@#@delete from UserType"));

        const TSheetPreview preview = ReadSheetPreview(fileName);
        TImportOptions options;
        options.targets = PresetTargets(preview.header);
        // Six columns: the category, fields 1, 2, 3 and 5 recognised by the titles from
        // setImportTitles, and a last column that is left out.
        QCOMPARE(options.targets, (QVector<int>{CategoryTarget, 1, 2, 3, 5, NotImported}));
        const TImportReport report = ImportCustomers(fileName, options);

        // Four customers were added before the export, and all four come back with none rejected.
        QCOMPARE(report.imported, 4);
        QVERIFY(report.rejected.isEmpty());
        QCOMPARE(listedCustomers(), before);
    }

    void appliesTheDuplicateRule_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QList<int>>("counts"); // imported, updated, skipped
        QTest::addColumn<QStringList>("names007");
        QTest::addColumn<QStringList>("names008");
        QTest::addColumn<QStringList>("names009");
        // clang-format off
        QTest::newRow("skip") << int(DuplicateRule::Skip) << QList<int>{2, 0, 2}
                              << QStringList{"甲"} << QStringList{"丙"} << QStringList{"他人", "戊"};
        // Trace for the file rows 007 乙, 008 丙, " 008 " 丁 and 009 戊. 007 already belongs to 张会计,
        // and " 008 " matches 008 once trimmed. 009 is another account's and so never a duplicate.
        // Skip imports 008 and 009 and skips 2. Update imports the same two and updates 007 and
        // 008. ImportAnyway imports all 4.
        QTest::newRow("update") << int(DuplicateRule::Update) << QList<int>{2, 2, 0}
                                << QStringList{"乙"} << QStringList{"丁"} << QStringList{"他人", "戊"};
        QTest::newRow("import anyway") << int(DuplicateRule::ImportAnyway) << QList<int>{4, 0, 0}
                                       << QStringList{"乙", "甲"} << QStringList{"丙", "丁"}
                                       << QStringList{"他人", "戊"};
        // clang-format on
    }

    // 007 is the operator's own customer, 009 another account's, which this operator may not see.
    void appliesTheDuplicateRule()
    {
        setImportTitles();
        QFETCH(int, rule);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, names007);
        QFETCH(QStringList, names008);
        QFETCH(QStringList, names009);
        const int category = fixture->addCategory(QStringLiteral("老客户"));
        // Added before the operator changes, so 009 belongs to the fixture's starting account.
        fixture->addCustomer(category, {{1, "009"}, {2, "他人"}});
        LoginOper->OperName = QStringLiteral("张会计");
        // The importing account has only the right to create customers.
        LoginOper->Rights = QStringList{QStringLiteral("新建客户")};
        // The phone value lets the check below tell whether an update kept an unmapped field.
        fixture->addCustomer(category, {{1, "007"}, {2, "甲"}, {3, "电话不变"}});
        const QString fileName = m_dir.filePath(QStringLiteral("重复.csv"));
        QVERIFY(WriteCsv(fileName,
                         {{MemberTitle, NameTitle}, {"007", "乙"}, {"008", "丙"}, {" 008 ", "丁"}, {"009", "戊"}},
                         QStringLiteral("utf-8"), QStringLiteral(",")));

        TImportOptions options;
        // Only member number and name are mapped, with no category column, so every new customer
        // takes defaultCategory.
        options.targets = {1, 2};
        options.defaultCategory = QStringLiteral("新客户");
        options.duplicates = DuplicateRule(rule);
        const TImportReport report = ImportCustomers(fileName, options);

        QCOMPARE((QList<int>{report.imported, report.updated, report.skipped}), counts);
        QVERIFY(report.rejected.isEmpty());
        QCOMPARE(names("007"), names007);
        // Names stored under both spellings are joined, so the check holds whether or not the
        // padded number was stored trimmed.
        QCOMPARE(names("008") + names(" 008 "), names008);
        QCOMPARE(names("009"), names009);
        // An update changes only the mapped fields.
        QCOMPARE(CustomerFixture::rows(QStringLiteral("select distinct Kesp200003 from Customer where Kesp200001='007' "
                                                      "and OperName='张会计' and Kesp200002='%1'")
                                           .arg(names007.first())),
                 (QList<QStringList>{{rule == int(DuplicateRule::ImportAnyway) ? "" : "电话不变"}}));
        // Every customer but 009 belongs to the account that ran the import.
        QCOMPARE(
            CustomerFixture::rows(QStringLiteral("select distinct OperName from Customer where Kesp200001<>'009'")),
            (QList<QStringList>{{"张会计"}}));
    }

    // Rows that fail the editor's checks are reported and saved; the others and new categories go in.
    void rejectsRowsWithTheReasonAndSavesThem()
    {
        setImportTitles();
        fixture->addCategory(QStringLiteral("老客户"));
        const QString fileName = m_dir.filePath(QStringLiteral("部分.xlsx"));
        // Row 3 has neither number nor name, row 5 has one cell more than the header, and row 6
        // has no category. Only 001 and 002 are valid, and 002 names a category not yet in the
        // database.
        const QVector<QStringList> file{
            {"所属类别", MemberTitle, NameTitle},
            {"老客户", "001", "张三"},
            {"老客户", "", ""},
            {"新类别", "002", "李四"},
            {"老客户", "003", "王五", "多出来的"},
            {"", "004", "赵六"},
        };
        QVERIFY(WriteXlsxTexts(fileName, file));

        TImportOptions options;
        options.targets = PresetTargets(file.first());
        const TImportReport report = ImportCustomers(fileName, options);

        QCOMPARE(report.imported, 2);
        QCOMPARE(report.rejected.size(), 3);
        // 新类别 was created by the import of row 002, after the existing 老客户.
        QCOMPARE(CustomerFixture::rows(QStringLiteral("select TypeName from UserType order by ID")),
                 (QList<QStringList>{{"老客户"}, {"新类别"}}));
        const QString saved = m_dir.filePath(QStringLiteral("未导入.xlsx"));
        SaveRejectedRows(saved, report);
        // The saved sheet keeps the header with a blank heading for the extra cell, then a reason
        // column. Shorter rows are padded with blanks to the same width.
        const QVector<QStringList> expected{
            {"所属类别", MemberTitle, NameTitle, "", "错误原因"},
            {"老客户", "", "", "", "客户信息 会员号码或会员姓名 必须填一个!"},
            {"老客户", "003", "王五", "多出来的", "该行的数据多于标题行的列数"},
            {"", "004", "赵六", "", "会员类别不能为空!"},
        };
        QCOMPARE(ReadXlsxTexts(saved), expected);
    }

    // A fault found halfway leaves the database as it was, new categories included.
    void badFileMidwayChangesNothing()
    {
        setImportTitles();
        const QString fileName = m_dir.filePath(QStringLiteral("长.csv"));
        QVERIFY(WriteCsv(
            fileName, {{"所属类别", MemberTitle}, {"新类别", "001"}, {"新类别", QString(MaxImportCellLength + 1, 'x')}},
            QStringLiteral("utf-8"), QStringLiteral(",")));
        TImportOptions options;
        options.targets = {CategoryTarget, 1};
        try {
            ImportCustomers(fileName, options);
            QFAIL("the file was imported");
        } catch (const Exception& error) {
            QCOMPARE(error.Message, QStringLiteral("第3行第2列的内容超过了32767个字符，不是客户资料，无法导入!"));
        }
        // Row 2 is valid and names a new category, so both counts staying at zero shows that
        // nothing from before the fault was kept.
        QCOMPARE(count(QStringLiteral("Customer")), 0);
        QCOMPARE(count(QStringLiteral("UserType")), 0);
    }

    // The waiting panel's figure: every thousand rows done.
    void reportsProgress()
    {
        setImportTitles();
        QVector<QStringList> rows{{MemberTitle, NameTitle}};
        for (int i = 1; i <= 2500; ++i)
            rows.append({QString::number(i), QStringLiteral("客户%1").arg(i)});
        const QString fileName = m_dir.filePath(QStringLiteral("多.csv"));
        QVERIFY(WriteCsv(fileName, rows, QStringLiteral("utf-8"), QStringLiteral(",")));
        TImportOptions options;
        options.targets = {1, 2};
        options.defaultCategory = QStringLiteral("新客户");
        QList<int> figures;
        const TImportReport report = ImportCustomers(fileName, options, [&figures](int done) { figures.append(done); });
        // For 2500 rows the callback runs at 1000 and 2000 only, and not for the last 500.
        QCOMPARE(figures, (QList<int>{1000, 2000}));
        QCOMPARE(count(QStringLiteral("Customer")), 2500);
        QCOMPARE(report.imported, 2500);
    }

    void refusesSheetsThatHoldNoCustomerList_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QVector<QStringList>>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty sheet") << QVector<QStringList>{} << "表格中没有数据，无法导入!";
        // A row of blank cells counts as no data, not as a header row.
        QTest::newRow("blank cells only") << QVector<QStringList>{{"", " "}} << "表格中没有数据，无法导入!";
        QTest::newRow("header only") << QVector<QStringList>{{MemberTitle, NameTitle}}
                                     << "表格中只有标题行，没有可以导入的客户!";
        QStringList wide;
        // One column more than MaxImportColumns, which the expected message states as 17 against
        // 16.
        for (int column = 1; column <= MaxImportColumns + 1; ++column)
            wide.append(QStringLiteral("列%1").arg(column));
        QTest::newRow("more columns than fields")
            << QVector<QStringList>{wide, wide} << "表格有17列，多于客户资料的16列，无法导入!";
        // clang-format on
    }

    void refusesSheetsThatHoldNoCustomerList()
    {
        setImportTitles();
        QFETCH(QVector<QStringList>, rows);
        QFETCH(QString, message);
        const QString fileName = m_dir.filePath(QStringLiteral("空.xlsx"));
        QVERIFY(WriteXlsxTexts(fileName, rows));
        try {
            ReadSheetPreview(fileName);
            QFAIL("the file was read");
        } catch (const Exception& error) {
            QCOMPARE(error.Message, message);
        }
    }

private:
    // Every test's fields; field 4 has no title, so field 5 is the fourth column.
    void setImportTitles()
    {
        QVERIFY(m_dir.isValid());
        fixture->setTitles({{1, MemberTitle}, {2, NameTitle}, {3, PhoneTitle}, {5, NoteTitle}});
    }

    // Shared by every test of this object and removed when the object is destroyed.
    QTemporaryDir m_dir;
};

KESP_DB_TEST(TestCustomerImport)
#include "testcustomerimport.moc"
