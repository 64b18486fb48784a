#include "Playlist/CueDataItemClasses.h"

#include "Classes/Module.h"
#include "Playlist/ActionsCueDataItem.h"
#include "Playlist/TrackCueDataItem.h"

void RegisterCueDataItemClasses(IFactory& iFactory)
{
    ProvideClass(&iFactory, ClassOf<TTrackCueDataItem>(), 0);
    ProvideClass(&iFactory, ClassOf<TActionsCueDataItem>(), 0);
}
