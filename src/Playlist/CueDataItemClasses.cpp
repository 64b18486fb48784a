/*
 * Registers one class, TTrackCueDataItem, under three interface identities, so a factory request
 * for any of them is served by an adapter for that class.
 */
#include "Playlist/CueDataItemClasses.h"

#include "Classes/FactoryIntf.h"
#include "Classes/InstanceObject.h"
#include "Playlist/CueDataIntf.h"
#include "Playlist/TrackCueDataItem.h"

void RegisterCueDataItemClasses(IFactory& iFactory)
{
    const TClass track = ClassOf<TTrackCueDataItem>();
    for (const QUuid& identity :
         {ICueDataItem::InterfaceID(), IAddableCueDataItem::InterfaceID(), ITrackCueDataItem::InterfaceID()})
        iFactory.RegisterClass(identity, TInstanceObject::CreateAdapter(track), 0);
}
