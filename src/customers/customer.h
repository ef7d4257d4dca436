#pragma once

#include "data/loadedrecord.h"
#include "fieldtitles.h"

#include <QString>
#include <QStringList>

#include <array>

class TKespStringGrid;

// Customer records: rows of Customer, keyed by sGUID. The object holds one
// record's values at a time; the editor writes them before a save, and
// LoadCustomer overwrites them.
class TCustomer
{
public:
    // The customer list's columns: the key, the category, then the used fields.
    static const int FirstFieldColumn = 2;

    void InsertCustomer();
    // OperName and CreateDate stay as the insert left them.
    void UpdateCustomer(const QString& guid);
    // The same, only when the customer is stored as loaded; otherwise it
    // changes nothing and tells how it found the customer.
    TStoredState UpdateCustomer(const QString& guid, TLoadedRecord& loaded);
    void DeleteCustomer(const QString& guid);
    // Loaded then holds the row as read, for the checked update.
    void LoadCustomer(const QString& guid);

    // The customer list: sGUID, 所属类别, one column per used field under its
    // title, 操作账号.
    QString GetCustomerSelect() const;
    // An empty category name means every category, a field index of -1 or an
    // empty search text no search; without the right to see other accounts'
    // data only the operator's own customers are listed. Oldest first.
    void FillCustomerList(TKespStringGrid* grid, const QString& typeName, const QString& searchText, int fieldIndex);
    // The list row of one customer, or one empty text per column.
    QStringList GetCustomerRow(const QString& guid);
    // The titles of the used fields; their positions are the field indexes
    // of FillCustomerList.
    void GetQueryFields(QStringList& titles) const;
    // A new key: a GUID in upper case, without braces (36 characters).
    static QString NewGuidString();
    // The columns an insert fills, in order: the key, TypeID, the fourteen
    // fields, OperName.
    static QStringList InsertColumns();
    // Without the right to see other accounts' data, the condition that keeps
    // to the operator's own customers; otherwise empty.
    static QString OwnRowsCondition();

    // Field n (1..14), column Kesp200000+n.
    QString& Kesp(int field) { return m_fields[field - 1]; }
    const QString& Kesp(int field) const { return m_fields[field - 1]; }

    int TypeID = 0;
    QString TypeName;
    QString sGUID;
    QString SQL;
    TLoadedRecord Loaded;

private:
    void buildUpdate(const QString& guid);

    std::array<QString, CustomerFieldCount> m_fields;
};

extern TCustomer* Customer;

// The check that a customer can be told apart by its first two fields, given
// their titles (empty for a field not in use) and texts: the message that
// says what is missing, or an empty text when the customer passes.
QString CustomerNameProblem(const QString& title1, const QString& title2, const QString& text1, const QString& text2);
