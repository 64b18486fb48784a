/*
 * Hands the track and action marker classes to the given factory, both at priority 0, track
 * markers first.
 */
#include "Playlist/Items/CueData/CueDataItemClasses.h"

#include "Classes/Objects/Module.h"
#include "Playlist/Items/CueData/ActionsCueDataItem.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"

void RegisterCueDataItemClasses(IFactory& iFactory)
{
    ProvideClass(&iFactory, ClassOf<TTrackCueDataItem>(), 0);
    ProvideClass(&iFactory, ClassOf<TActionsCueDataItem>(), 0);
}
