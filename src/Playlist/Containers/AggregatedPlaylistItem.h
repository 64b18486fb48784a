#pragma once

// TAggregatedPlaylistItem: the base of every item whose content is laid out
// as a multi-playlist and played through one multi audio source (plain,
// hook and advertising containers, region containers). It builds the
// source of all of them, keeps the layout from which their duration comes
// (rebuilt on every content change, cdPIContent) and reports an unset Start
// Next as the point where the content reaches its last start-next.
//
// A kind supplies DoGetMultiPlaylist, the layout of its content.

#include "Playlist/Items/CueablePlaylistItem.h"

class TAggregatedPlaylistItem : public TCueablePlaylistItem, public virtual IAggregatedPlaylistItem
{
    KV_CLASS(TAggregatedPlaylistItem, TCueablePlaylistItem)

public:
    using TCueablePlaylistItem::TCueablePlaylistItem;

    // Under the read lock; neither reads nor changes the cached layout.
    TRef<IMultiPlaylist> GetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;
    TRef<IMultiPlaylist> GetCachedMultiPlaylist() override;
    // Opens every cueable item nested in the content once, storing each
    // one's length, leaves out the others (and, failsafe, those that fail
    // to open: logged), lays the rest out and has the factory make the multi
    // audio source of it. Raises EContainerIsEmpty "Container is empty."
    // for an empty layout. A nested container built inside this build
    // reuses what the build already opened.
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;

protected:
    ~TAggregatedPlaylistItem() override;

    // On cdPIContent: the cache rebuilt, the duration from it (announced
    // with the same change). A layout that fails is logged; the cache then
    // stays empty and the durations as they were.
    void IncrementUpdateState() override;
    // With the automatic start-next, a Start Next of exactly 0 is the
    // layout's effective duration.
    TCuePositions GetEffectiveCuePositionsEx(TCuePositionTypes iIgnoreCuePositions) const override;

    // A new layout of the content without iBlacklist's items (null: none);
    // oErrorCount is increased by the error items. Called under the item's
    // lock; takes none of its own.
    virtual TRef<IMultiPlaylist> DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) = 0;

    void SetAutoStartNext(bool iValue) { fAutoStartNext = iValue; }
    // Written directly, without change bits.
    void SetLayoutDurations(double iDuration, double iEffectiveDuration);
    double EffectiveDuration() const { return fEffectiveDuration; }

private:
    bool fAutoStartNext = false;
    double fEffectiveDuration = 0.0;
    TRef<IMultiPlaylist> fCachedMultiplaylist;
};
