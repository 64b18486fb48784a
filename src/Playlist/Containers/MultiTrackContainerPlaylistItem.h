#pragma once

// The multi-track container: items placed on parallel tracks, each at its
// own offset inside the container, played as one item. Its duration is the
// layout's. The multi-playlist is the item's own for its whole life,
// shares its lock and is observed; the audio engine gets a copy, so later
// edits do not disturb a playing source.

#include "Playlist/Containers/AggregatedPlaylistItem.h"

class IMultiTrackContainerPlaylistItem : public virtual IAggregatedPlaylistItem
{
    KV_INTERFACE_ID("{D3F1A86C-4E27-4B9D-A05C-8E6B2F17C943}")
public:
    // The tracks themselves, not a copy: editing it edits the item.
    virtual TRef<IMultiPlaylist> GetPlaylist() = 0;

protected:
    ~IMultiTrackContainerPlaylistItem() override = default;
};

class TMultiTrackContainerPlaylistItem : public TAggregatedPlaylistItem,
                                         public virtual IDBAddablePlaylistItem,
                                         public virtual IAddablePlaylistItem,
                                         public virtual IMultiTrackContainerPlaylistItem
{
    KV_CLASS(TMultiTrackContainerPlaylistItem, TAggregatedPlaylistItem)

public:
    explicit TMultiTrackContainerPlaylistItem(IInstanceData* iInstance);

    TRef<IMultiPlaylist> GetPlaylist() override;

protected:
    ~TMultiTrackContainerPlaylistItem() override;

    // Titled "Multi-Track Container", item type container.
    void SetDefaults() override;
    void AfterConstruction() override;
    void SetMutex(TRef<IMutex> iMutex) override;
    // A change of the tracks is a content change, at the end of the batch.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoTraverse(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                    const TSetOfByte& iRegions, const TPlaylistItemPath& iPath) override;
    bool DoIsContentEmpty(bool iUseRegionMapping) const override;
    // A copy of the tracks; the blacklist is not consulted.
    TRef<IMultiPlaylist> DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;

private:
    TRef<IMultiPlaylist> fPlaylist;
};
