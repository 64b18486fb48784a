#pragma once

// The playlists the generator works in: real playlists, so their timing
// (start times, effective duration, underrun before a fixed time) is live
// while items are added, whose entries carry the generator's own metadata,
// and the two placeholder items of the passes.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

class IDBTemplateItem;
class IInstanceData;

// An entry's metadata in a working playlist.
class IDBPlaylistGeneratorPlaylistItemMetadata : public virtual IInterface
{
    KV_INTERFACE_ID("{8E1F6C35-2A94-4B7D-9C03-5F2E7A18D6B9}")
public:
    // Stored as "ResetTiming" (default off): the item's timing goes back
    // to normal once the slot's generation has used it.
    virtual bool GetResetTiming() const = 0;
    virtual void SetResetTiming(bool iValue) = 0;

protected:
    ~IDBPlaylistGeneratorPlaylistItemMetadata() override = default;
};

class IDBPlaylistGeneratorPlaylist : public virtual IPlaylist
{
    KV_INTERFACE_ID("{C47A0D92-61E3-4F58-B2A9-0D36E8F4B17C}")
public:
    virtual TRef<IDBPlaylistGeneratorPlaylistItemMetadata> GetSchedulerMetadata(int iIndex) const = 0;

protected:
    ~IDBPlaylistGeneratorPlaylist() override = default;
};

// Stands for a fill entry until the second pass.
class IHandleLaterPlaylistItem : public virtual IInterface
{
    KV_INTERFACE_ID("{1D9B4E76-F205-4A3C-8E61-B7C5092D3FA8}")
public:
    virtual TRef<IDBTemplateItem> GetTemplateItem() const = 0;

protected:
    ~IHandleLaterPlaylistItem() override = default;
};

// Keeps a position in a music fill; removed afterwards.
class IAutoRemovePlaylistItem : public virtual IInterface
{
    KV_INTERFACE_ID("{A6025C18-7E4B-4D91-B3F7-28C9E15A0D64}")

protected:
    ~IAutoRemovePlaylistItem() override = default;
};

// A new, empty working playlist.
TRef<IDBPlaylistGeneratorPlaylist> CreateDBPlaylistGeneratorPlaylist(IInstanceData* iInstance);
TRef<IPlaylistItem> CreateHandleLaterPlaylistItem(IInstanceData* iInstance, IDBTemplateItem* iTemplateItem);
TRef<IPlaylistItem> CreateAutoRemovePlaylistItem(IInstanceData* iInstance);
