#pragma once

// TPlaylistContentInfo: what a playback control knows of its content's
// source: the provider, the base content (the playlist as last loaded or
// saved) with its version, and whether the playlist was changed locally.
// The base content always shares the content info's lock, which the
// playback control makes its own.

#include "Foundation/Mutex.h"
#include "Playout/PlaylistContentIntf.h"

class TPlaylistContentInfo : public TUpdateObject, public virtual IPlaylistContentInfo
{
    KV_CLASS(TPlaylistContentInfo, TUpdateObject)

public:
    // iMutex: the lock to share (null: a lock of its own).
    TPlaylistContentInfo(IInstanceData* iInstance, TRef<IMutex> iMutex);

    TRef<IPlaylistContentProvider> GetProvider() const override;
    void SetProvider(IPlaylistContentProvider* iValue) override;
    TRef<IPlaylist> GetBaseContent() const override;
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
    TPlaylistVersionInfo fBaseVersionInfo;
    TPlaylistContentStatusFlags fStatusFlags;
};
