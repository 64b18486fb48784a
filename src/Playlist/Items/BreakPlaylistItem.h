/*
 * Declares an item that adds no data to TPlaylistItem; its class, its interfaces and the defaults
 * set in SetDefaults are what make it a break.
 */
#pragma once

// A point where automatic playback halts.

#include "Playlist/Items/PlaylistItem.h"

class TBreakPlaylistItem : public TPlaylistItem,
                           public virtual IDBAddablePlaylistItem,
                           public virtual IAddablePlaylistItem,
                           public virtual IBreakPlaylistItem
{
    KV_CLASS(TBreakPlaylistItem, TPlaylistItem)

public:
    using TPlaylistItem::TPlaylistItem;

protected:
    ~TBreakPlaylistItem() override = default;

    void SetDefaults() override;
};
