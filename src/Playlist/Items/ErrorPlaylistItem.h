#pragma once

// Stands in a playlist for an item whose making failed: its title carries the
// reason, and its error check always reports it.

#include "Playlist/Items/PlaylistItem.h"

#include <QString>

#include <optional>

class TErrorPlaylistItem : public TPlaylistItem, public virtual IErrorPlaylistItem
{
    KV_CLASS(TErrorPlaylistItem, TPlaylistItem)

public:
    explicit TErrorPlaylistItem(IInstanceData* iInstance);
    // Titled iMessage as it is (empty included).
    TErrorPlaylistItem(IInstanceData* iInstance, QString iMessage);

    static TRef<IPlaylistItem> CreateWithMessage(IInstanceData* iInstance, const QString& iMessage);

    TPlaylistItemCapabilities GetCapabilities() const override;

protected:
    ~TErrorPlaylistItem() override = default;

    void SetDefaults() override;

private:
    std::optional<QString> fMessage;
};
