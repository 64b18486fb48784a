/*
 * Keeps the links between a holder and the items in its playlist in step with the list's content:
 * inserting links, removing unlinks, and a change of holder relinks everything.
 */
#include "Playlist/Containers/InnerPlaylist.h"

#include "Playlist/Containers/ContainerNesting.h"

KV_DEFINE_CLASS(TInnerPlaylist, [](TClassInfoBuilder<TInnerPlaylist>&) {})

TInnerPlaylist::~TInnerPlaylist()
{
    UnlinkItems();
}

void TInnerPlaylist::SetHolder(IPlaylistItem* iHolder)
{
    RunInRead([&] {
        // Must run before fHolder changes, because UnlinkItems names the old holder.
        UnlinkItems();
        fHolder = iHolder;
        for (int index = 0; index < ItemCount(); ++index)
            LinkContainerItem(fHolder, DoGetPlaylistItem(index));
    });
}

void TInnerPlaylist::UnlinkItems()
{
    for (int index = 0; index < ItemCount(); ++index)
        UnlinkContainerItem(fHolder, DoGetPlaylistItem(index));
}

void TInnerPlaylist::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // The base check comes first, so an item it refuses by raising is never linked.
    TPlaylist::CheckInsert(iItem, iMetadata, iIndex);
    LinkContainerItem(fHolder, QueryForced<IPlaylistItem>(iItem).Get());
}

void TInnerPlaylist::ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TPlaylist::ItemRemoved(iItem, iMetadata, iIndex);
    UnlinkContainerItem(fHolder, QueryForced<IPlaylistItem>(iItem).Get());
}
