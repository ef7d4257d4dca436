#include "loadedrecord.h"

#include "dbaccess.h"
#include "resultset.h"

namespace {

const QChar CellSeparator(0x1F);

// The rows as texts; after the record's own row, in a fixed order.
QStringList rowTexts(const TResultSet& rows, bool ownRow)
{
    QStringList texts;
    for (int row = 0; row < rows.RecordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < rows.FieldCount(); ++column)
            cells.append(rows.Cell(row, column));
        texts.append(cells.join(CellSeparator));
    }
    if (!ownRow)
        texts.sort();
    return texts;
}

} // namespace

void TLoadedRecord::Add(const QString& select, const TResultSet& rows)
{
    m_parts.append({select, rowTexts(rows, m_parts.isEmpty())});
}

TStoredState TLoadedRecord::Save(const QString& batch)
{
    return DbExecuteChecked(batch, Check()) ? TStoredState::AsLoaded : m_found;
}

std::function<bool()> TLoadedRecord::Check()
{
    return [this] { return storedAsLoaded(true); };
}

TStoredState TLoadedRecord::Compare()
{
    storedAsLoaded(false);
    return m_found;
}

void TLoadedRecord::TakeStored()
{
    for (int i = 0; i < m_parts.size() && i < m_stored.size(); ++i)
        m_parts[i].rows = m_stored.at(i);
}

// On the server the record's own row is locked until the transaction ends;
// on the local file the transaction holds the write lock already.
bool TLoadedRecord::storedAsLoaded(bool lock)
{
    m_stored.clear();
    for (const Part& part : m_parts) {
        const bool ownRow = m_stored.isEmpty();
        const QString lockClause = lock && ownRow && IsServerDatabase() ? QStringLiteral(" for update") : QString();
        DbAccess->OpenQuery(part.select + lockClause);
        m_stored.append(rowTexts(DbAccess->QueryData, ownRow));
    }
    m_found = TStoredState::AsLoaded;
    for (int i = 0; i < m_parts.size(); ++i) {
        if (i == 0 && m_stored.at(0).isEmpty()) {
            m_found = TStoredState::Gone;
            break;
        }
        if (m_stored.at(i) != m_parts.at(i).rows)
            m_found = TStoredState::Changed;
    }
    return m_found == TStoredState::AsLoaded;
}
