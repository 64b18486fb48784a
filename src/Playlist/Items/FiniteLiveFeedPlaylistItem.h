#pragma once

// A live input, the record device routed to "LiveFeed_Input<n>", played
// for exactly the item's duration.

#include "Playlist/Items/CueablePlaylistItem.h"

class TFiniteLiveFeedPlaylistItem : public TCueablePlaylistItem,
                                   public virtual IDBAddablePlaylistItem,
                                   public virtual IAddablePlaylistItem,
                                   public virtual IFiniteLiveFeedPlaylistItem
{
    KV_CLASS(TFiniteLiveFeedPlaylistItem, TCueablePlaylistItem)

public:
    using TCueablePlaylistItem::TCueablePlaylistItem;

    qint32 GetRecordDeviceIndex() const override;
    void SetRecordDeviceIndex(qint32 iValue) override;
    double GetDelay() const override;
    void SetDelay(double iValue) override;
    qint32 GetFadeIn() const override;
    void SetFadeIn(qint32 iValue) override;
    qint32 GetSilenceDetection() const override;
    void SetSilenceDetection(qint32 iValue) override;
    // Cueable, with an editable duration.
    TPlaylistItemCapabilities GetCapabilities() const override;
    // A wrapper of the item's duration over the engine's record-device source.
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;

protected:
    ~TFiniteLiveFeedPlaylistItem() override = default;

    TRef<IStrings> DoConsistencyCheck() const override;

private:
    qint32 fRecordDeviceIndex = 1;
    double fDelay = 0.0;
    qint32 fFadeIn = 0;
    qint32 fSilenceDetection = 0;
};
