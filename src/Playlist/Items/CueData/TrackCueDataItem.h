#pragma once

// TTrackCueDataItem ("Track", "Track Marker"): a track that starts at the
// marker's position inside a longer recording, with the texts and type the
// play log records for it when playback passes it. Stored as child elements
// "Title", "Artist", "Filename", "DatabaseID", "Attributes" (Item/Name/Value)
// and "ItemType" (the type's key), each left out at its default.

#include "Playlist/Items/CueData/BaseCueDataItem.h"
#include "Playlist/Items/CueData/CueDataIntf.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>

class IStrings;

class TTrackCueDataItem : public TBaseCueDataItem, public virtual IAddableCueDataItem, public virtual ITrackCueDataItem
{
    KV_CLASS(TTrackCueDataItem, TBaseCueDataItem)

public:
    // The item type starts as the factory's default type of track markers
    // (pitUnknown without a factory).
    explicit TTrackCueDataItem(IInstanceData* iInstance);

    QString GetTitle() const override;
    void SetTitle(const QString& iValue) override;
    QString GetArtist() const override;
    void SetArtist(const QString& iValue) override;
    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;
    QString GetDatabaseID() const override;
    void SetDatabaseID(const QString& iValue) override;
    TRef<IStrings> GetAttributes() const override;
    void SetAttributes(const IStrings* iValue) override;
    TPlaylistItemType GetItemType() const override;
    void SetItemType(TPlaylistItemType iValue) override;

protected:
    ~TTrackCueDataItem() override;

    void SetDefaults() override;
    // "Artist - Title", or whichever of the two is set.
    QString DoGetParameters() const override;

private:
    QString fTitle;
    QString fArtist;
    QString fFilename;
    QString fDatabaseID;
    TRef<IStrings> fAttributes;
    TPlaylistItemType fItemType = pitUnknown;
};
