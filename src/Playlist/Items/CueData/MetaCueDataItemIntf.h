#pragma once

// A cue data entry that refers to a whole playlist item (an item placed
// inside another one's cue data).

#include "Playlist/Items/CueData/CueDataIntf.h"

class IPlaylistItem;

class IMetaCueDataItem : public virtual ICueDataItem
{
    KV_INTERFACE_ID("{9AD0BB11-997E-45C5-85E7-915111E99F93}")
public:
    virtual TRef<IPlaylistItem> GetItem() const = 0;

protected:
    ~IMetaCueDataItem() override = default;
};
