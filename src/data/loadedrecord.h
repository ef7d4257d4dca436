#pragma once

#include "common/overwritequestion.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TResultSet;

// A record as a window loaded it, so that its save can tell whether another
// workstation (or another program on the local file) changed or deleted it
// meanwhile. The comparison runs inside the save's own transaction, with the
// record's row locked, so nothing slips in between.
class TLoadedRecord
{
public:
    // Keeps the rows of select as rows holds them (its cursor is not moved).
    // The first select gives the record's own row, the one locked at the save
    // and missing once the record is deleted; later ones rows that belong to
    // it, compared in any order.
    void Add(const QString& select, const TResultSet& rows);
    // Runs batch when the record is stored as loaded; otherwise changes nothing.
    TStoredState Save(const QString& batch);
    // The check of a batch run another way: true when the record is stored as
    // loaded, else Found tells how it was found.
    std::function<bool()> Check();
    TStoredState Found() const { return m_found; }
    // After Changed: what is stored becomes the record as loaded, so the next
    // save overwrites it unless it changes once more.
    void TakeStored();
    // Reads the record now and tells how it is stored, without locking it.
    TStoredState Compare();

private:
    bool storedAsLoaded(bool lock);

    struct Part
    {
        QString select;
        QStringList rows;
    };
    QVector<Part> m_parts;
    QVector<QStringList> m_stored;
    TStoredState m_found = TStoredState::AsLoaded;
};
