#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QComboBox;
class QLineEdit;
class TKespStringGrid;

// The quick search of the customer page as the operator types: the grid shows
// only the loaded customers that match the text of edtQuery, in the field
// chosen in cbbQuery or, with its first item "全部字段", in any shown column.
// Typing filters at most once per FilterInterval; clearing the box shows every
// row at once. The database query (Enter, 查询) stays the page's.
class TCustomerQuickSearch : public QObject
{
    Q_OBJECT
public:
    static const QString AllFields;
    static const int FilterInterval; // milliseconds

    TCustomerQuickSearch(QLineEdit* edtQuery, QComboBox* cbbQuery, TKespStringGrid* grid, QObject* parent);

    // The search-field choices: "全部字段", then the titles, "全部字段" chosen.
    void SetFields(const QStringList& titles);
    // The search-field index of the database query: -1 for "全部字段".
    int FieldIndex() const;
    // Filters the grid by the typed text now; the page calls it after every fill.
    void Apply();

signals:
    // The grid shows other rows.
    void filtered();

private:
    void textChanged(const QString& text);

    QLineEdit* m_edit;
    QComboBox* m_fields;
    TKespStringGrid* m_grid;
    QTimer m_pending;
};
