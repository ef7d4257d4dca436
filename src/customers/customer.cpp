#include "customer.h"

#include "common/exceptions.h"
#include "controls/stringgrid.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "operators/loginoper.h"
#include "usertype.h"

#include <QDateTime>
#include <QUuid>

#include <array>
#include <cstring>

#include <sys/random.h>

TCustomer* Customer = nullptr;

namespace {

// The statements that differ by engine.
struct TCustomerDialect
{
    // The key column as the insert names it: PostgreSQL has no square-bracket identifiers.
    QString guidColumn;
    // The list's select; %1 takes the field columns. PostgreSQL folds unquoted
    // names to lower case: there the quoted aliases keep the headings as written.
    QString listSelect;
    // Text search without regard to case: %1 the column, %2 the quoted text or,
    // where searchByPattern, the quoted like pattern. SQLite refuses a like
    // pattern over 50,000 bytes, so there the text is looked up with InStr,
    // letters A to Z folded by lower() as like folds them.
    QString search;
    bool searchByPattern;
    // CreateDate has whole seconds. Rows created within the same second keep
    // their insertion order: the rowid in SQLite, the SeqNo counter in PostgreSQL.
    QString listOrder;
};

const TCustomerDialect SqliteDialect{
    QStringLiteral("[sGUID]"),
    QStringLiteral("select sGUID,TypeName as 所属类别%1,OperName as 操作账号  "
                   "from Customer a,UserType b where a.TypeID=b.ID "),
    QStringLiteral(" and InStr(lower(%1), lower(%2)) > 0 "),
    false,
    QStringLiteral(" order by CreateDate ASC,a.rowid"),
};

const TCustomerDialect PostgresDialect{
    QStringLiteral("sGUID"),
    QStringLiteral("select sGUID as \"sGUID\",TypeName as \"所属类别\"%1,OperName as \"操作账号\"  "
                   "from Customer a,UserType b where a.TypeID=b.ID "),
    QStringLiteral(" and %1 ilike %2 escape '!' "),
    true,
    QStringLiteral(" order by CreateDate ASC,a.SeqNo"),
};

const TCustomerDialect& dialect()
{
    return IsServerDatabase() ? PostgresDialect : SqliteDialect;
}

// Titles become column names as the operator typed them: quoted, so any
// text works and PostgreSQL keeps its case.
QString columnAlias(QString title)
{
    return QLatin1Char('"') + title.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A like pattern matching the text anywhere, "%" and "_" taken literally
// (escape character "!").
QString containsPattern(const QString& text)
{
    QString pattern(QLatin1Char('%'));
    for (const QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('!');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

} // namespace

QStringList TCustomer::InsertColumns()
{
    QStringList columns{dialect().guidColumn, QStringLiteral("TypeID")};
    for (int field = 1; field <= CustomerFieldCount; ++field)
        columns.append(FieldColumnName(field));
    columns.append(QStringLiteral("OperName"));
    return columns;
}

QString TCustomer::OwnRowsCondition()
{
    if (LoginOper->HasRight(SeeOthersRight))
        return QString();
    return QStringLiteral("OperName=%1").arg(SqlQuoted(LoginOper->OperName));
}

void TCustomer::InsertCustomer()
{
    QStringList values{SqlQuoted(sGUID), QString::number(TypeID)};
    for (int field = 1; field <= CustomerFieldCount; ++field)
        values.append(SqlQuoted(Kesp(field)));
    values.append(SqlQuoted(LoginOper->OperName));
    SQL = QStringLiteral("insert into Customer(%1) values (%2) ")
              .arg(InsertColumns().join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    DbExecute(SQL);
}

void TCustomer::buildUpdate(const QString& guid)
{
    QStringList assignments{QStringLiteral("TypeID=") + QString::number(TypeID)};
    for (int field = 1; field <= CustomerFieldCount; ++field)
        assignments.append(FieldColumnName(field) + QLatin1Char('=') + SqlQuoted(Kesp(field)));
    SQL = QStringLiteral("update Customer set %1 where sGUID=%2 ")
              .arg(assignments.join(QLatin1Char(',')), SqlQuoted(guid));
}

void TCustomer::UpdateCustomer(const QString& guid)
{
    buildUpdate(guid);
    DbExecute(SQL);
}

TStoredState TCustomer::UpdateCustomer(const QString& guid, TLoadedRecord& loaded)
{
    buildUpdate(guid);
    return loaded.Save(SQL);
}

void TCustomer::DeleteCustomer(const QString& guid)
{
    SQL = QStringLiteral("delete from Customer where sGUID='%1' ").arg(SqlEscape(guid));
    DbExecute(SQL);
}

void TCustomer::LoadCustomer(const QString& guid)
{
    SQL = QStringLiteral("select * from Customer where sGUID='%1' ").arg(SqlEscape(guid));
    DbAccess->OpenQuery(SQL);
    const TResultSet& data = DbAccess->QueryData;
    Loaded = TLoadedRecord();
    Loaded.Add(SQL, data);
    TypeID = data.FieldByName(QStringLiteral("TypeID")).AsInteger();
    for (int field = 1; field <= CustomerFieldCount; ++field)
        Kesp(field) = data.FieldByName(FieldColumnName(field)).AsString();
    UserType->LoadType(QString::number(TypeID));
    TypeName = UserType->TypeName;
}

QString TCustomer::GetCustomerSelect() const
{
    QString fieldColumns;
    for (const QString& entry : UsedFieldTitles)
        fieldColumns += QStringLiteral(",a.Kesp%1 as %2").arg(EntryNumber(entry), columnAlias(EntryTitle(entry)));
    return dialect().listSelect.arg(fieldColumns);
}

void TCustomer::FillCustomerList(TKespStringGrid* grid, const QString& typeName, const QString& searchText,
                                 int fieldIndex)
{
    QString sql = GetCustomerSelect();
    if (!typeName.isEmpty())
        sql += QStringLiteral(" and TypeID=%1 ").arg(UserType->GetTypeID(typeName));
    if (fieldIndex >= 0 && fieldIndex < UsedFieldTitles.size() && !searchText.isEmpty()) {
        const QString column = QStringLiteral("Kesp") + EntryNumber(UsedFieldTitles.at(fieldIndex));
        const TCustomerDialect& engine = dialect();
        sql += engine.search.arg(column, SqlQuoted(engine.searchByPattern ? containsPattern(searchText) : searchText));
    }
    const QString ownRows = OwnRowsCondition();
    if (!ownRows.isEmpty())
        sql += QStringLiteral(" and %1 ").arg(ownRows);
    sql += dialect().listOrder;
    SQL = sql;
    FillGrid(SQL, grid);
    // PostgreSQL cuts a column name at 63 bytes: the headings are the titles themselves.
    for (int index = 0; index < UsedFieldTitles.size(); ++index)
        grid->SetCell(FirstFieldColumn + index, 0, EntryTitle(UsedFieldTitles.at(index)));
    grid->SetColWidth(0, 0);
}

QStringList TCustomer::GetCustomerRow(const QString& guid)
{
    SQL = GetCustomerSelect() + QStringLiteral(" and sGUID='%1' ").arg(SqlEscape(guid));
    DbAccess->OpenQuery(SQL);
    const TResultSet& data = DbAccess->QueryData;
    QStringList row;
    for (int column = 0; column < data.FieldCount(); ++column)
        row.append(data.Fields(column).AsString());
    return row;
}

void TCustomer::GetQueryFields(QStringList& titles) const
{
    titles.clear();
    for (const QString& entry : UsedFieldTitles)
        titles.append(EntryTitle(entry));
}

// Time-ordered GUIDs (version 7: the milliseconds since 1970, then 74
// random bits): customers created together sit together in the key index, so
// a large import touches a few of its pages instead of every one. The random
// bits come from the kernel in blocks, since a request per GUID costs more
// than the rest of an imported row; 256 bytes is the most a request is sure
// to get whole.
QString TCustomer::NewGuidString()
{
    constexpr std::size_t RandomBytes = 10;
    thread_local std::array<char, 256> randomBlock;
    thread_local std::size_t used = randomBlock.size();
    if (used + RandomBytes > randomBlock.size()) {
        if (getrandom(randomBlock.data(), randomBlock.size(), 0) != ssize_t(randomBlock.size()))
            throw Exception(QStringLiteral("生成GUID错误！"));
        used = 0;
    }
    std::array<char, 16> bytes;
    const quint64 milliseconds = quint64(QDateTime::currentMSecsSinceEpoch());
    for (int byte = 0; byte < 6; ++byte)
        bytes[byte] = char(milliseconds >> (40 - 8 * byte));
    std::memcpy(bytes.data() + 6, randomBlock.data() + used, RandomBytes);
    used += RandomBytes;
    bytes[6] = char(0x70 | (bytes[6] & 0x0F)); // the version
    bytes[8] = char(0x80 | (bytes[8] & 0x3F)); // the variant
    const QUuid guid = QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // Upper case as ASCII: QString's Unicode case mapping costs more than the rest.
    return QString::fromLatin1(guid.toByteArray(QUuid::WithoutBraces).toUpper());
}

QString CustomerNameProblem(const QString& title1, const QString& title2, const QString& text1, const QString& text2)
{
    if (!text1.trimmed().isEmpty() || !text2.trimmed().isEmpty())
        return QString();
    if (!title1.isEmpty() && !title2.isEmpty())
        return QStringLiteral("客户信息 %1或%2 必须填一个!").arg(title1, title2);
    // Only one of the two fields is in use: that one must not be empty, though blanks will do.
    const QString& required = title1.isEmpty() ? text2 : text1;
    if (!required.isEmpty())
        return QString();
    return QStringLiteral("%1 不能为空!").arg(title1.isEmpty() ? title2 : title1);
}
