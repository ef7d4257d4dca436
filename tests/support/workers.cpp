/*
 * Implements the child-process workers. StartWorker relaunches the test executable as
 * "--kesp-worker KIND APPDIR ...". In the child, RunWorkerIfAsked sets the application path, reads
 * the database mode from Config.ini, connects a new global DbAccess and calls the routine for
 * KIND, which reports in flushed lines on standard output. The instance, program and keyring
 * workers return before any connection is made. The parent test then inspects the same database
 * with the checks defined here: batch invariants, a sorted dump of all rows, and a check run on a
 * copy of a SQLite file with the globals swapped out and put back.
 */
#include "workers.h"

#include "app/singleinstance.h"
#include "app/startup.h"
#include "common/exceptions.h"
#include "common/globals.h"
#include "common/inifile.h"
#include "controls/checktreeview.h"
#include "customers/customer.h"
#include "customers/usertype.h"
#include "data/autobackup.h"
#include "data/datamaintenancewindow.h"
#include "data/dbaccess.h"
#include "data/serversettings.h"
#include "data/sqltext.h"
#include "fakekeyring.h"
#include "operators/loginoper.h"
#include "operators/oper.h"
#include "reminders/alam.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

const QString BatchesWorker = QStringLiteral("batches");
const QString WorkstationWorker = QStringLiteral("workstation");
const QString InstanceWorker = QStringLiteral("instance");
const QString ProgramWorker = QStringLiteral("program");
const QString KeyringWorker = QStringLiteral("keyring");
const QString AutoBackupWorker = QStringLiteral("autobackup");

namespace {

const char* const WorkerFlag = "--kesp-worker";
const int CustomersPerCategory = 1000;
// A fixed name, so each account batch updates the same account instead of adding one.
const QString FullRightsAccount = QStringLiteral("全权账号");

int count(const QString& sql)
{
    return DbQueryInteger(sql);
}

// Flushed line by line so the parent reads each report as it is printed, even if it kills the
// worker right after.
void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// One category and its thousand customers, one batch.
QString categoryWithCustomers(int number)
{
    const QString category = QStringLiteral("类别%1").arg(number);
    // Each customer insert finds its category by name, so the batch needs no ID passed back from
    // the category insert.
    QStringList batch{QStringLiteral("insert into UserType (TypeName) values ('%1')").arg(category)};
    for (int i = 0; i < CustomersPerCategory; ++i) {
        batch.append(QStringLiteral("insert into Customer (sGUID, TypeID, Kesp200001, OperName) "
                                    "select '%1', max(ID), '客户%2', 'Admin' from UserType where TypeName='%3'")
                         .arg(TCustomer::NewGuidString())
                         .arg(i)
                         .arg(category));
    }
    // The statements reach DbExecute as one text, separated by "@#@".
    return batch.join(QStringLiteral("@#@"));
}

// Cycles on batch % 4. Batches 1 and 2 insert 类别1 and 类别2 with 1000 customers each, batch 3 saves
// the account, batch 4 clears the data, and batch 5 starts over with 类别5. The function has no exit
// of its own: it runs until the process is killed or a call throws.
int runBatches()
{
    for (int batch = 1;; ++batch) {
        switch (batch % 4) {
        case 1:
        case 2:
            DbExecute(categoryWithCustomers(batch));
            break;
        case 3:
            SaveAccountWithEveryRight(FullRightsAccount);
            break;
        default:
            DbExecute(ClearDataBatch);
        }
        // Printed only after DbExecute has returned, so a line "committed N" means batch N is
        // complete.
        say(QStringLiteral("committed %1").arg(batch));
    }
}

// Titles are unique per worker name and loop index, so the highest ID with this title is the
// reminder that was just added.
QString lastReminderOf(const QString& title)
{
    DbAccess->OpenQuery(QStringLiteral("select max(ID) from Alam where ReTitle='%1'").arg(SqlEscape(title)));
    return DbAccess->QueryData.Fields(0).AsString();
}

// Each pass inserts a customer, updates field 2, adds a reminder tied to that customer's GUID and
// renames the reminder: five operations. What happens next depends on i % 3. When i is 0, the
// customer is deleted and only the reminder is expected (6 operations). When i is 1, the reminder
// is deleted and only the customer is expected (6). When i is 2, both are kept (5).
int runWorkstation(const QString& name, int seconds)
{
    LoginOper->OperName = name;
    QStringList expected;
    QElapsedTimer clock;
    clock.start();
    int operations = 0;
    try {
        for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
            const QString guid = TCustomer::NewGuidString();
            Customer->sGUID = guid;
            Customer->TypeID = 1;
            // Customer is a shared global object, so earlier values are cleared before the next
            // insert.
            for (int field = 1; field <= CustomerFieldCount; ++field)
                Customer->Kesp(field).clear();
            Customer->Kesp(1) = QStringLiteral("%1-%2").arg(name).arg(i);
            Customer->InsertCustomer();
            Customer->Kesp(2) = QStringLiteral("改%1").arg(i);
            Customer->UpdateCustomer(guid);

            const QString title = QStringLiteral("%1-提醒%2").arg(name).arg(i);
            Alam->ReDay = 2;
            Alam->iHour = i % 24;
            Alam->iMinute = i % 60;
            Alam->iMonWeek = 0;
            Alam->AlamDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
            Alam->ReTitle = title;
            Alam->ReMark = name;
            Alam->sGUID = guid;
            Alam->Add();
            const QString id = lastReminderOf(title);
            Alam->ReTitle = title + QStringLiteral("改");
            Alam->Modify(id);
            operations += 5;

            if (i % 3 == 0) {
                Customer->DeleteCustomer(guid);
                ++operations;
            } else {
                // Records the values after the update: field 1 "NAME-i" and field 2 "改i".
                expected.append(QStringLiteral("customer %1 %2 %3").arg(guid, Customer->Kesp(1), Customer->Kesp(2)));
            }
            if (i % 3 == 1) {
                Alam->Delete(id);
                ++operations;
            } else {
                expected.append(QStringLiteral("reminder %1 %2").arg(guid, Alam->ReTitle));
            }
        }
    } catch (const Exception& failure) {
        say(QStringLiteral("error ") + failure.Message);
        return 1;
    }
    for (const QString& line : expected)
        say(line);
    say(QStringLiteral("ops %1").arg(operations));
    return 0;
}

int runAutoBackup(const QDateTime& time)
{
    say(QStringLiteral("start"));
    say(QStringLiteral("done ") + TakeAutoBackup(LocalDatabaseFile(), ReadAutoBackupSettings(), time));
    return 0;
}

// The winning instance enters the event loop, keeping its claim on the directory until the process
// is killed.
int runInstance(const QString& appDir)
{
    TSingleInstance instance(appDir);
    if (!instance.Claim()) {
        say(QStringLiteral("second"));
        return 0;
    }
    say(QStringLiteral("first"));
    return QCoreApplication::exec();
}

int runProgram(const QString& appDir)
{
    UnitStartup(appDir);
    const int exitCode = MainSequence();
    UnitShutdown();
    return exitCode;
}

// A behaviour outside the list, such as "none", starts no fake keyring. A listed one is cast from
// its list index, so the list's order must match TFakeKeyring::Behaviour. Exit code 3 means the
// fake keyring could not start.
int runKeyring(const QString& behaviour, const QString& password)
{
    TFakeKeyring keyring;
    const QStringList behaviours{QStringLiteral("answers"), QStringLiteral("refuses"), QStringLiteral("silent")};
    if (behaviours.contains(behaviour)
        && !keyring.Start(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                          static_cast<TFakeKeyring::Behaviour>(behaviours.indexOf(behaviour))))
        return 3;
    say(QStringLiteral("read ") + ReadServerSettings().Password);
    WriteServerPassword(password);
    for (auto entry = keyring.Entries.cbegin(); entry != keyring.Entries.cend(); ++entry)
        say(QStringLiteral("entry %1=%2").arg(entry.key(), entry.value()));
    const TIniFile ini(ConfigFileName());
    say(QStringLiteral("file %1 %2")
            .arg(ini.ReadString(QStringLiteral("Database"), QStringLiteral("Password"), QString()),
                 ini.ReadString(QStringLiteral("Database"), QStringLiteral("PasswordInKeyring"), QString())));
    say(QStringLiteral("read ") + ReadServerSettings().Password);
    WriteServerPassword(QString());
    say(QStringLiteral("left %1").arg(keyring.Entries.size()));
    return 0;
}

} // namespace

bool IsWorker(int argc, char** argv)
{
    // Needs at least the flag and the kind after the program path.
    return argc >= 3 && qstrcmp(argv[1], WorkerFlag) == 0;
}

int RunWorkerIfAsked(int argc, char** argv)
{
    if (!IsWorker(argc, argv))
        return -1;
    // Drops the program path and the flag, so args[0] is the kind and args[1] the application
    // directory.
    const QStringList args = QCoreApplication::arguments().mid(2);
    // The instance and program workers set up their directories themselves. The keyring worker
    // needs only the application path, to find Config.ini.
    if (args.value(0) == InstanceWorker)
        return runInstance(args.value(1));
    if (args.value(0) == ProgramWorker)
        return runProgram(args.value(1));
    SetAppPath(args.value(1));
    if (args.value(0) == KeyringWorker)
        return runKeyring(args.value(2), args.value(3));
    // Uses the DB value of the [Config] section, or 1 when it is missing.
    DbMode = TDbMode(TIniFile(ConfigFileName()).ReadInteger(QStringLiteral("Config"), QStringLiteral("DB"), 1));
    CreateDomainObjects();
    LoginOper->OperName = AdminName;
    DbAccess = new TDbAccess;
    try {
        DbAccess->Connect();
    } catch (const Exception&) {
        // A failed connection and an unknown kind both end with exit code 2.
        return 2;
    }
    if (args.value(0) == BatchesWorker)
        return runBatches();
    if (args.value(0) == WorkstationWorker)
        return runWorkstation(args.value(2), args.value(3).toInt());
    if (args.value(0) == AutoBackupWorker)
        return runAutoBackup(QDateTime::fromString(args.value(2), Qt::ISODate));
    return 2;
}

std::unique_ptr<QProcess> StartWorker(const QString& kind, const QString& appDir, const QStringList& args,
                                      const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // Standard error goes straight to the parent's, leaving standard output for the reports the
    // tests parse.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(),
                   QStringList{QString::fromLatin1(WorkerFlag), kind, appDir} + args);
    // The result is not checked; a caller finds a failed start in the process's state.
    process->waitForStarted();
    return process;
}

// An empty answer means every check holds. For example, after batches 1 and 2 there are 2
// categories and 2000 customers, while a half-applied batch could show 2 categories and 1500
// customers. Each account other than Admin must also have one authority row per rule.
QString CheckBatchInvariants()
{
    const int customers = count(QStringLiteral("select count(*) from Customer"));
    const int categories = count(QStringLiteral("select count(*) from UserType"));
    if (customers != categories * CustomersPerCategory)
        return QStringLiteral("%1 customers in %2 categories").arg(customers).arg(categories);
    const int rights = count(QStringLiteral("select count(*) from Rules"));
    const int accounts = count(QStringLiteral("select count(*) from Oper where OperName<>'Admin'"));
    const int stored = count(QStringLiteral("select count(*) from authority where OperName<>'Admin'"));
    if (stored != accounts * rights)
        return QStringLiteral("%1 rights stored for %2 accounts").arg(stored).arg(accounts);
    if (DbMode == TDbMode::LocalFile) {
        // SQLite's integrity_check returns the single row "ok" when the file is sound.
        DbAccess->OpenQuery(QStringLiteral("pragma integrity_check"));
        const QString integrity = DbAccess->QueryData.Fields(0).AsString();
        if (integrity != QLatin1String("ok"))
            return integrity;
    }
    return QString();
}

// Each row is prefixed with its table name and its columns are joined with 0x1F. The list is
// sorted, so two dumps compare equal whatever order the queries return rows in.
QStringList DatabaseRows()
{
    static const QStringList tables{"Customer", "UserType", "Alam", "DIY", "DiyRemark", "Oper", "authority", "Rules"};
    QStringList rows;
    for (const QString& table : tables) {
        DbAccess->OpenQuery(QStringLiteral("select * from %1").arg(table));
        for (TResultSet& data = DbAccess->QueryData; !data.Eof(); data.Next()) {
            QStringList row{table};
            for (int column = 0; column < data.FieldCount(); ++column)
                row.append(data.Fields(column).AsString());
            rows.append(row.join(QChar(0x1F)));
        }
    }
    rows.sort();
    return rows;
}

QString CheckDatabaseFile(const QString& fileName, const std::function<QString()>& check)
{
    QTemporaryDir folder;
    // Copied as data.dat, so the copy is opened as a local database in that folder.
    if (!QFile::copy(fileName, folder.filePath(QStringLiteral("data.dat"))))
        return QStringLiteral("cannot copy ") + fileName;
    const QString appPath = AppPath;
    const TDbMode dbMode = std::exchange(DbMode, TDbMode::LocalFile);
    TDbAccess* live = std::exchange(DbAccess, new TDbAccess);
    SetAppPath(folder.path());
    QString answer;
    try {
        DbAccess->Connect();
        answer = check();
    } catch (const Exception& failure) {
        answer = failure.Message;
    }
    // The temporary DbAccess is deleted and the globals are restored before the QTemporaryDir
    // destructor removes the copy.
    delete std::exchange(DbAccess, live);
    SetAppPath(appPath);
    DbMode = dbMode;
    return answer;
}

// Builds a tree with one top-level node per rule, in SelfIndex order, checks every node and lets
// TOper save from it. Inserting or updating by name makes repeated calls leave one account.
void SaveAccountWithEveryRight(const QString& name)
{
    TKespCheckTreeView rights;
    TOper oper(&rights);
    DbAccess->OpenQuery(QStringLiteral("select TypeName from Rules order by SelfIndex"));
    for (TResultSet& rules = DbAccess->QueryData; !rules.Eof(); rules.Next())
        rights.addTopLevelItem(new QTreeWidgetItem(QStringList(rules.Fields(0).AsString())));
    for (QTreeWidgetItem* node : rights.AllNodes())
        rights.SetNodeChecked(node, true);
    oper.OperName = name;
    oper.OperPass = QStringLiteral("密码");
    if (oper.NameExists(name))
        oper.Update();
    else
        oper.Insert();
}
