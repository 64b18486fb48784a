/*
 * Picks an item's start or stop list, logs what is about to run and hands the list over for
 * asynchronous execution.
 */
#include "Playlist/Items/ItemActions.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

void RunItemActions(IInstanceData* iInstance, IPlaylistItem* iItem, bool iStart, int iDefaultPlaylist,
                    double iTimeOffset)
{
    const TRef<IActionList> actions = iStart ? iItem->GetStartActions() : iItem->GetStopActions();
    // Items without lists (other kinds than the item model's) run nothing.
    if (!actions || actions->IsEmpty())
        return;
    // The log is optional: without one the actions still run.
    if (ISystemLog* log = iInstance->GetSystemLog()) {
        const char* text = iStart ? "Running the start actions of %1: %2" : "Running the stop actions of %1: %2";
        // Both texts go into one arg call, so a "%2" inside the item's summary is not taken for a
        // placeholder.
        log->Log(lcInfo, QCoreApplication::translate("Kestrova", text).arg(iItem->GetSummary(), actions->GetCaptions()));
    }
    actions->ExecuteAsync(iDefaultPlaylist, iTimeOffset);
}
