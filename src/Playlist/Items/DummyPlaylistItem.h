#pragma once

// A placeholder that takes up time in a playlist; its duration can be edited.

#include "Playlist/Items/PlaylistItem.h"

class TDummyPlaylistItem : public TPlaylistItem,
                           public virtual IDBAddablePlaylistItem,
                           public virtual IAddablePlaylistItem,
                           public virtual IDummyPlaylistItem
{
    KV_CLASS(TDummyPlaylistItem, TPlaylistItem)

public:
    using TPlaylistItem::TPlaylistItem;

    TPlaylistItemCapabilities GetCapabilities() const override;

protected:
    ~TDummyPlaylistItem() override = default;

    void SetDefaults() override;
};
