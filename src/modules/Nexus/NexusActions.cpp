/*
 * Carries out two playlist actions that differ only in their last call. DoExecute of the base
 * class looks up the first Nexus database and the playback control with index 0, then hands both
 * to the DoRun of the action at hand. If no such database exists, an exception ends the action
 * before the engine is asked for.
 */
#include "modules/Nexus/NexusActions.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/UpdateObject.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "modules/Nexus/NexusDatabase.h"

KV_DEFINE_CLASS(TBaseNexusAction, [](TClassInfoBuilder<TBaseNexusAction>& b) {
    b.Attribute(ClassCategoryAttribute(QStringLiteral("MusicMaster")));
})

KV_DEFINE_CLASS(TNexusSyncAction, [](TClassInfoBuilder<TNexusSyncAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusSync")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Synchronize Playlist")));
})

KV_DEFINE_CLASS(TNexusUpdateUnscheduledPositionsAction,
                [](TClassInfoBuilder<TNexusUpdateUnscheduledPositionsAction>& b) {
                    b.Attribute(ClassIDAttribute(QStringLiteral("NexusUpdateUnscheduledPositions")));
                    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Update unscheduled positions")));
                })

TBaseNexusAction::~TBaseNexusAction() = default;
TNexusSyncAction::~TNexusSyncAction() = default;
TNexusUpdateUnscheduledPositionsAction::~TNexusUpdateUnscheduledPositionsAction() = default;

TRef<INexusDatabase> FirstNexusDatabase(IInstanceData* iInstance)
{
    IDatabaseList* databases = iInstance->GetDatabases();
    TRef<INexusDatabase> found;
    if (databases) {
        // Locking is optional: a list without IUpdateObject is read without it.
        const TRef<IUpdateObject> lock = Query<IUpdateObject>(databases);
        if (lock)
            lock->BeginRead();
        // Ends the read on leaving the block, also by an exception. Being declared after lock, it
        // is destroyed first, so the object is still held when EndRead runs.
        struct TEndRead
        {
            IUpdateObject* Lock;
            ~TEndRead()
            {
                if (Lock)
                    Lock->EndRead();
            }
        } endRead{lock.Get()};
        // Stops at the first match, so the list order decides between several Nexus databases. The
        // reference stays valid after the read lock ends.
        for (int i = 0; i < databases->GetCount() && !found; ++i)
            found = Query<INexusDatabase>(databases->GetItem(i).Get());
    }
    if (!found)
        throw EMessage(QStringLiteral("Nexus database not found"));
    return found;
}

void TBaseNexusAction::DoExecute(int, double)
{
    const TRef<INexusDatabase> database = FirstNexusDatabase(Instance());
    const TRef<IPlayoutEngine> engine = GetPlayoutEngine(Instance());
    const TRef<IPlaybackControl> control = engine->GetPlaybackControl(0);
    // The local references keep both objects alive while DoRun works with plain pointers.
    DoRun(database.Get(), control.Get());
}

void TNexusSyncAction::DoRun(INexusDatabase* iDatabase, IPlaybackControl* iControl)
{
    iDatabase->SyncPlaybackControl(iControl);
}

void TNexusUpdateUnscheduledPositionsAction::DoRun(INexusDatabase* iDatabase, IPlaybackControl* iControl)
{
    // The control must also implement IPlaylist. The temporary reference lasts until the call
    // returns.
    iDatabase->UpdateUnscheduledPositions(QueryForced<IPlaylist>(iControl).Get());
}
