/*
 * Pairs each watched pop-up with a snapshot of its reminder's row, taken when Watch is called;
 * CheckPopups compares every snapshot with the database and closes pop-ups whose row differs.
 */
#include "alampopupwatch.h"

#include "alampopup.h"

#include "data/dbaccess.h"

#include <algorithm>

void TAlamPopupWatch::Watch(TFormShowAlam* popup)
{
    const QString select = QStringLiteral("select * from Alam where ID=%1 ").arg(popup->AlamId.toLongLong());
    DbAccess->OpenQuery(select);
    TLoadedRecord reminder;
    reminder.Add(select, DbAccess->QueryData);
    m_watched.push_back({popup, reminder});
}

void TAlamPopupWatch::CheckPopups()
{
    // A closed pop-up has been deleted, so its QPointer is null; such entries go before the loop
    // dereferences popup.
    m_watched.erase(
        std::remove_if(m_watched.begin(), m_watched.end(), [](const Watched& watched) { return !watched.popup; }),
        m_watched.end());
    for (Watched& watched : m_watched) {
        if (watched.reminder.Compare() != TStoredState::AsLoaded)
            watched.popup->close();
    }
}
