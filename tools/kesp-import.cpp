// Imports customers from a spreadsheet file as "导入Excel" does, for scripted
// imports; with --print, writes the rows as the import reads them, for
// checking a file. Needs no display: the import core uses no widget.

#include "app/appdirectory.h"
#include "app/config.h"
#include "common/exceptions.h"
#include "common/globals.h"
#include "customers/fieldtitles.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "import/customerimport.h"
#include "operators/loginoper.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QTextStream>

namespace {

const QString ImportRight = QStringLiteral("新建客户");
const int UsageExit = 2;

const QMap<QString, DuplicateRule> DuplicateRules{
    {QStringLiteral("skip"), DuplicateRule::Skip},
    {QStringLiteral("update"), DuplicateRule::Update},
    {QStringLiteral("import"), DuplicateRule::ImportAnyway},
};

const char* const Usage = "用法: kesp-import --print 文件\n"
                          "      kesp-import [--dir 程序目录] [--operator 账号] [--category 类别]\n"
                          "                  [--duplicates skip|update|import] 文件\n";

// A CSV record (RFC 4180): every field quoted, quotes doubled, at least width fields.
QByteArray csvRecord(const QStringList& cells, int width)
{
    QByteArray record;
    for (int column = 0; column < qMax(width, int(cells.size())); ++column) {
        if (column > 0)
            record += ',';
        record += '"' + cells.value(column).toUtf8().replace('"', "\"\"") + '"';
    }
    return record + '\n';
}

// The header and the data rows as the import takes them, each row as wide as the header at least.
void printRows(const QString& fileName)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        throw Exception(QStringLiteral("无法写入标准输出!"));
    int width = -1;
    ReadImportRows(fileName, [&out, &width](const QStringList& cells) {
        if (width < 0)
            width = int(cells.size());
        out.write(csvRecord(cells, width));
        return true;
    });
}

// The account's rights as if it had logged in. The tool runs as the machine's
// user on the database of Config.ini, as the program does; the name chooses
// the rights and no password is asked.
void actAs(const QString& name)
{
    if (DbQueryInteger(QStringLiteral("select count(*) from Oper where OperName=%1").arg(SqlQuoted(name))) == 0)
        throw Exception(QStringLiteral("登录账号 %1 不存在!").arg(name));
    LoginOper->OperName = name;
    LoginOper->Rights = StoredRights(name);
    if (!LoginOper->HasRight(ImportRight))
        throw Exception(QStringLiteral("登录账号 %1 没有“%2”的权限，不能导入客户!").arg(name, ImportRight));
}

TImportReport importFile(const QString& fileName, const QString& operatorName, TImportOptions options)
{
    DbMode = TConfig().ReadDbMode();
    DbAccess = new TDbAccess;
    DbAccess->Connect();
    actAs(operatorName);
    LoadFieldTitles();
    // Refuses a file that is no customer list before anything is stored.
    options.targets = PresetTargets(ReadSheetPreview(fileName).header);
    const QString problem = MappingProblem(options.targets);
    if (!problem.isEmpty())
        throw Exception(problem);
    return ImportCustomers(fileName, options);
}

void printReport(const TImportReport& report)
{
    QTextStream out(stdout);
    for (const auto& [caption, count] : ReportCounts(report))
        out << caption << count << '\n';
    // Why rows stayed out, each reason once with its number of rows.
    QMap<QString, int> reasons;
    for (const TRejectedRow& rejected : report.rejected)
        ++reasons[rejected.reason];
    QTextStream err(stderr);
    for (auto reason = reasons.cbegin(); reason != reasons.cend(); ++reason)
        err << reason.key() << QStringLiteral("（%1行）").arg(reason.value()) << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program's name, so that the operator's data folder is the program's own.
    QCoreApplication::setApplicationName(QStringLiteral("kesp"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption print(QStringLiteral("print"));
    const QCommandLineOption dir(QStringLiteral("dir"), QString(), QStringLiteral("APPDIR"));
    const QCommandLineOption operatorName(QStringLiteral("operator"), QString(), QStringLiteral("NAME"), AdminName);
    const QCommandLineOption category(QStringLiteral("category"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption duplicates(QStringLiteral("duplicates"), QString(), QStringLiteral("RULE"),
                                        QStringLiteral("skip"));
    parser.addOptions({print, dir, operatorName, category, duplicates});
    const bool printOnly = parser.parse(app.arguments()) && parser.isSet(print);
    const bool importOptionsSet =
        parser.isSet(dir) || parser.isSet(operatorName) || parser.isSet(category) || parser.isSet(duplicates);
    if (!parser.errorText().isEmpty() || parser.positionalArguments().size() != 1
        || !DuplicateRules.contains(parser.value(duplicates)) || (printOnly && importOptionsSet)) {
        err << Usage;
        return UsageExit;
    }
    const QString fileName = parser.positionalArguments().first();

    try {
        if (printOnly) {
            printRows(fileName);
            return 0;
        }
        SetAppPath(parser.isSet(dir) ? QDir(parser.value(dir)).absolutePath()
                                     : ChooseAppDirectory(QCoreApplication::applicationDirPath()));
        LoginOper = new TLoginOper;
        const auto disconnect = qScopeGuard([] {
            delete DbAccess;
            DbAccess = nullptr;
            delete LoginOper;
            LoginOper = nullptr;
        });
        TImportOptions options;
        options.defaultCategory = parser.value(category);
        options.duplicates = DuplicateRules.value(parser.value(duplicates));
        printReport(importFile(fileName, parser.value(operatorName), options));
    } catch (const EDBException& error) {
        err << error.Summary << ' ' << error.Message << '\n';
        return 1;
    } catch (const Exception& error) {
        err << error.Message << '\n';
        return 1;
    }
    return 0;
}
