#pragma once

// TInnerPlaylist: the base of the playlists an item holds (a container's
// inner playlist, a region's content, an embedded playlist). It records
// every holder it takes in with the holders' graph (Playlist/ContainerNesting.h),
// so no item ends up inside itself or nests too deep, and lets go of the
// links when items leave.

#include "Playlist/Playlists/Playlist.h"

class TInnerPlaylist : public TPlaylist
{
    KV_CLASS(TInnerPlaylist, TPlaylist)

public:
    using TPlaylist::TPlaylist;

    // The item whose content this is (not counted), set by it once it is
    // made and cleared when it goes; a copy of the list has none.
    void SetHolder(IPlaylistItem* iHolder);

protected:
    ~TInnerPlaylist() override;

    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    void UnlinkItems();

    IPlaylistItem* fHolder = nullptr;
};
