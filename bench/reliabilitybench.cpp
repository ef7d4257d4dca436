/*
 * Measures how the program's data layer holds up under failure, on a fresh SQLite file and again
 * on PostgreSQL when KESP_BENCH_PG names a server that UseBenchServer accepts. Every count goes
 * into one Figures record, which is printed as key=value lines at the end. runOnEngine runs the
 * stages in a fixed order: statement faults in each batch, worker processes killed mid-batch,
 * hostile texts through every field, and, on the server run only, two concurrent workstations and
 * a stopped server. The database is emptied between stages, so each stage starts from the same
 * rows. All stages share the global UserType, Customer, Alam and LoginOper objects and the global
 * DbAccess connection.
 */
#include "bench.h"
#include "hostiletexts.h"
#include "testdatabase.h"
#include "workers.h"

#include "common/exceptions.h"
#include "common/globals.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"
#include "customers/fieldtitles.h"
#include "customers/usertype.h"
#include "data/datamaintenancewindow.h"
#include "data/dbaccess.h"
#include "data/schema.h"
#include "operators/loginoper.h"
#include "reminders/alam.h"
#include "valuelists/valuelist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <functional>

namespace {

// Worker processes started and killed on each engine.
const int KillsPerEngine = 10;
const int HostileTextCount = 1000;
// How long each workstation worker runs; it is passed to the worker, and the wait for it allows
// 120 seconds more.
const int WorkstationSeconds = 60;
const int OutageSeconds = 60;
// Milliseconds between the test queries that longestStall issues; the check after the outage lasts
// two of these.
const int CommandInterval = 5000;

// Running totals over both engine runs: nothing resets them, so the PostgreSQL counts are added to
// the SQLite ones.
struct Figures
{
    int faultsInjected = 0;
    // Faults after which the database rows differed from the snapshot taken before the batch, so
    // the batch left part of its work behind.
    int faultsPartial = 0;
    int kills = 0;
    int killsDamaged = 0;
    int hostileTexts = 0;
    int hostileFields = 0;
    // Checks counted in hostileFields whose read-back or search result did not match what was
    // stored.
    int hostileAltered = 0;
    int workstationOps = 0;
    // Error lines, any line from a worker that exited non-zero, and each row seen on only one side
    // of the expected/found comparison.
    int workstationLost = 0;
    // Stays -1 unless the outage stage ran and succeeded.
    qint64 outageMaxStall = -1;
};

// Clears every table the stages write, keeping the Admin operator; the statements are joined by
// @#@ into one DbExecute call.
void emptyDatabase()
{
    DbExecute(QStringLiteral("delete from Customer@#@delete from UserType@#@delete from Alam@#@delete from DiyRemark"
                             "@#@delete from Oper where OperName<>'Admin'@#@delete from authority"));
}

// Takes the highest ID as the row just added and returns it as text, since the reminder calls take
// the ID as a string.
QString lastId(const QString& table)
{
    DbAccess->OpenQuery(QStringLiteral("select max(ID) from %1").arg(table));
    return DbAccess->QueryData.Fields(0).AsString();
}

// The program's batches by their domain operations, each on rows the ones
// before it left.
QList<std::function<void()>> batchCommands()
{
    // The order matters: the customer uses the category the first command adds, the reminder steps
    // act on the reminder that Add created, and the category is deleted under the name the rename
    // gave it.
    return {
        [] {
            UserType->TypeName = QStringLiteral("零售");
            UserType->AddType();
        },
        [] {
            Customer->sGUID = QStringLiteral("BENCH-CUSTOMER");
            Customer->TypeID = UserType->GetTypeID(QStringLiteral("零售"));
            Customer->Kesp(1) = QStringLiteral("张三");
            Customer->InsertCustomer();
        },
        [] {
            Customer->Kesp(2) = QStringLiteral("改");
            Customer->UpdateCustomer(QStringLiteral("BENCH-CUSTOMER"));
        },
        [] {
            SaveValueList(QStringLiteral("Kesp200003"), {"甲", "乙", "丙", "丁", "戊"});
        },
        [] { SaveAccountWithEveryRight(QStringLiteral("王五")); },
        [] {
            Alam->ReDay = 2;
            Alam->iHour = 9;
            Alam->iMinute = 30;
            Alam->AlamDate = QDateTime(QDate(2030, 1, 1), QTime(9, 30));
            Alam->ReTitle = QStringLiteral("回访");
            Alam->sGUID = QStringLiteral("BENCH-CUSTOMER");
            Alam->Add();
        },
        [] { Alam->Modify(lastId(QStringLiteral("Alam"))); },
        [] { Alam->MarkSeen(lastId(QStringLiteral("Alam"))); },
        [] { Alam->Snooze(lastId(QStringLiteral("Alam")), 2); },
        [] { Alam->Delete(lastId(QStringLiteral("Alam"))); },
        [] { LoginOper->DeleteOper(QStringLiteral("王五")); },
        [] { Customer->DeleteCustomer(QStringLiteral("BENCH-CUSTOMER")); },
        [] {
            UserType->TypeName = QStringLiteral("批发");
            // RenameType takes the category ID as text; the new name comes from TypeName, set just
            // above.
            UserType->RenameType(QString::number(UserType->GetTypeID(QStringLiteral("零售"))));
        },
        [] { UserType->DeleteType(QString::number(UserType->GetTypeID(QStringLiteral("批发")))); },
        [] { DbExecute(ClearDataBatch); },
    };
}

// Each batch failed at its first, second, … statement until it goes through.
void injectFaults(Figures& figures)
{
    // For each batch, the fault is armed at statement 1, 2, 3 and so on, and the loop ends on the
    // first run in which the fault did not fire. For example, a three-statement batch runs four
    // times: failing at statement 1, 2 and 3, then once clean. The rows of that clean run are what
    // the next batch works on.
    for (const auto& command : batchCommands()) {
        for (int statement = 1;; ++statement) {
            // Snapshot of the rows before the run; any difference after an injected fault counts
            // as a partial batch.
            const QStringList before = DatabaseRows();
            DbAccess->InjectStatementFault(statement);
            // The injected fault surfaces as an Exception; swallowing it lets the row comparison
            // below judge the outcome.
            try {
                command();
            } catch (const Exception&) {
            }
            if (!DbAccess->InjectedFaultFired())
                break;
            ++figures.faultsInjected;
            if (DatabaseRows() != before)
                ++figures.faultsPartial;
        }
    }
}

void killDuringBatches(Figures& figures, const QString& appDir)
{
    // Fixed seed, so every bench run uses the same sequence of kill delays.
    QRandomGenerator random(20261212);
    for (int kill = 0; kill < KillsPerEngine; ++kill) {
        std::unique_ptr<QProcess> worker = StartWorker(BatchesWorker, appDir);
        // Waits up to 60 s for the worker's first output before the kill delay begins.
        if (!worker->waitForReadyRead(60000))
            qFatal("the batches worker did not start");
        // bounded(20, 1500) gives 20 to 1499 ms, so the kill lands at varying points within the
        // batches.
        QThread::msleep(random.bounded(20, 1500));
        ::kill(pid_t(worker->processId()), SIGKILL);
        worker->waitForFinished(30000);
        ++figures.kills;
        // A kill counts as damaging when CheckBatchInvariants reports anything at all.
        if (!CheckBatchInvariants().isEmpty())
            ++figures.killsDamaged;
    }
    // Removes whatever the killed workers left behind.
    emptyDatabase();
}

// Every text in every customer field, stored, read back, stored again
// unchanged and searched for; and as category name and reminder title.
void throughEveryField(Figures& figures)
{
    const QStringList texts = HostileTexts(HostileTextCount);
    figures.hostileTexts = texts.size();
    // One category holds every customer inserted below; it is added once and then looked up by
    // name.
    const int category = [] {
        UserType->TypeName = QStringLiteral("零售");
        UserType->AddType();
        return UserType->GetTypeID(QStringLiteral("零售"));
    }();
    QMap<QString, QStringList> stored;
    // The texts go CustomerFieldCount at a time into one new customer. For the last customer,
    // texts.value past the end yields empty strings. For example, with 30 fields, 1000 texts would
    // give 34 customers, the last one holding 10 texts and 20 empty fields.
    for (int first = 0; first < texts.size(); first += CustomerFieldCount) {
        const QString guid = TCustomer::NewGuidString();
        Customer->sGUID = guid;
        Customer->TypeID = category;
        QStringList fields;
        for (int field = 1; field <= CustomerFieldCount; ++field)
            fields.append(Customer->Kesp(field) = texts.value(first + field - 1));
        Customer->InsertCustomer();
        // The first pass checks the insert. UpdateCustomer then writes back what was loaded,
        // unchanged, and the second pass checks that this rewrite left every field intact. Each
        // customer adds two checks per field.
        for (int pass = 0; pass < 2; ++pass) {
            Customer->LoadCustomer(guid);
            for (int field = 1; field <= CustomerFieldCount; ++field) {
                ++figures.hostileFields;
                if (Customer->Kesp(field) != fields[field - 1])
                    ++figures.hostileAltered;
            }
            Customer->UpdateCustomer(guid); // confirmed without a change
        }
        stored.insert(guid, fields);
    }
    // Titles every field in DIY by its FieldNumberText key, then reloads the field titles.
    for (int field = 1; field <= CustomerFieldCount; ++field)
        DbExecute(
            QStringLiteral("update DIY set DIYName='字段%1' where DIYID='%2'").arg(field).arg(FieldNumberText(field)));
    LoadFieldTitles();
    TKespStringGrid grid;
    for (const QString& text : texts) {
        // Empty texts are not searched for, so hostileFields gains one search check per non-empty
        // text.
        if (text.isEmpty())
            continue;
        // The text's hash picks which field to search, spreading the searches over all fields;
        // field is 1-based, and the list index is field - 1.
        const int field = 1 + int(qHash(text) % CustomerFieldCount);
        Customer->FillCustomerList(&grid, QString(), text, field - 1);
        QSet<QString> found;
        // Row 0 is skipped as the header; column 0 holds the customer GUID that the stored keys
        // are compared with, and blank cells are ignored.
        for (int row = 1; row < grid.RowCount(); ++row) {
            if (!grid.Cells(0, row).isEmpty())
                found.insert(grid.Cells(0, row));
        }
        QSet<QString> expected;
        // The expected set is worked out with SearchFinds on the stored values of that field, so
        // any difference means the grid search lost or added matches.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (SearchFinds(it.value().at(field - 1), text))
                expected.insert(it.key());
        }
        ++figures.hostileFields;
        if (found != expected)
            ++figures.hostileAltered;
    }
    // Each text also goes into a reminder as both title and remark, which gives two checks per
    // text.
    for (const QString& text : texts) {
        Alam->ReDay = 2;
        Alam->AlamDate = QDateTime(QDate(2030, 1, 1), QTime(9, 30));
        Alam->ReTitle = text;
        Alam->ReMark = text;
        // No customer is linked, so the reminder stands on its own.
        Alam->sGUID.clear();
        Alam->Add();
        Alam->Load(lastId(QStringLiteral("Alam")));
        figures.hostileFields += 2;
        figures.hostileAltered += int(Alam->ReTitle != text) + int(Alam->ReMark != text);
    }
    emptyDatabase();
}

void twoWorkstations(Figures& figures, const QString& appDir)
{
    // One category row is in place before the workers start.
    DbExecute(QStringLiteral("insert into UserType (TypeName) values ('零售')"));
    const QStringList stations{QStringLiteral("甲站"), QStringLiteral("乙站")};
    std::vector<std::unique_ptr<QProcess>> workers;
    // Both workers start before either is waited on, so they run at the same time against the same
    // database; each gets its station name and running time.
    for (const QString& station : stations)
        workers.push_back(StartWorker(WorkstationWorker, appDir, {station, QString::number(WorkstationSeconds)}));
    QSet<QString> expected;
    for (auto& worker : workers) {
        worker->waitForFinished((WorkstationSeconds + 120) * 1000);
        // Each line is an "ops N" tally, an "error" report, or a row the worker wrote, in the
        // forms built below from the tables. When a worker exited non-zero, every line that is not
        // a tally counts as lost.
        for (const QString& line :
             QString::fromUtf8(worker->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("ops ")))
                figures.workstationOps += line.mid(4).toInt();
            else if (line.startsWith(QLatin1String("error ")) || worker->exitCode() != 0)
                ++figures.workstationLost;
            else
                expected.insert(line);
        }
    }
    QSet<QString> found;
    DbAccess->OpenQuery(QStringLiteral("select sGUID, Kesp200001, Kesp200002 from Customer"));
    for (TResultSet& rows = DbAccess->QueryData; !rows.Eof(); rows.Next())
        found.insert(QStringLiteral("customer %1 %2 %3")
                         .arg(rows.Fields(0).AsString(), rows.Fields(1).AsString(), rows.Fields(2).AsString()));
    DbAccess->OpenQuery(QStringLiteral("select sGUID, ReTitle from Alam"));
    for (TResultSet& rows = DbAccess->QueryData; !rows.Eof(); rows.Next())
        found.insert(QStringLiteral("reminder %1 %2").arg(rows.Fields(0).AsString(), rows.Fields(1).AsString()));
    // Symmetric difference: each reported row that was not found, and each found row that was not
    // reported, counts as lost. For example, 2 missing and 1 extra add 3.
    figures.workstationLost += int((expected - found).size() + (found - expected).size());
    emptyDatabase();
}

// Runs the event loop for a while with the main window's keep-alive every
// second and a command every few seconds; returns the longest the loop did
// not answer.
qint64 longestStall(int milliseconds)
{
    // A 10 ms tick records the gap since the previous tick. When the loop is blocked by a
    // keep-alive or a query waiting on the server, the next tick's gap shows it: a gap of 3000 ms
    // means the loop answered nothing for 3 seconds.
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, sinceTick.restart()); });
    QTimer keepAlive;
    keepAlive.setInterval(1000);
    QObject::connect(&keepAlive, &QTimer::timeout, [] { DbAccess->KeepAlive(); });
    QTimer command;
    command.setInterval(CommandInterval);
    // Query errors are swallowed, so a failing command during the outage shows up only as a stall.
    QObject::connect(&command, &QTimer::timeout, [] {
        try {
            DbQueryInteger(QStringLiteral("select count(*) from UserType"));
        } catch (const Exception&) {
        }
    });
    QEventLoop loop;
    // Ends the loop after the given time; the timers stop when they go out of scope on return.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // Started just before the tick, so the first gap is measured from here.
    sinceTick.start();
    tick.start();
    keepAlive.start();
    command.start();
    loop.exec();
    return longest;
}

// The throwaway cluster of scripts/with-postgres.sh stopped for a minute
// while the program runs; the stopping and starting themselves are not
// counted. -1 when the server could not be stopped and started, or the
// command after it failed.
qint64 serverOutage()
{
    if (!TestDatabase::stopServer())
        return -1;
    // The stall while the server is down for the whole minute.
    const qint64 away = longestStall(OutageSeconds * 1000);
    if (!TestDatabase::startServer())
        return -1;
    // Measures for two command intervals after the restart, so at least one command runs against
    // the restarted server.
    const qint64 back = longestStall(2 * CommandInterval);
    try {
        DbQueryInteger(QStringLiteral("select count(*) from UserType"));
    } catch (const Exception&) {
        return -1;
    }
    // The larger stall of the two phases.
    return qMax(away, back);
}

void runOnEngine(Figures& figures, bool workstations)
{
    // Connects the global DbAccess that every stage uses; it is deleted at the end of this
    // function.
    ConnectBenchDatabase();
    emptyDatabase();
    injectFaults(figures);
    emptyDatabase();
    // AppPath is handed to the workers so that they open the same database folder.
    killDuringBatches(figures, AppPath);
    throughEveryField(figures);
    if (workstations) {
        twoWorkstations(figures, AppPath);
        // The outage stage stops and restarts the server, so it runs only when KESP_TEST_PG is
        // set.
        if (!qEnvironmentVariableIsEmpty("KESP_TEST_PG"))
            figures.outageMaxStall = serverOutage();
    }
    delete DbAccess;
    DbAccess = nullptr;
}

} // namespace

void RunReliabilityBench(const QString& directory)
{
    // The domain objects every stage shares, created once and used on both engines.
    UserType = new TUserType;
    Customer = new TCustomer;
    Alam = new TAlam;
    LoginOper = new TLoginOper;
    LoginOper->OperName = AdminName;
    Figures figures;

    // Each engine gets its own folder under directory, made the app path, so its files stay apart
    // from the other engine's.
    const QString local = directory + QStringLiteral("/sqlite");
    QDir().mkpath(local);
    SetAppPath(local);
    DbMode = TDbMode::LocalFile;
    CreateSqliteDatabase(AppPath + QStringLiteral("data.dat"));
    runOnEngine(figures, false);

    const QString server = qEnvironmentVariable("KESP_BENCH_PG");
    const QString remote = directory + QStringLiteral("/postgresql");
    QDir().mkpath(remote);
    SetAppPath(remote);
    // The PostgreSQL run happens only when KESP_BENCH_PG is set and UseBenchServer accepts it;
    // otherwise the printed figures are the SQLite run's alone.
    if (!server.isEmpty() && UseBenchServer(server))
        runOnEngine(figures, true);

    // One key=value pair per line, so each figure can be read on its own.
    QTextStream(stdout) << "faults_injected=" << figures.faultsInjected << '\n'
                        << "faults_partial=" << figures.faultsPartial << '\n'
                        << "kills=" << figures.kills << '\n'
                        << "kills_damaged=" << figures.killsDamaged << '\n'
                        << "hostile_texts=" << figures.hostileTexts << '\n'
                        << "hostile_fields=" << figures.hostileFields << '\n'
                        << "hostile_altered=" << figures.hostileAltered << '\n'
                        << "workstation_ops=" << figures.workstationOps << '\n'
                        << "workstation_lost=" << figures.workstationLost << '\n'
                        << "outage_max_stall_ms=" << figures.outageMaxStall << '\n';
}
