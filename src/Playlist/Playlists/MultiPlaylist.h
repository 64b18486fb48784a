#pragma once

// TMultiPlaylist: items laid out on one time line instead of one after
// another (see IMultiPlaylist in PlaylistIntf.h). Containers that play
// several items at once build their content as one, the multi-item audio
// source plays one, and recorders turn what they recorded into a CUE sheet
// with CreateCueSheet.
//
// Each entry's metadata (TMultiPlaylistItemMetadata) holds its offset, level,
// region and the editors' expanded flag; they are stored with the item (as
// its ID and state are) and copies of the metadata take them along.

#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Items/PlaylistItemMetadata.h"

class TMultiPlaylistItemMetadata : public TPlaylistItemMetadata, public virtual IMultiPlaylistItemMetadata
{
    KV_CLASS(TMultiPlaylistItemMetadata, TPlaylistItemMetadata)

public:
    using TPlaylistItemMetadata::TPlaylistItemMetadata;

    int GetLevel() const override;
    void SetLevel(int iValue) override;
    int GetRegion() const override;
    void SetRegion(int iValue) override;
    bool GetExpanded() const override;
    void SetExpanded(bool iValue) override;
    double GetOffset() const override;
    void SetOffset(double iValue) override;

protected:
    ~TMultiPlaylistItemMetadata() override;

private:
    int fLevel = 0;
    int fRegion = 0;
    bool fExpanded = false;
    double fOffset = 0.0;
};

class TMultiPlaylist : public TPlaylist, public virtual IMultiPlaylist
{
    KV_CLASS(TMultiPlaylist, TPlaylist)

public:
    using TPlaylist::TPlaylist;
    using TPlaylist::GetRegions;

    TRef<IMultiPlaylistItemMetadata> GetMultiPlaylistMetadata(int iIndex) const override;
    TSetOfByte GetRegions() const override;
    void AddItem(IPlaylistItem* iItem, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                 IPlaylist* iBlacklist) override;
    void AddPlaylist(IPlaylist* iList, double iOffset, bool iExpand, quint8 iRegion, int iLevel, double iExtraOffset,
                     IPlaylist* iBlacklist) override;
    void AddMultiPlaylist(IMultiPlaylist* iList, double iOffset, bool iExpand, quint8 iRegion, int iLevel,
                          IPlaylist* iBlacklist) override;
    TRef<IStrings> CreateCueSheet(const QString& iFilename, double iMinCueIn, const TSetOfByte& iRegions,
                                  TPlaylistItemTypes iItemTypes) const override;

protected:
    ~TMultiPlaylist() override;

    TRef<IInterface> CreateMetadata(IInterface* iItem) override;
    // Only the durations: to the latest fade end and to the latest playback
    // end over all entries, from 0.
    void CalculateTimes(TDateTime iBaseTime) override;
    // Its own calculation is a few sums: it runs at once.
    bool DefersTimeCalculation() const override;

private:
    // One entry, or with iExpand an aggregated item's content one level deeper.
    struct TEntryToAdd
    {
        TRef<IPlaylistItem> Item;
        double Offset = 0.0;
        quint8 Region = 0;
        int Level = 0;
    };

    // Collect outside this list's lock; AddEntries adds in one update.
    void CollectMultiPlaylist(QList<TEntryToAdd>& ioEntries, IMultiPlaylist* iList, double iOffset, bool iExpand,
                              quint8 iRegion, int iLevel);
    // An aggregated item is expanded to its content when iExpand.
    void CollectEntry(QList<TEntryToAdd>& ioEntries, const TRef<IPlaylistItem>& iItem, double iOffset, bool iExpand,
                      quint8 iRegion, int iLevel);
    void AddEntries(const QList<TEntryToAdd>& iEntries);
    IMultiPlaylistItemMetadata* DoGetMultiPlaylistMetadata(int iIndex) const;
};
