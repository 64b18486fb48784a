#pragma once

// TRecycleBinPlaylist: the instance's recycle bin, collecting the items
// removed from the on-air playlists so that a user can find and restore
// them. The playback controls insert what they removed at the top, so the
// newest entries come first; whenever the bin has changed it drops its last
// items until no more than the maximum are left.

#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Playlists/RecycleBinPlaylistIntf.h"

#include <QtGlobal>

class TRecycleBinPlaylist : public TPlaylist, public virtual IRecycleBinPlaylist
{
    KV_CLASS(TRecycleBinPlaylist, TPlaylist)

public:
    // Both take the maximum from the configuration ("Kestrova", section
    // "Options", key "RecycleBinSize", default 100), read only here. The
    // instance's bin is made by the second, not owning its items.
    explicit TRecycleBinPlaylist(IInstanceData* iInstance);
    TRecycleBinPlaylist(IInstanceData* iInstance, bool iOwnsObjects);

    qint32 GetMaxSize() const override;
    void SetMaxSize(qint32 iValue) override;

protected:
    ~TRecycleBinPlaylist() override;

    // Drops the last items beyond the maximum, then runs the playlist's
    // handling, so the times and counts are those of the items kept. All in
    // the same EndUpdate: one change message reports the change and the
    // trimming.
    void IncrementUpdateState() override;

private:
    qint32 fMaxSize;
};
