/*
 * Provides the track marker and action marker classes to the factory passed in, each at priority
 * 0.
 */
#include "Playlist/Items/CueDataItemClasses.h"

#include "Classes/Objects/Module.h"
#include "Playlist/Items/ActionsCueDataItem.h"
#include "Playlist/Items/TrackCueDataItem.h"

void RegisterCueDataItemClasses(IFactory& iFactory)
{
    ProvideClass(&iFactory, ClassOf<TTrackCueDataItem>(), 0);
    ProvideClass(&iFactory, ClassOf<TActionsCueDataItem>(), 0);
}
