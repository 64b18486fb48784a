/*
 * Holds several playlists side by side in one item, kept in a multi-playlist that the instance's
 * factory makes. That multi-playlist shares the item's lock and is observed, so changes in it come
 * back as deferred content changes. Walks and the empty check are passed on to it, and the layout
 * is a fresh multi-playlist filled from it.
 */
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TMultiTrackContainerPlaylistItem, [](TClassInfoBuilder<TMultiTrackContainerPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IMultiTrackContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("MultiTrackContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Multi-Track Container")));
    b.Attribute(ItemCategoryAttribute(picContainer));
    // The tracks are stored under the name "Items", not "Playlist" as in the containers with one
    // inner playlist; files already saved depend on this name.
    b.Field("fPlaylist", &TMultiTrackContainerPlaylistItem::fPlaylist,
            PersistentSerializableAttribute(QStringLiteral("Items"), pidContainerContent, cAllChanges));
})

TMultiTrackContainerPlaylistItem::TMultiTrackContainerPlaylistItem(IInstanceData* iInstance)
    : TAggregatedPlaylistItem(iInstance)
    , fPlaylist(iInstance->GetFactory()->CreateMultiPlaylist())
{
}

TMultiTrackContainerPlaylistItem::~TMultiTrackContainerPlaylistItem() = default;

void TMultiTrackContainerPlaylistItem::SetDefaults()
{
    // The base sets its defaults first, so the type and title below are the ones that stay.
    TAggregatedPlaylistItem::SetDefaults();
    fItemType = pitContainer;
    fTitle = QCoreApplication::translate("Kestrova", "Multi-Track Container");
}

void TMultiTrackContainerPlaylistItem::AfterConstruction()
{
    TAggregatedPlaylistItem::AfterConstruction();
    // Lock first, then observe: by the time messages arrive, the tracks are already guarded by the
    // container's lock.
    fPlaylist->SetSharedLock(ObjectLock().Get());
    MessageQueue()->BeginObserve(fPlaylist.Get());
}

void TMultiTrackContainerPlaylistItem::SetMutex(TRef<IMutex> iMutex)
{
    // iMutex is moved into the base here, so the new lock can only be fetched through ObjectLock()
    // afterwards. Swapping the steps would pass the old lock on to the tracks.
    TAggregatedPlaylistItem::SetMutex(std::move(iMutex));
    if (fPlaylist)
        fPlaylist->SetSharedLock(ObjectLock().Get());
}

TRef<IMultiPlaylist> TMultiTrackContainerPlaylistItem::GetPlaylist()
{
    return fPlaylist;
}

void TMultiTrackContainerPlaylistItem::DoProcessMessage(const TMessageRec& iMessage)
{
    TAggregatedPlaylistItem::DoProcessMessage(iMessage);
    // Deferred, so that a run of track edits delivered in one batch leads to one content change at
    // its end.
    if (IsPlaylistContentChange(iMessage))
        MarkDeferredChanges(cdPIContent);
}

void TMultiTrackContainerPlaylistItem::DoTraverse(const TItemCallbackEx& iBeforeCallback,
                                                  const TItemCallbackEx& iAfterCallback, const TSetOfByte& iRegions,
                                                  const TPlaylistItemPath& iPath)
{
    // Stays in scope for both calls below, so containers met inside the tracks are walked one
    // level deeper.
    const TContainerNestingLevel level(cwWalk);
    TAggregatedPlaylistItem::DoTraverse(iBeforeCallback, iAfterCallback, iRegions, iPath);
    fPlaylist->TraverseEx(iBeforeCallback, iAfterCallback, iPath, iRegions);
}

bool TMultiTrackContainerPlaylistItem::DoIsContentEmpty(bool iUseRegionMapping) const
{
    const TContainerNestingLevel level(cwCheck);
    return fPlaylist->IsContentEmpty(iUseRegionMapping);
}

// Both parameters are unused: no item is filtered out by the blacklist, and the error count stays
// as the caller passed it.
TRef<IMultiPlaylist> TMultiTrackContainerPlaylistItem::DoGetMultiPlaylist(IPlaylist*, int&)
{
    const TContainerNestingLevel level(cwLayout);
    const TRef<IMultiPlaylist> result = Instance()->GetFactory()->CreateMultiPlaylist();
    // The layout is a separate multi-playlist filled by Assign, so the caller never receives
    // fPlaylist itself and adding or removing tracks in the result leaves the stored ones alone.
    result->Assign(fPlaylist.Get());
    return result;
}
