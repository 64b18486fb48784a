#pragma once

// Endless silence: a playable item whose source plays nothing, never ends on
// its own and stops only when stopped or faded out. The playout puts one
// ahead of a fixed-time item that automation reaches too early, so the
// playlist waits for the fixed time.

#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Items/PlayablePlaylistItem.h"

class TInfiniteSilencePlaylistItem : public TPlayablePlaylistItem,
                                     public virtual IDBAddablePlaylistItem,
                                     public virtual IAddablePlaylistItem,
                                     public virtual IInfiniteSilencePlaylistItem
{
    KV_CLASS(TInfiniteSilencePlaylistItem, TPlayablePlaylistItem)

public:
    using TPlayablePlaylistItem::TPlayablePlaylistItem;

    // A TInfiniteSilenceAudioSource.
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;

protected:
    ~TInfiniteSilencePlaylistItem() override = default;

    void SetDefaults() override;
};

// Plays nothing until stopped. A fade-out ends it when its time has passed:
// each fade draws a new identifier and posts itself a delayed end-of-fade
// with it, so only the latest fade's end counts.
class TInfiniteSilenceAudioSource : public TBaseAudioSource
{
    KV_CLASS(TInfiniteSilenceAudioSource, TBaseAudioSource)

public:
    using TBaseAudioSource::TBaseAudioSource;

protected:
    ~TInfiniteSilenceAudioSource() override = default;

    void DoProcessMessage(const TMessageRec& iMessage) override;
    // A fade of an earlier play must not end this one.
    void DoStart() override;
    void DoFadeOut(double iDuration) override;

private:
    // Of the latest fade-out; -1 matches none.
    qint32 fFadeID = 0;
};
