/*
 * Turns field texts into numbers and times, and keeps a result set's columns, rows and cursor.
 */
#include "resultset.h"

#include "common/exceptions.h"

#include <utility>

int TField::AsInteger() const
{
    bool ok = false;
    const int number = m_value.toInt(&ok);
    return ok ? number : static_cast<int>(m_value.toDouble());
}

QDateTime TField::AsDateTime() const
{
    QDateTime dateTime = QDateTime::fromString(m_value, Qt::ISODate);
    // ISO form with its T separator comes first, then date and time separated by a space, then a
    // date alone at midnight; text matching none gives an invalid QDateTime.
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(m_value, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dateTime.isValid())
        dateTime = QDateTime(QDate::fromString(m_value, Qt::ISODate), QTime(0, 0));
    return dateTime;
}

TField TResultSet::Fields(int column) const
{
    // Past the last row there is no value: it reads as NULL.
    if (Eof() || column < 0 || column >= FieldCount())
        return TField(QString());
    return TField(Cell(m_row, column));
}

TField TResultSet::FieldByName(const QString& name) const
{
    for (int column = 0; column < m_names.size(); ++column) {
        // When names repeat, the first matching column wins.
        if (m_names[column].compare(name, Qt::CaseInsensitive) == 0)
            return Fields(column);
    }
    throw Exception(QStringLiteral("查询结果中没有字段 %1").arg(name));
}

void TResultSet::Assign(QStringList names, QVector<TTextRow> rows)
{
    m_names = std::move(names);
    m_rows = std::move(rows);
    // New rows always start with the cursor on the first row.
    m_row = 0;
}

QVector<TTextRow> TResultSet::TakeRows()
{
    m_row = 0;
    return std::exchange(m_rows, {});
}

void TResultSet::Close()
{
    // Closing drops the column names too, so FieldCount becomes 0 and FieldByName raises for any
    // name.
    m_names.clear();
    m_rows.clear();
    m_row = 0;
}
