#pragma once

// TCartwallPagePlaylistItem ("CartwallPage", "Cartwall Page"): an item that
// names a cartwall page file, so the page can be listed, stored and dragged
// like any item. It carries no audio: neither playable nor cueable. Stored
// field "Filename", left out while empty.

#include "Cartwall/CartwallPageItemIntf.h"
#include "Playlist/Items/PlaylistItem.h"

class TCartwallPagePlaylistItem : public TPlaylistItem,
                                  public virtual IDBAddablePlaylistItem,
                                  public virtual IAddablePlaylistItem,
                                  public virtual ICartwallPagePlaylistItem
{
    KV_CLASS(TCartwallPagePlaylistItem, TPlaylistItem)

public:
    using TPlaylistItem::TPlaylistItem;

    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;

protected:
    ~TCartwallPagePlaylistItem() override = default;

    // Item type pitCartwallPage.
    void SetDefaults() override;

private:
    QString fFilename;
};
