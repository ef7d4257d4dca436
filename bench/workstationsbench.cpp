/*
 * Measures, on PostgreSQL only, how long a second workstation takes to hear of another's change to
 * one customer among CustomerCount, and to show it. One connection writes while a second TDbAccess
 * reads, and TChangeNotices listens on the reader. Each run updates one customer's name, then a
 * nested event loop waits until the CustomersChanged handler has refilled the grid, or until the
 * timeout fires. The refill points the global DbAccess at the reader for the fill only, so every
 * other call goes through the writer.
 */
#include "bench.h"

#include "common/globals.h"
#include "controls/gridposition.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"
#include "customers/fieldtitles.h"
#include "data/changenotices.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

const int CustomerCount = 100000;
const int Runs = 7;
// Notices are delivered at most once a second: the runs are spaced wider.
const int RunSpacingMs = 1100;
// How long a run waits for its notice; a notice that never comes leaves that run out of both
// medians.
const int NoticeTimeoutMs = 10000;

// Made by the server itself: making the data is not what is measured.
void makeCustomers()
{
    // generate_series and gen_random_uuid are PostgreSQL functions, which is why this bench needs
    // the server; the customers are spread over the 50 categories by n % 50.
    DbExecute(
        QStringLiteral(
            "delete from Customer@#@delete from UserType"
            "@#@insert into UserType (TypeName) select '客户类别' || n from generate_series(1, 50) n"
            "@#@insert into Customer (sGUID, TypeID, Kesp200001, Kesp200002, Kesp200003, Kesp200004, Kesp200005, "
            "Kesp200006, OperName) select upper(gen_random_uuid()::text), (select min(ID) from UserType) + n % 50, "
            "'VIP' || lpad(n::text, 8, '0'), '客户' || n, case when n % 2 = 0 then '男' else '女' end, "
            "'13' || lpad((n * 7919 % 1000000000)::text, 9, '0'), '北京市朝阳区建国路' || n % 999 || '号', "
            "'朋友介绍', 'Admin' from generate_series(1, %1) n")
            .arg(CustomerCount));
}

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The upper median of a sorted copy; -1 when nothing was collected, for example when no notice
// arrived.
qint64 median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

void RunWorkstationsBench(const QString& directory)
{
    const QString server = qEnvironmentVariable("KESP_BENCH_PG");
    SetAppPath(directory);
    if (server.isEmpty() || !UseBenchServer(server)) {
        QTextStream(stderr) << "kesp-bench workstations needs KESP_BENCH_PG\n";
        return;
    }
    LoginOper = new TLoginOper;
    LoginOper->OperName = QStringLiteral("Admin");
    Customer = new TCustomer;
    ConnectBenchDatabase();
    TDbAccess* writer = DbAccess;
    makeCustomers();
    LoadFieldTitles();

    // The other workstation: its own connection, its grid of every customer,
    // refilled as the customer page does it, the operator's place kept.
    TDbAccess reader;
    reader.Connect();
    TKespStringGrid grid;
    const auto refill = [&reader, writer, &grid] {
        const TGridPosition position(&grid);
        // Points the global DbAccess at the reader for the fill only, then back at the writer.
        DbAccess = &reader;
        Customer->FillCustomerList(&grid, QString(), QString(), -1);
        DbAccess = writer;
        position.Restore(&grid);
    };
    refill();
    // Listens only after the first fill, so that fill is not counted as a refresh.
    TChangeNotices notices(&reader);

    DbAccess->OpenQuery(QStringLiteral("select sGUID from Customer order by SeqNo limit 1"));
    const QString changed = DbAccess->QueryData.Fields(0).AsString();
    QVector<qint64> noticeTimes;
    QVector<qint64> refreshTimes;
    QElapsedTimer sinceCommit;
    QEventLoop refreshed;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &refreshed, &QEventLoop::quit);
    QObject::connect(&notices, &TChangeNotices::CustomersChanged, [&] {
        QElapsedTimer refresh;
        refresh.start();
        refill();
        refreshTimes.append(refresh.elapsed());
        noticeTimes.append(sinceCommit.elapsed());
        refreshed.quit();
    });
    for (int run = 0; run < Runs; ++run) {
        wait(RunSpacingMs);
        DbExecute(QStringLiteral("update Customer set Kesp200002='改名%1' where sGUID='%2'").arg(run).arg(changed));
        // Timing starts once the update has returned, so notice_ms leaves out the write itself.
        sinceCommit.start();
        timeout.start(NoticeTimeoutMs);
        // Returns when the notice handler or the timeout quits the loop.
        refreshed.exec();
        timeout.stop();
    }

    QTextStream out(stdout);
    // Row 0 is the header, hence the minus one.
    out << "rows=" << grid.RowCount() - 1 << '\n';
    out << "notices=" << noticeTimes.size() << " of " << Runs << '\n';
    out << "notice_ms=" << median(noticeTimes) << '\n';
    out << "refresh_ms=" << median(refreshTimes) << '\n';
    out.flush();

    DbExecute(QStringLiteral("delete from Customer@#@delete from UserType"));
    // DbAccess points at the writer again here; reader is destroyed when it leaves scope.
    delete DbAccess;
    DbAccess = nullptr;
    delete Customer;
    Customer = nullptr;
    delete LoginOper;
    LoginOper = nullptr;
}
