/*
 * Runs the save loop, telling the operator of a deleted record and asking about a changed one.
 */
#include "overwritequestion.h"

#include "messages.h"

bool SaveLoadedRecord(const TOverwriteTexts& texts, const std::function<TStoredState()>& save,
                      const std::function<void()>& takeStored, const std::function<void()>& reload)
{
    for (;;) {
        switch (save()) {
        case TStoredState::AsLoaded:
            return true;
        case TStoredState::Gone:
            ShowInfo(texts.gone);
            return false;
        case TStoredState::Changed:
            if (!AskYesNo(texts.changed)) {
                reload();
                return false;
            }
            // The loop then saves again; a record changed once more in the meantime is asked about
            // again.
            takeStored();
            break;
        }
    }
}
