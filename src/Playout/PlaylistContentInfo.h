#pragma once

// TPlaylistContentInfo: what a playback control knows of its content's
// source: the provider, the base content (the playlist as last loaded or
// saved) with its version, and whether the playlist was changed locally.
// The base content always shares the content info's lock, which the
// playback control makes its own. A load may hand over the base content as
// its stored form: the playlist is filled from it when it is first asked
// for, so a load copies its items once (into the control), not twice. A
// load may even hand over only the way to make that stored form (its
// owner's content as loaded), made under the lock at the first need.

#include "Foundation/Mutex.h"
#include "Foundation/PersistentStorage.h"
#include "Playout/PlaylistContentIntf.h"

#include <atomic>
#include <functional>

class TPlaylistContentInfo : public TUpdateObject, public virtual IPlaylistContentInfo
{
    KV_CLASS(TPlaylistContentInfo, TUpdateObject)

public:
    // iMutex: the lock to share (null: a lock of its own).
    TPlaylistContentInfo(IInstanceData* iInstance, TRef<IMutex> iMutex);

    TRef<IPlaylistContentProvider> GetProvider() const override;
    void SetProvider(IPlaylistContentProvider* iValue) override;
    // Filled first from a stored form handed over and not taken yet.
    TRef<IPlaylist> GetBaseContent() const override;
    // The base content becomes iStored (never changed afterwards), read
    // into the playlist on the first GetBaseContent; null drops what was
    // handed over and not taken yet.
    void SetStoredBaseContent(TRef<IPersistentObject> iStored);
    // The base content becomes what iMake returns, called once under the
    // lock at the first GetBaseContent or MakeStoredBaseContent; its
    // caller keeps what iMake reads unchanged until then (and calls
    // MakeStoredBaseContent before it changes it). Replaced by the next
    // SetStoredBaseContent or SetStoredBaseContentSource.
    void SetStoredBaseContentSource(std::function<TRef<IPersistentObject>()> iMake);
    // Runs the source handed over and not called yet (nothing else).
    void MakeStoredBaseContent();
    TPlaylistVersionInfo GetBaseVersionInfo() const override;
    void SetBaseVersionInfo(const TPlaylistVersionInfo& iValue) override;
    TPlaylistContentStatusFlags GetStatusFlags() const override;
    void SetStatusFlags(TPlaylistContentStatusFlags iValue) override;

protected:
    ~TPlaylistContentInfo() override;

    void AfterConstruction() override;
    // The base content follows.
    void SetMutex(TRef<IMutex> iMutex) override;

private:
    TRef<IMutex> fSharedMutex;
    TRef<IPlaylistContentProvider> fProvider;
    TRef<IPlaylist> fBaseContent;
    // What fBaseContent is to become; guarded by the lock.
    mutable TRef<IPersistentObject> fStoredBaseContent;
    // What makes fStoredBaseContent when it is first needed; guarded by the lock.
    mutable std::function<TRef<IPersistentObject>()> fStoredBaseContentSource;
    // Whether either of them is set, readable without the lock.
    mutable std::atomic<bool> fHasStoredBaseContent{false};
    TPlaylistVersionInfo fBaseVersionInfo;
    TPlaylistContentStatusFlags fStatusFlags;
};
