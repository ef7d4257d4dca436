#pragma once

#include <QString>

#include <functional>

// How a save found a record that a window had loaded.
enum class TStoredState { AsLoaded, Changed, Gone };

// What the operator is told of a record another workstation changed or deleted.
struct TOverwriteTexts
{
    // Asked whether the window's values overwrite the other workstation's.
    QString changed;
    QString gone;
};

// Saves a record a window loaded, never silently over another workstation's
// change: save stores the window's values when the record is stored as last
// seen and tells how it found it. A changed record asks (No is the default):
// Yes takes what is stored as seen (takeStored) and saves again; No reloads
// the window with the stored values. A deleted one is said, and the window
// keeps its texts. True when the values were saved.
bool SaveLoadedRecord(const TOverwriteTexts& texts, const std::function<TStoredState()>& save,
                      const std::function<void()>& takeStored, const std::function<void()>& reload);
