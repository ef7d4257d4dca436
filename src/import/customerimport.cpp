#include "customerimport.h"

#include "common/exceptions.h"
#include "customers/customer.h"
#include "customers/fieldtitles.h"
#include "customers/usertype.h"
#include "data/bulkinsert.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"
#include "spreadsheet/sheetfile.h"
#include "spreadsheet/xlsxwriter.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>

namespace {

const QString CategoryTitle = QStringLiteral("所属类别");
const QString ImportFailedSummary = QStringLiteral("导入数据失败!");
// What an import writes, as the other workstations are told.
const QStringList ImportedTables{QStringLiteral("Customer"), QStringLiteral("UserType")};
const int ProgressStep = 1000;

bool isBlank(const QStringList& cells)
{
    return std::all_of(cells.cbegin(), cells.cend(), [](const QString& cell) { return cell.trimmed().isEmpty(); });
}

// Rows without any text carry nothing to import or report: they are passed over.
bool readFilledRow(TSheetReader& reader, QStringList& cells, int& rowNumber)
{
    while (reader.ReadRow(cells)) {
        ++rowNumber;
        for (int column = 0; column < cells.size(); ++column) {
            if (cells.at(column).size() > MaxImportCellLength) {
                throw Exception(QStringLiteral("第%1行第%2列的内容超过了%3个字符，不是客户资料，无法导入!")
                                    .arg(rowNumber)
                                    .arg(column + 1)
                                    .arg(MaxImportCellLength));
            }
        }
        if (!isBlank(cells))
            return true;
    }
    return false;
}

QStringList readHeader(TSheetReader& reader, int& rowNumber)
{
    QStringList header;
    if (!readFilledRow(reader, header, rowNumber))
        throw Exception(QStringLiteral("表格中没有数据，无法导入!"));
    while (header.last().trimmed().isEmpty())
        header.removeLast();
    if (header.size() > MaxImportColumns) {
        throw Exception(
            QStringLiteral("表格有%1列，多于客户资料的%2列，无法导入!").arg(header.size()).arg(MaxImportColumns));
    }
    return header;
}

QString usedTitle(int field)
{
    const int index = IndexOfFieldNumber(UsedFieldTitles, FieldNumberText(field));
    return index < 0 ? QString() : EntryTitle(UsedFieldTitles.at(index));
}

[[noreturn]] void failed(const QSqlQuery& query)
{
    throw EDBException(query.lastError().text(), ImportFailedSummary, query.lastQuery());
}

void run(QSqlQuery& query)
{
    if (!query.exec())
        failed(query);
}

// One import: the rows' insert, the update statements, the categories and the 会员号码 already known.
class TImportBatch
{
public:
    TImportBatch(const QSqlDatabase& db, const TImportOptions& options)
        : m_options(options)
        , m_rows(db, QStringLiteral("Customer"), TCustomer::InsertColumns(), ImportFailedSummary)
        , m_findCategory(db)
        , m_addCategory(db)
        , m_update(db)
        , m_updateWithCategory(db)
        , m_title1(usedTitle(1))
        , m_title2(usedTitle(2))
    {
        m_findCategory.prepare(QStringLiteral("select ID from UserType where TypeName=?"));
        prepareUpdate();
        loadMemberNumbers(db);
    }

    // Stores one row, or tells why it cannot be.
    void importRow(const QStringList& cells, TImportReport& report)
    {
        if (cells.size() > m_options.targets.size() && !isBlank(cells.mid(m_options.targets.size()))) {
            report.rejected.append({cells, QStringLiteral("该行的数据多于标题行的列数")});
            return;
        }
        // The values in the order of TCustomer::InsertColumns(): the key, the
        // category, the fields (fields[n] is field n) and the operator.
        QString values[ValuesPerRow];
        QString* const fields = values + 1;
        QString category;
        for (int column = 0; column < m_options.targets.size(); ++column) {
            const int target = m_options.targets.at(column);
            if (target == CategoryTarget)
                category = cells.value(column).trimmed();
            else if (target > 0)
                fields[target] = cells.value(column);
        }
        const QString problem = CustomerNameProblem(m_title1, m_title2, fields[1], fields[2]);
        if (!problem.isEmpty()) {
            report.rejected.append({cells, problem});
            return;
        }

        // One lookup serves both the duplicate rule and, for a new number, its
        // entry: an empty entry stands for a number not yet known.
        const QString memberNumber = fields[1].trimmed();
        QString* const known = memberNumber.isEmpty() ? nullptr : &m_memberNumbers[memberNumber];
        const QString existing = known ? *known : QString();
        if (!existing.isEmpty() && m_options.duplicates == DuplicateRule::Skip) {
            ++report.skipped;
            return;
        }
        if (!existing.isEmpty() && m_options.duplicates == DuplicateRule::Update) {
            updateCustomer(existing, category, fields);
            ++report.updated;
            return;
        }

        if (category.isEmpty())
            category = m_options.defaultCategory.trimmed();
        if (category.isEmpty()) {
            report.rejected.append({cells, QStringLiteral("会员类别不能为空!")});
            return;
        }
        values[0] = TCustomer::NewGuidString();
        values[1] = categoryID(category);
        values[ValuesPerRow - 1] = LoginOper->OperName;
        m_rows.Append(values);
        // A number already known keeps the customer a duplicate updates.
        if (known && existing.isEmpty())
            *known = values[0];
        ++report.imported;
    }

    // Stores the rows still on their way.
    void finish() { m_rows.Flush(); }

private:
    static constexpr int ValuesPerRow = CustomerFieldCount + 3;

    // Only the mapped fields change; the category only where the row names one.
    void prepareUpdate()
    {
        QStringList assignments;
        for (const int target : m_options.targets) {
            if (target > 0)
                assignments.append(FieldColumnName(target) + QStringLiteral("=?"));
        }
        m_update.prepare(QStringLiteral("update Customer set %1 where sGUID=?")
                             .arg((assignments.isEmpty() ? QStringList{QStringLiteral("sGUID=sGUID")} : assignments)
                                      .join(QLatin1Char(','))));
        assignments.append(QStringLiteral("TypeID=?"));
        m_updateWithCategory.prepare(
            QStringLiteral("update Customer set %1 where sGUID=?").arg(assignments.join(QLatin1Char(','))));
    }

    void updateCustomer(const QString& guid, const QString& category, const QString* fields)
    {
        // The customer may be one of this file's rows still on its way.
        m_rows.Flush();
        QSqlQuery& update = category.isEmpty() ? m_update : m_updateWithCategory;
        int position = 0;
        for (const int target : m_options.targets) {
            if (target > 0)
                update.bindValue(position++, fields[target]);
        }
        if (!category.isEmpty())
            update.bindValue(position++, categoryID(category).toInt());
        update.bindValue(position, guid);
        run(update);
    }

    // A category the file names is created once when it does not exist. Its
    // ID as the rows' insert takes it: as text.
    QString categoryID(const QString& name)
    {
        const auto known = m_categories.constFind(name);
        if (known != m_categories.cend())
            return known.value();
        m_rows.Flush();
        int id = findCategory(name);
        if (id == 0) {
            if (!m_addCategory.exec(TUserType::AddTypeStatement(name)))
                failed(m_addCategory);
            id = findCategory(name);
        }
        const QString idText = QString::number(id);
        m_categories.insert(name, idText);
        return idText;
    }

    int findCategory(const QString& name)
    {
        m_findCategory.bindValue(0, name);
        run(m_findCategory);
        const int id = m_findCategory.next() ? m_findCategory.value(0).toInt() : 0;
        m_findCategory.finish();
        return id;
    }

    // The oldest customer with a number is the one a duplicate updates.
    void loadMemberNumbers(const QSqlDatabase& db)
    {
        QSqlQuery query(db);
        const QString ownRows = TCustomer::OwnRowsCondition();
        query.prepare(QStringLiteral("select sGUID,Kesp200001 from Customer %1 order by CreateDate,sGUID")
                          .arg(ownRows.isEmpty() ? QString() : QStringLiteral("where ") + ownRows));
        query.setForwardOnly(true);
        run(query);
        while (query.next()) {
            const QString number = query.value(1).toString().trimmed();
            if (!number.isEmpty())
                m_memberNumbers.emplace(number, query.value(0).toString());
        }
    }

    const TImportOptions& m_options;
    TBulkInsert m_rows;
    QSqlQuery m_findCategory;
    QSqlQuery m_addCategory;
    QSqlQuery m_update;
    QSqlQuery m_updateWithCategory;
    const QString m_title1;
    const QString m_title2;
    QHash<QString, QString> m_categories;
    // A QHash grown a row at a time rehashes every key at each doubling: for a
    // 100,000-row import that took longer than all else the rows need apart
    // from reading and storing them.
    std::unordered_map<QString, QString> m_memberNumbers;
};

} // namespace

TSheetPreview ReadSheetPreview(const QString& fileName)
{
    TSheetPreview preview;
    ReadImportRows(fileName, [&preview](const QStringList& cells) {
        if (preview.header.isEmpty()) {
            preview.header = cells;
            return true;
        }
        preview.rows.append(cells);
        return preview.rows.size() < PreviewRows;
    });
    return preview;
}

void ReadImportRows(const QString& fileName, const std::function<bool(const QStringList& cells)>& row)
{
    const std::unique_ptr<TSheetReader> reader = OpenSheet(fileName);
    int rowNumber = 0;
    const QStringList header = readHeader(*reader, rowNumber);
    QStringList cells;
    if (!readFilledRow(*reader, cells, rowNumber))
        throw Exception(QStringLiteral("表格中只有标题行，没有可以导入的客户!"));
    if (!row(header))
        return;
    do {
        if (!row(cells))
            return;
    } while (readFilledRow(*reader, cells, rowNumber));
}

QVector<int> PresetTargets(const QStringList& header)
{
    QVector<int> targets;
    for (QString text : header) {
        text = text.trimmed();
        if (text.startsWith(QChar(0x25B2)) || text.startsWith(QChar(0x25BC))) // ▲ ▼ of a sorted export
            text.remove(0, 1);
        int target = text == CategoryTitle ? CategoryTarget : NotImported;
        for (const QString& entry : UsedFieldTitles) {
            if (target == NotImported && !text.isEmpty() && EntryTitle(entry) == text)
                target = EntryField(entry);
        }
        targets.append(target);
    }
    return targets;
}

QString MappingProblem(const QVector<int>& targets)
{
    QList<int> chosen;
    for (const int target : targets) {
        if (target == NotImported)
            continue;
        // A field filled from two columns would lose one of them without a word.
        if (chosen.contains(target))
            return QStringLiteral("%1 只能选给一列!").arg(target == CategoryTarget ? CategoryTitle : usedTitle(target));
        chosen.append(target);
    }
    if (std::none_of(chosen.cbegin(), chosen.cend(), [](int target) { return target > 0; }))
        return QStringLiteral("请至少选择一列导入到客户信息!");
    return QString();
}

TImportReport ImportCustomers(const QString& fileName, const TImportOptions& options,
                              const std::function<void(int rows)>& progress)
{
    TImportReport report;
    // Run afresh, file included, when a lost server session makes it run twice.
    DbAccess->RunTransaction(ImportFailedSummary, QString(), ImportedTables, [&](QSqlDatabase& db) {
        const std::unique_ptr<TSheetReader> reader = OpenSheet(fileName);
        int rowNumber = 0;
        report = TImportReport();
        report.header = readHeader(*reader, rowNumber);
        TImportBatch batch(db, options);
        QStringList cells;
        int done = 0;
        while (readFilledRow(*reader, cells, rowNumber)) {
            batch.importRow(cells, report);
            if (++done % ProgressStep == 0 && progress)
                progress(done);
        }
        batch.finish();
    });
    return report;
}

QList<QPair<QString, int>> ReportCounts(const TImportReport& report)
{
    return {{QStringLiteral("新导入的客户："), report.imported},
            {QStringLiteral("更新的客户："), report.updated},
            {QStringLiteral("重复而跳过的行："), report.skipped},
            {QStringLiteral("有错误未导入的行："), int(report.rejected.size())}};
}

void SaveRejectedRows(const QString& fileName, const TImportReport& report)
{
    // A row longer than the header keeps all its cells; the reason comes after the longest.
    int columns = int(report.header.size());
    for (const TRejectedRow& rejected : report.rejected)
        columns = qMax(columns, int(rejected.cells.size()));
    const auto padded = [columns](QStringList texts) {
        while (texts.size() < columns)
            texts.append(QString());
        return texts;
    };
    WriteXlsxFile(fileName,
                  {QStringLiteral("Sheet1"),
                   int(report.rejected.size()) + 1,
                   [&report, &padded](int row) {
                       if (row == 0)
                           return padded(report.header) << QStringLiteral("错误原因");
                       const TRejectedRow& rejected = report.rejected.at(row - 1);
                       return padded(rejected.cells) << rejected.reason;
                   },
                   {}});
}
