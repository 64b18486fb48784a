#pragma once

// A live input, the record device routed to "LiveFeed_Input<n>", played
// until it is stopped, faded out, or its source ends.

#include "Playlist/Items/PlayablePlaylistItem.h"

class TInfiniteLiveFeedPlaylistItem : public TPlayablePlaylistItem,
                                     public virtual IDBAddablePlaylistItem,
                                     public virtual IAddablePlaylistItem,
                                     public virtual IInfiniteLiveFeedPlaylistItem
{
    KV_CLASS(TInfiniteLiveFeedPlaylistItem, TPlayablePlaylistItem)

public:
    using TPlayablePlaylistItem::TPlayablePlaylistItem;

    qint32 GetRecordDeviceIndex() const override;
    void SetRecordDeviceIndex(qint32 iValue) override;
    double GetDelay() const override;
    void SetDelay(double iValue) override;
    qint32 GetFadeIn() const override;
    void SetFadeIn(qint32 iValue) override;
    qint32 GetSilenceDetection() const override;
    void SetSilenceDetection(qint32 iValue) override;
    // The engine's record-device source.
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;

protected:
    ~TInfiniteLiveFeedPlaylistItem() override = default;

private:
    qint32 fRecordDeviceIndex = 1;
    double fDelay = 0.0;
    qint32 fFadeIn = 0;
    qint32 fSilenceDetection = 0;
};
