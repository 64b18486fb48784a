#pragma once

// A text command that the instance's remote controller runs when automatic
// playback reaches the item.

#include "Playlist/Items/PlaylistItem.h"

#include <QString>

class TCommandPlaylistItem : public TPlaylistItem,
                             public virtual IDBAddablePlaylistItem,
                             public virtual IAddablePlaylistItem,
                             public virtual ICommandPlaylistItem
{
    KV_CLASS(TCommandPlaylistItem, TPlaylistItem)

public:
    using TPlaylistItem::TPlaylistItem;

    QString GetCommand() const override;
    void SetCommand(const QString& iValue) override;

protected:
    ~TCommandPlaylistItem() override = default;

    void SetDefaults() override;

private:
    QString fCommand;
};
