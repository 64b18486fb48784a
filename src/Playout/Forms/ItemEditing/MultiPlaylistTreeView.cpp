/*
 * Fills the time cell of a grid row by combining the row's item with its metadata.
 */
#include "Playout/Forms/ItemEditing/MultiPlaylistTreeView.h"

#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

void TMultiPlaylistTreeView::DoGetTimeValue(const TListTreeNode& iNode, TDateTime& ioValue) const
{
    ioValue = TDateTime(-1);
    if (iNode.Parent != Model()->Root())
        return;
    const IPlaylistItem* item = dynamic_cast<const IPlaylistItem*>(iNode.Item.Get());
    const TRef<IMultiPlaylistItemMetadata> metadata = Query<IMultiPlaylistItemMetadata>(iNode.Metadata.Get());
    // A cue-in of 2.5 s and an offset of 10 s give 12.5 s; when either object is absent, the -1
    // stays.
    if (item && metadata)
        ioValue = SecondsToDateTime(item->GetCuePosition(ptCueIn) + metadata->GetOffset());
}
