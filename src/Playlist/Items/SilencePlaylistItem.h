#pragma once

// A stretch of silence of the item's duration. It plays as an ordinary
// file-data source over a virtual WAV file of digital silence, so cue
// positions, fades, padding and the volume envelope behave as for a file.

#include "Playlist/Items/CueablePlaylistItem.h"

class TSilencePlaylistItem : public TCueablePlaylistItem,
                             public virtual IDBAddablePlaylistItem,
                             public virtual IAddablePlaylistItem,
                             public virtual ISilencePlaylistItem
{
    KV_CLASS(TSilencePlaylistItem, TCueablePlaylistItem)

public:
    using TCueablePlaylistItem::TCueablePlaylistItem;

    // Cueable, with an editable duration.
    TPlaylistItemCapabilities GetCapabilities() const override;
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;

protected:
    ~TSilencePlaylistItem() override = default;

    void SetDefaults() override;
    TRef<IStrings> DoConsistencyCheck() const override;
};
