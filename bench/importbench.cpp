/*
 * Times the customer import of an .xlsx workbook. It writes a workbook of a title row and count
 * customer rows, then times reading every row. It then imports the workbook into a fresh SQLite
 * database and, when KESP_BENCH_PG is set and names a dbname, into PostgreSQL. measureImport opens
 * DbAccess, sets the field titles, empties Customer, imports, empties Customer again and closes
 * the connection, so each run starts from the same state.
 */
#include "bench.h"

#include "common/globals.h"
#include "customers/fieldtitles.h"
#include "data/dbaccess.h"
#include "data/schema.h"
#include "data/sqltext.h"
#include "import/customerimport.h"
#include "operators/loginoper.h"
#include "spreadsheet/sheetfile.h"
#include "spreadsheet/xlsxwriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <ctime>

namespace {

const QStringList Titles{"会员号码", "会员姓名", "电话", "手机", "地址", "城市",
                         "来源",     "等级",     "行业", "生日", "邮箱", "备注"};

// A row as customers are typed into a spreadsheet: leading zeros, long digit
// strings, Chinese text, a date, an address with a comma.
QStringList customerRow(int i)
{
    return {
        QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
        QStringLiteral("客户%1").arg(i),
        QStringLiteral("010-%1").arg(60000000 + i),
        QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
        QStringLiteral("北京市朝阳区建国路%1号，%2室").arg(i % 300).arg(i % 40 + 101),
        QStringLiteral("北京"),
        QStringLiteral("朋友介绍"),
        QStringLiteral("金卡"),
        QStringLiteral("零售"),
        QStringLiteral("1980-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
        QStringLiteral("kehu%1@example.com").arg(i),
        i % 5 == 0 ? QStringLiteral("需要定期回访") : QString()};
}

void measureImport(const QString& prefix, const QString& fileName, int count)
{
    QTextStream out(stdout);
    ConnectBenchDatabase();
    QStringList titles;
    // Each of the program's customer fields gets the title of the same column. QStringList::value
    // gives an empty title for any field past the twelfth.
    for (int field = 1; field <= CustomerFieldCount; ++field)
        titles.append(QStringLiteral("update DIY set DIYName=%1 where DIYID='%2'")
                          .arg(SqlQuoted(Titles.value(field - 1)), FieldNumberText(field)));
    // The title updates and the deletion of every customer go in one DbExecute call, so each
    // import starts from an empty table.
    DbExecute(titles.join(QStringLiteral("@#@")) + QStringLiteral("@#@delete from Customer"));
    LoadFieldTitles();

    TImportOptions options;
    options.targets = PresetTargets(Titles);
    options.defaultCategory = QStringLiteral("导入");
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    const TImportReport report = ImportCustomers(fileName, options);
    out << prefix << "import_ms=" << timer.elapsed() << '\n';
    out << prefix << "import_cpu_ms=" << (std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC << '\n';
    // import_failed appears only when the number of imported rows differs from count.
    if (report.imported != count)
        out << prefix << "import_failed=" << report.imported << " imported, " << report.rejected.size()
            << " rejected\n";
    out.flush();
    // The table is emptied again, and DbAccess is deleted and nulled. The next call then connects
    // anew under whatever DbMode is set by then.
    DbExecute(QStringLiteral("delete from Customer"));
    delete DbAccess;
    DbAccess = nullptr;
}

} // namespace

void RunImportBench(int count, const QString& directory)
{
    QTextStream out(stdout);
    SetAppPath(directory);
    LoginOper = new TLoginOper;
    LoginOper->OperName = QStringLiteral("Admin");

    const QString fileName = QDir(directory).filePath(QStringLiteral("customers.xlsx"));
    // count+1 rows are written: row 0 is Titles and row r is customerRow(r), so customers run from
    // 1 to count.
    WriteXlsxFile(
        fileName,
        {QStringLiteral("Sheet1"), count + 1, [](int row) { return row == 0 ? Titles : customerRow(row); }, {}});
    // The size is printed in whole MB, truncated: 1.9 MB prints 1.
    out << "xlsx_mb=" << QFile(fileName).size() / (1024 * 1024) << '\n';

    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    const std::unique_ptr<TSheetReader> reader = OpenSheet(fileName);
    QStringList cells;
    int rows = 0;
    // Rows are only counted, and cells is refilled on each pass.
    while (reader->ReadRow(cells))
        ++rows;
    out << "xlsx_read_ms=" << timer.elapsed() << '\n';
    out << "xlsx_read_cpu_ms=" << (std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC << '\n';
    out << "xlsx_rows=" << rows << '\n';
    out.flush();

    DbMode = TDbMode::LocalFile;
    CreateSqliteDatabase(AppPath + QStringLiteral("data.dat"));
    measureImport(QStringLiteral("sqlite_"), fileName, count);

    const QString server = qEnvironmentVariable("KESP_BENCH_PG");
    // The PostgreSQL run happens only when the variable is set and UseBenchServer finds a dbname
    // in it.
    if (!server.isEmpty() && UseBenchServer(server))
        measureImport(QStringLiteral("pg_"), fileName, count);
    out << "peak_rss_mb=" << PeakRssMb() << '\n';

    delete LoginOper;
    LoginOper = nullptr;
}
