/*
 * Builds a local SQLite database of generated customers and times the customer list on it.
 * MakeBenchCustomers writes the rows straight through the sqlite3 API in one transaction.
 * RunCustomersBench then sets the globals AppPath, DbMode, LoginOper, Customer and DbAccess, and
 * times a FillCustomerList into a grid, the same SELECT in the sqlite3 shell, a sort, an .xlsx
 * export and an .xls export. It finishes with the quick search of measureQuickSearch. Each figure
 * goes to standard output as a name=value line.
 */
#include "bench.h"

#include "common/globals.h"
#include "common/messages.h"
#include "controls/excelexport.h"
#include "controls/pinyinreadings.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"
#include "customers/fieldtitles.h"
#include "data/dbaccess.h"
#include "data/schema.h"
#include "operators/loginoper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

const int CategoryCount = 50;
const int XlsMaxRows = 65536;

const char* const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵",
                                "吴", "周", "徐", "孙", "马", "朱", "胡", "郭"};
const char* const GivenNames[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强",
                                  "磊", "军", "洋", "勇",   "艳", "杰", "娟", "涛"};
const char* const Cities[] = {"北京市朝阳区", "上海市浦东新区", "广州市天河区",
                              "深圳市南山区", "杭州市西湖区",   "成都市武侯区"};
const char* const Streets[] = {"建国路", "人民路", "中山大道", "解放路", "和平街", "长安街"};
const char* const Sources[] = {"朋友介绍", "网络推广", "老客户", "展会", "电话营销"};
const char* const Levels[] = {"普通", "银卡", "金卡", "钻石"};
const char* const Trades[] = {"餐饮", "零售", "教育", "医疗", "制造", "物流", "金融"};
const char* const Notes[] = {"需要定期回访", "对价格敏感", "偏好周末联系", "", "重要客户，优先处理"};

template <size_t Size>
QString pick(const char* const (&values)[Size], QRandomGenerator& random)
{
    // bounded(Size) yields 0 to Size-1, so every entry of the array can be drawn.
    return QString::fromUtf8(values[random.bounded(int(Size))]);
}

QString digits(QRandomGenerator& random, int count)
{
    QString text;
    // Each character is '0' plus a value from 0 to 9, so digits(random, 9) gives nine decimal
    // digits.
    for (int i = 0; i < count; ++i)
        text += QChar('0' + random.bounded(10));
    return text;
}

void check(int rc, sqlite3* db)
{
    // sqlite3_step ends a finished insert with SQLITE_DONE, so both it and SQLITE_OK count as
    // success. Any other code ends the process with the connection's error message.
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

} // namespace

// Fills the database directly; making the data is not what is measured.
void MakeBenchCustomers(const QString& fileName, int count)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(QFile::encodeName(fileName).constData(), &db), db);
    // One transaction wraps every insert and is committed at the end, so no insert commits on its
    // own.
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
    for (int i = 1; i <= CategoryCount; ++i) {
        // Category names run from 1 to 50, and the TypeID below is drawn from the same range.
        const QByteArray sql = QStringLiteral("insert into UserType (TypeName) values ('客户类别%1')").arg(i).toUtf8();
        check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db);
    }
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into Customer (sGUID, TypeID, Kesp200001, Kesp200002, Kesp200003, Kesp200004, "
                             "Kesp200005, Kesp200006, Kesp200007, Kesp200008, Kesp200009, Kesp200010, Kesp200011, "
                             "Kesp200012, OperName, CreateDate) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &insert, nullptr),
          db);
    // A fixed seed gives the same customers on every run, so figures can be compared across runs.
    QRandomGenerator random(20261210);
    // CreateDate advances 37 seconds per customer: customer 100 gets 2020-01-01 09:01:40.
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        // Sixteen values, in the order of the sixteen placeholders: GUID, TypeID, the twelve
        // Kesp2000xx fields, the operator and the date. The birthday's day stays within 1 to 28,
        // so every generated date exists. VIP numbers are padded to eight digits, so the first is
        // VIP00000001.
        const QStringList values{
            TCustomer::NewGuidString(),
            QString::number(random.bounded(CategoryCount) + 1),
            QStringLiteral("VIP%1").arg(i + 1, 8, 10, QLatin1Char('0')),
            pick(Surnames, random) + pick(GivenNames, random),
            random.bounded(2) ? QStringLiteral("男") : QStringLiteral("女"),
            QStringLiteral("13") + digits(random, 9),
            digits(random, 5 + random.bounded(6)),
            QStringLiteral("0") + digits(random, 2) + QLatin1Char('-') + digits(random, 8),
            pick(Cities, random) + pick(Streets, random) + QString::number(random.bounded(999) + 1)
                + QStringLiteral("号"),
            QStringLiteral("19%1-%2-%3")
                .arg(50 + random.bounded(50))
                .arg(random.bounded(12) + 1, 2, 10, QLatin1Char('0'))
                .arg(random.bounded(28) + 1, 2, 10, QLatin1Char('0')),
            pick(Sources, random),
            pick(Levels, random),
            pick(Trades, random),
            pick(Notes, random),
            QStringLiteral("Admin"),
            start.addSecs(i * 37).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        };
        for (int column = 0; column < values.size(); ++column) {
            const QByteArray utf8 = values[column].toUtf8();
            // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy the text, since
            // utf8 is destroyed at the end of each pass.
            sqlite3_bind_text(insert, column + 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        }
        check(sqlite3_step(insert), db);
        // The reset lets the one prepared statement run again, and the next pass rebinds every
        // parameter.
        sqlite3_reset(insert);
    }
    // The statement is finalized before the commit, and the connection is closed after it.
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

namespace {

// An export that wrote no file or showed no success message prints export_failed.
void reportFailedExport(QTextStream& out, const QString& fileName)
{
    const auto shown = MessageTesting::takeShown();
    // The export counts as failed when the file is absent, when no message was shown, or when the
    // last message's caption is not 提示. In that case the last message's text, or nothing, is
    // printed.
    if (!QFile::exists(fileName) || shown.isEmpty() || shown.last().caption != QStringLiteral("提示"))
        out << "export_failed=" << (shown.isEmpty() ? QString() : shown.last().text) << '\n';
}

// Wall-clock and processor time of one step; the processor time is steadier
// on a machine busy with other work.
class TStopwatch
{
public:
    void start()
    {
        m_wall.start();
        m_cpu = std::clock();
    }
    qint64 ms() const { return m_wall.elapsed(); }
    // std::clock counts the processor time of the whole process: 250,000 ticks at 1,000,000 per
    // second give 250 ms. Multiplying before dividing keeps the milliseconds.
    qint64 cpuMs() const { return qint64(std::clock() - m_cpu) * 1000 / CLOCKS_PER_SEC; }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu = 0;
};

// Takes its argument by value, so sorting leaves the caller's list unchanged. For three times it
// returns the second smallest, and for seven the fourth.
qint64 median(std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The quick search, as an operator types each query after clearing the box:
// the time from the last typed character to the filtered grid drawn.
void measureQuickSearch(QTextStream& out)
{
    TStopwatch watch;
    watch.start();
    // The first instance() call loads the readings, and that load is what pinyin_load_ms times.
    TPinyinReadings::instance();
    out << "pinyin_load_ms=" << watch.ms() << '\n';
    // Plain and searchable fills in turn, the median of each: a busy machine
    // slows single runs unevenly.
    const int fills = 3;
    TKespStringGrid searchable;
    searchable.SetSearchable(true);
    TKespStringGrid plain;
    Customer->FillCustomerList(&plain, QString(), QString(), -1);
    // Memory is read with the plain grid filled, then again once it is searchable. The heap
    // difference is what the search texts hold.
    const qint64 rssPlain = RssMb();
    const double heapPlain = HeapInUseMb();
    plain.SetSearchable(true);
    out << "rss_before_pinyin_mb=" << rssPlain << '\n';
    out << "rss_after_pinyin_mb=" << RssMb() << '\n';
    out << "pinyin_extra_mb=" << qRound(HeapInUseMb() - heapPlain) << '\n';
    // The grid is turned back to plain, so the refills below compare a searchable grid with a
    // plain one.
    plain.SetSearchable(false);

    std::vector<qint64> pinyinFill, pinyinFillCpu, refill, refillCpu;
    // The two kinds of fill alternate, so a slow spell on a busy machine falls on both rather than
    // on one.
    for (int run = 0; run < fills; ++run) {
        watch.start();
        Customer->FillCustomerList(&searchable, QString(), QString(), -1);
        pinyinFill.push_back(watch.ms());
        pinyinFillCpu.push_back(watch.cpuMs());
        watch.start();
        Customer->FillCustomerList(&plain, QString(), QString(), -1);
        refill.push_back(watch.ms());
        refillCpu.push_back(watch.cpuMs());
    }
    out << "pinyin_fill_ms=" << median(pinyinFill) << '\n';
    out << "pinyin_fill_cpu_ms=" << median(pinyinFillCpu) << '\n';
    out << "refill_ms=" << median(refill) << '\n';
    out << "refill_cpu_ms=" << median(refillCpu) << '\n';
    // Empties the plain grid, since only the searchable one is used below.
    plain.SetAllRows(QVector<QStringList>());

    searchable.resize(1200, 700);
    searchable.show();
    // The grid is shown and its pending events are handled before any query is timed.
    QCoreApplication::processEvents();
    const QStringList script{QStringLiteral("z"),          QStringLiteral("zs"),   QStringLiteral("zhang"),
                             QStringLiteral("138"),        QStringLiteral("上海"), QStringLiteral("wxm"),
                             QStringLiteral("nonexistent")};
    std::vector<qint64> typed;
    std::vector<qint64> typedCpu;
    std::vector<qint64> whole;
    for (const QString& query : script) {
        // The whole query at once on every row, as after pasting it.
        searchable.SetRowFilter(QString());
        watch.start();
        searchable.SetRowFilter(query);
        searchable.repaint();
        whole.push_back(watch.ms());

        searchable.SetRowFilter(QString());
        // Prefixes are applied untimed, as when typing: for "zhang" the filter goes z, zh, zha,
        // zhan, and only zhang is timed. A one-character query skips this loop, so both of its
        // timings cover the same step.
        for (int length = 1; length < query.size(); ++length)
            searchable.SetRowFilter(query.left(length));
        watch.start();
        searchable.SetRowFilter(query);
        searchable.repaint();
        typed.push_back(watch.ms());
        typedCpu.push_back(watch.cpuMs());
        // The range-for yields references into script, so the pointer difference is the query's
        // index, from 0 to 6.
        const auto number = &query - script.data();
        out << "filter_rows_" << number << '=' << searchable.ShownRowCount() << '\n';
        out << "filter_ms_" << number << '=' << typed.back() << '\n';
        out << "filter_cpu_ms_" << number << '=' << typedCpu.back() << '\n';
    }
    out << "filter_ms=" << median(typed) << '\n';
    out << "filter_cpu_ms=" << median(typedCpu) << '\n';
    // max_element picks the slowest typed query.
    out << "filter_max_ms=" << *std::max_element(typed.cbegin(), typed.cend()) << '\n';
    out << "filter_whole_query_ms=" << median(whole) << '\n';
    out << "filter_whole_query_max_ms=" << *std::max_element(whole.cbegin(), whole.cend()) << '\n';
}

} // namespace

void RunCustomersBench(int count, const QString& directory)
{
    SetAppPath(directory);
    DbMode = TDbMode::LocalFile;
    const QString database = AppPath + QStringLiteral("data.dat");
    CreateSqliteDatabase(database);
    MakeBenchCustomers(database, count);

    // The operator and customer globals are set before the connection opens and the field titles
    // load. All three objects are deleted at the end.
    LoginOper = new TLoginOper;
    LoginOper->OperName = QStringLiteral("Admin");
    Customer = new TCustomer;
    ConnectBenchDatabase();
    LoadFieldTitles();

    QTextStream out(stdout);
    QElapsedTimer timer;
    TKespStringGrid grid;
    timer.start();
    Customer->FillCustomerList(&grid, QString(), QString(), -1);
    out << "fill_ms=" << timer.elapsed() << '\n';
    out << "rows=" << grid.RowCount() - 1 << '\n';

    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    timer.start();
    // The sqlite3 shell runs the same SQL that Customer built, with its output discarded, so
    // select_ms shows the query alone beside fill_ms. waitForFinished(-1) waits without a time
    // limit.
    shell.start(QStringLiteral("sqlite3"), {database, Customer->SQL});
    shell.waitForFinished(-1);
    out << "select_ms=" << timer.elapsed() << '\n';

    const int nameColumn = 3; // 会员姓名: sGUID, 所属类别, 会员号码, 会员姓名, ...
    timer.start();
    grid.SortByColumn(nameColumn, false);
    out << "sort_ms=" << timer.elapsed() << '\n';

    out << "peak_rss_before_export_mb=" << PeakRssMb() << '\n';
    const QString xlsx = AppPath + QStringLiteral("customers.xlsx");
    // The export is given this path as its next file name.
    MessageTesting::setNextFileName(xlsx);
    const std::clock_t cpuStart = std::clock();
    timer.start();
    ExportToExcel(&grid);
    out << "export_xlsx_ms=" << timer.elapsed() << '\n';
    out << "export_xlsx_cpu_ms=" << (std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC << '\n';
    reportFailedExport(out, xlsx);
    out << "peak_rss_after_xlsx_mb=" << PeakRssMb() << '\n';

    // An .xls sheet holds at most 65,536 rows, so a larger grid is cut to that before the second
    // export. export_rows reports the rows kept.
    if (grid.RowCount() > XlsMaxRows)
        grid.SetRowCount(XlsMaxRows);
    const QString xls = AppPath + QStringLiteral("customers.xls");
    MessageTesting::setNextFileName(xls);
    timer.start();
    ExportToExcel(&grid);
    out << "export_ms=" << timer.elapsed() << '\n';
    out << "export_rows=" << grid.RowCount() << '\n';
    reportFailedExport(out, xls);
    out << "peak_rss_mb=" << PeakRssMb() << '\n';
    // The quick search runs last, after the peak memory figures have been printed.
    measureQuickSearch(out);
    out.flush();

    delete DbAccess;
    delete Customer;
    delete LoginOper;
}
