#pragma once

// A network stream (or a test signal) played for exactly the item's duration, so it can be scheduled like a file.
// URLs of the form "sine:..." and "pink:..." play the built-in test signals.

#include "Playlist/Items/CueablePlaylistItem.h"

#include <QString>

class TStreamPlaylistItem : public TCueablePlaylistItem,
                           public virtual IDBAddablePlaylistItem,
                           public virtual IAddablePlaylistItem,
                           public virtual IFiniteStreamPlaylistItem
{
    KV_CLASS(TStreamPlaylistItem, TCueablePlaylistItem)

public:
    using TCueablePlaylistItem::TCueablePlaylistItem;

    QString GetURL() const override;
    void SetURL(const QString& iValue) override;
    qint32 GetTimeout() const override;
    void SetTimeout(qint32 iValue) override;
    qint32 GetFadeIn() const override;
    void SetFadeIn(qint32 iValue) override;
    qint32 GetSilenceDetection() const override;
    void SetSilenceDetection(qint32 iValue) override;
    // Cueable, with an editable duration.
    TPlaylistItemCapabilities GetCapabilities() const override;
    // The URL.
    QString GetSummary() const override;
    // A wrapper of the item's duration over the engine's stream source.
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;

protected:
    ~TStreamPlaylistItem() override = default;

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
