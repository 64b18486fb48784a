#pragma once

// A network stream (or a test signal) played until it is stopped, faded out, or its source ends (lost connection, silence).
// URLs of the form "sine:..." and "pink:..." play the built-in test signals.

#include "Playlist/Items/PlayablePlaylistItem.h"

#include <QString>

class TInfiniteStreamPlaylistItem : public TPlayablePlaylistItem,
                                   public virtual IDBAddablePlaylistItem,
                                   public virtual IAddablePlaylistItem,
                                   public virtual IInfiniteStreamPlaylistItem
{
    KV_CLASS(TInfiniteStreamPlaylistItem, TPlayablePlaylistItem)

public:
    using TPlayablePlaylistItem::TPlayablePlaylistItem;

    QString GetURL() const override;
    void SetURL(const QString& iValue) override;
    qint32 GetTimeout() const override;
    void SetTimeout(qint32 iValue) override;
    qint32 GetFadeIn() const override;
    void SetFadeIn(qint32 iValue) override;
    qint32 GetSilenceDetection() const override;
    void SetSilenceDetection(qint32 iValue) override;
    // The engine's stream source.
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;

protected:
    ~TInfiniteStreamPlaylistItem() override = default;

    void SetDefaults() override;
    TRef<IStrings> DoConsistencyCheck() const override;
    // The URL's placeholders, stored when they change it.
    void DoExpandVariables(TDateTime iTime, bool& oChanged) override;

private:
    QString fURL;
    qint32 fTimeout = 10;
    qint32 fFadeIn = 0;
    qint32 fSilenceDetection = 0;
};
