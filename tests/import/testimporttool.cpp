/*
 * Runs the built kesp-import command-line tool as a child process and checks its exit code,
 * standard output and standard error. TestImportToolPrint needs no database: --print turns a sheet
 * into quoted CSV or exits with 1 and the reader's message, and misuse exits with 2 and a usage
 * text. TestImportTool passes the fixture's application directory with --dir, then checks the
 * printed counts, the summary of rejections and the rows stored in Customer and UserType. Both
 * classes start the tool only through runTool.
 */
#include "customerfixture.h"
#include "sheetfixtures.h"

#include "data/dbaccess.h"
#include "spreadsheet/sheetreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString MemberTitle = QStringLiteral("会员号码");
const QString NameTitle = QStringLiteral("会员姓名");
const QString CategoryTitle = QStringLiteral("所属类别");

// exitCode stays -1 when the tool did not end normally. out is kept as raw bytes so a test can
// require it to be empty.
struct TToolRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The built kesp-import, run as a script runs it: no display, the test's own
// PostgreSQL variables, which the application directory's Config.ini relies on.
TToolRun runTool(const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these two variables the tool has no display to use, as when a script runs it.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    tool.setProcessEnvironment(environment);
    // The tool is looked for one directory above the test binary.
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../kesp-import"), arguments);
    TToolRun run;
    // A timeout or crash leaves exitCode at -1 with the reason in err, so any comparison against
    // 0, 1 or 2 fails.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit) {
        run.err = QStringLiteral("kesp-import did not end: ") + tool.errorString();
        return run;
    }
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    // Trimmed so that err compares against a bare message without its trailing newline.
    run.err = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    return run;
}

int count(const QString& table)
{
    return DbQueryInteger(QStringLiteral("select count(*) from %1").arg(table));
}

} // namespace

// kesp-import --print: the rows as the import reads them, as CSV, or the reason a file is refused.
class TestImportToolPrint : public QObject
{
    Q_OBJECT

private slots:
    void printsRowsAsTheImportReadsThem()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("客户.xlsx"));
        // The header ends with a blank heading, one row is all blanks, 008's row is short and
        // 009's row has a cell past the named headings.
        QVERIFY(WriteXlsxTexts(fileName,
                               {{MemberTitle, NameTitle, "备注", ""},
                                {"007", "O'Brien \"VIP\"", "第一行\n第二行"},
                                {"", "", ""},
                                {"008", "甲,乙"},
                                {"009", "😀", "", "多出来的"}}));

        const TToolRun run = runTool({QStringLiteral("--print"), fileName});

        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Every field is quoted, inner quotes are doubled and a newline stays inside its quotes.
        // The blank heading and the empty row are gone, 008's row is padded to three fields and
        // 009 keeps its extra cell.
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("\"会员号码\",\"会员姓名\",\"备注\"\n"
                                "\"007\",\"O'Brien \"\"VIP\"\"\",\"第一行\n第二行\"\n"
                                "\"008\",\"甲,乙\",\"\"\n"
                                "\"009\",\"😀\",\"\",\"多出来的\"\n"));
    }

    void refusedFileGivesTheMessage_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Empty bytes mean no file is written. The %1 in the message is replaced by the full path
        // in the check below.
        QTest::newRow("missing") << "没有.csv" << QByteArray() << "无法打开文件%1!";
        QTest::newRow("damaged workbook") << "客户.xlsx" << QByteArray("PK\x03\x04 cut short") << DamagedWorkbookMessage;
        QTest::newRow("not a spreadsheet") << "客户.pdf" << QByteArray("%PDF-1.4") << NotASpreadsheetMessage;
        // clang-format on
    }

    void refusedFileGivesTheMessage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(name);
        // Only the missing-file case skips writing, so that path never exists.
        if (!bytes.isEmpty()) {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }

        const TToolRun run = runTool({QStringLiteral("--print"), fileName});

        QCOMPARE(run.exitCode, 1);
        // Fills in the path only for messages that carry %1.
        QCOMPARE(run.err, message.contains(QStringLiteral("%1")) ? message.arg(fileName) : message);
        QCOMPARE(run.out, QByteArray());
    }

    void wrongUsageShowsHow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Each case must fail with exit code 2 even though a.csv does not exist, so arguments are
        // refused before any file is opened.
        QTest::newRow("no file") << QStringList{};
        QTest::newRow("two files") << QStringList{"a.csv", "b.csv"};
        QTest::newRow("unknown rule") << QStringList{"--duplicates", "replace", "a.csv"};
        QTest::newRow("print with import options") << QStringList{"--print", "--category", "新客户", "a.csv"};
        QTest::newRow("unknown option") << QStringList{"--quiet", "a.csv"};
    }

    void wrongUsageShowsHow()
    {
        QFETCH(QStringList, arguments);
        const TToolRun run = runTool(arguments);
        // Exit code 2 marks misuse, apart from the 1 of a refused file.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("用法: kesp-import")), qPrintable(run.err));
    }
};

KESP_TEST(TestImportToolPrint)

// kesp-import FILE: the import into the database of the application directory's Config.ini.
class TestImportTool : public CustomerTestCase
{
    Q_OBJECT

private slots:
    // Columns preset by their headings, the category and duplicate rule given, the four counts printed.
    void importsAndPrintsTheCounts()
    {
        fixture->setTitles({{1, MemberTitle}, {2, NameTitle}, {3, "电话"}});
        const int regular = fixture->addCategory(QStringLiteral("老客户"));
        // 001 already exists with a phone, so an update must keep the phone.
        fixture->addCustomer(regular, {{1, "001"}, {2, "张三"}, {3, "010-1"}});
        const QString fileName = m_dir.filePath(QStringLiteral("客户.xlsx"));
        // 001 is a duplicate with a blank category. 002 names 老客户, 003 has no category and takes
        // --category, and the last row has neither number nor name. The fourth column matches no
        // title and is not imported.
        QVERIFY(WriteXlsxTexts(fileName,
                               {{MemberTitle, NameTitle, CategoryTitle, "不认识的列"},
                                {"001", "张三丰", "", "x"},
                                {"002", "李四", "老客户", "x"},
                                {"003", "王五", "", "x"},
                                {"", "", "老客户", "x"}}));

        const TToolRun run =
            runTool({"--dir", fixture->db.appDir(), "--category", "新客户", "--duplicates", "update", fileName});

        QCOMPARE(run.exitCode, 0);
        // Trace: 002 and 003 are new, 001 is updated to 张三丰 with its phone and category kept, and
        // the last row is rejected. All rows belong to Admin because no --operator was given.
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("新导入的客户：2\n更新的客户：1\n重复而跳过的行：0\n有错误未导入的行：1\n"));
        // Standard error sums the rejected rows by reason, each with its row count.
        QCOMPARE(run.err, QStringLiteral("客户信息 会员号码或会员姓名 必须填一个!（1行）"));
        QCOMPARE(CustomerFixture::rows(QStringLiteral("select Kesp200001,Kesp200002,Kesp200003,TypeName,OperName "
                                                      "from Customer a,UserType b where a.TypeID=b.ID "
                                                      "order by Kesp200001")),
                 (QList<QStringList>{{"001", "张三丰", "010-1", "老客户", "Admin"},
                                     {"002", "李四", "", "老客户", "Admin"},
                                     {"003", "王五", "", "新客户", "Admin"}}));
    }

    // The named account's rights hold: without seeing others' customers, theirs are no duplicates.
    void actsWithTheRightsOfTheNamedAccount()
    {
        fixture->setTitles({{1, MemberTitle}, {2, NameTitle}});
        const int regular = fixture->addCategory(QStringLiteral("老客户"));
        fixture->addCustomer(regular, {{1, "001"}, {2, "张三"}});
        // The new account holds only the right to create customers.
        DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('张会计', 'secret', '')@#@"
                                 "insert into authority (OperName, Rules) values ('张会计', '新建客户')"));
        const QString fileName = m_dir.filePath(QStringLiteral("客户.csv"));
        QVERIFY(WriteCsv(fileName, {{MemberTitle, NameTitle, CategoryTitle}, {"001", "张三", "老客户"}},
                         QStringLiteral("utf-8"), QStringLiteral(",")));

        const TToolRun run = runTool({"--dir", fixture->db.appDir(), "--operator", "张会计", fileName});

        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // 张会计 cannot see Admin's 001, so the file's 001 is imported as a new customer and not
        // treated as a duplicate.
        QVERIFY(run.out.startsWith("新导入的客户：1\n"));
        QCOMPARE(CustomerFixture::rows(QStringLiteral("select OperName from Customer order by OperName")),
                 (QList<QStringList>{{"Admin"}, {"张会计"}}));
    }

    void refusalStoresNothing_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QVector<QStringList>>("rows");
        QTest::addColumn<QString>("message");
        const QVector<QStringList> good{{MemberTitle, NameTitle, CategoryTitle}, {"001", "张三", "新类别"}};
        // An account not in Oper.
        QTest::newRow("unknown account") << QStringList{"--operator", "某人"} << good << "登录账号 某人 不存在!";
        // 李出纳, set up in refusalStoresNothing, has only 修改客户 and not 新建客户.
        QTest::newRow("account without the right") << QStringList{"--operator", "李出纳"} << good
            << "登录账号 李出纳 没有“新建客户”的权限，不能导入客户!";
        // 甲 matches no title, so only the category column is mapped.
        QTest::newRow("no column for a field") << QStringList{}
            << QVector<QStringList>{{"甲", CategoryTitle}, {"1", "新类别"}} << "请至少选择一列导入到客户信息!";
        QTest::newRow("one field twice") << QStringList{}
            << QVector<QStringList>{{MemberTitle, MemberTitle}, {"1", "2"}} << "会员号码 只能选给一列!";
        QTest::newRow("header only") << QStringList{} << QVector<QStringList>{{MemberTitle, NameTitle}}
            << "表格中只有标题行，没有可以导入的客户!";
        // Row 2 is valid and names a new category. Row 3's first cell is one character over the
        // limit, so the whole import must be undone.
        QTest::newRow("cell too long halfway") << QStringList{}
            << QVector<QStringList>{{MemberTitle, CategoryTitle}, {"001", "新类别"}, {QString(32768, 'x'), "新类别"}}
            << "第3行第1列的内容超过了32767个字符，不是客户资料，无法导入!";
        // clang-format on
    }

    void refusalStoresNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(QVector<QStringList>, rows);
        QFETCH(QString, message);
        fixture->setTitles({{1, MemberTitle}, {2, NameTitle}});
        DbExecute(QStringLiteral("insert into Oper (OperName, OperPass, Remark) values ('李出纳', '', '')@#@"
                                 "insert into authority (OperName, Rules) values ('李出纳', '修改客户')"));
        const QString fileName = m_dir.filePath(QStringLiteral("客户.csv"));
        QVERIFY(WriteCsv(fileName, rows, QStringLiteral("utf-8"), QStringLiteral(",")));

        const TToolRun run = runTool(QStringList{"--dir", fixture->db.appDir()} + options + QStringList{fileName});

        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, message);
        QCOMPARE(run.out, QByteArray());
        // Neither the valid row nor its new category stays behind after a refusal.
        QCOMPARE(count(QStringLiteral("Customer")), 0);
        QCOMPARE(count(QStringLiteral("UserType")), 0);
    }

    // A folder without a database is refused with the connection's reason.
    void missingDatabaseIsRefused()
    {
        QTemporaryDir empty;
        const QString fileName = m_dir.filePath(QStringLiteral("客户.csv"));
        QVERIFY(WriteCsv(fileName, {{MemberTitle}, {"001"}}, QStringLiteral("utf-8"), QStringLiteral(",")));

        // The empty temporary directory holds no Config.ini.
        const TToolRun run = runTool({"--dir", empty.path(), fileName});

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("数据库连接失败！")), qPrintable(run.err));
    }

private:
    QTemporaryDir m_dir;
};

KESP_DB_TEST(TestImportTool)
#include "testimporttool.moc"
