#pragma once

// TRegionContainerPlaylistItem: different content for different regions of
// a regionalised broadcast. It holds one content playlist per region number
// 1 to 255 (made on first use), an auto-fill method and an optional filler
// item. Played, every output region this instance plays gets the content
// its region mapping names as a track of its own; all tracks start together
// and the shorter ones are filled to the longest by the auto-fill method.
// In single-region mode only the mapped region plays, on the common output.
//
// The content playlists share the container's lock and report their
// changes to its queue; the filler is a plain reference, not observed.
// Its duration follows its longest non-empty region, whatever the mapping.

#include "Playlist/Containers/AggregatedPlaylistItem.h"
#include "Playlist/Containers/InnerPlaylist.h"

#include <array>

// One region's content: timed from the container's start, stored as "RegionContent".
class TRegionContentPlaylist : public TInnerPlaylist
{
    KV_CLASS(TRegionContentPlaylist, TInnerPlaylist)

public:
    using TInnerPlaylist::TInnerPlaylist;

protected:
    ~TRegionContentPlaylist() override;

    TDateTime GetCalculationBaseTime() const override;
};

class TRegionContainerPlaylistItem : public TAggregatedPlaylistItem,
                                     public virtual IDBAddablePlaylistItem,
                                     public virtual IAddablePlaylistItem,
                                     public virtual IRegionContainerPlaylistItem
{
    KV_CLASS(TRegionContainerPlaylistItem, TAggregatedPlaylistItem)

public:
    explicit TRegionContainerPlaylistItem(IInstanceData* iInstance);

    bool HasContent(quint8 iRegion) const override;
    TRef<IPlaylist> GetContent(quint8 iRegion) override;
    TAutoFillMethod GetAutoFillMethod() const override;
    void SetAutoFillMethod(TAutoFillMethod iValue) override;
    TRef<IPlaylistItem> GetFiller() const override;
    // Refuses the container itself or an item holding it.
    void SetFiller(IPlaylistItem* iValue) override;
    // iDefault 0: every region's; else region iDefault's.
    TSetOfByte GetRegions(quint8 iDefault) const override;

protected:
    ~TRegionContainerPlaylistItem() override;

    void SetDefaults() override;
    void SetMutex(TRef<IMutex> iMutex) override;
    // Membership changes of a content and changes of its items are content changes.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // Then, on cdPIContent, the durations of the longest non-empty region.
    void IncrementUpdateState() override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;
    // The regions' items' errors as "summary: message", joined by ", ".
    void DoErrorCheck(QString& oResult) override;
    void DoTraverse(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                    const TSetOfByte& iRegions, const TPlaylistItemPath& iPath) override;
    bool DoIsContentEmpty(bool iUseRegionMapping) const override;
    TRef<IMultiPlaylist> DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;

private:
    // Under the caller's lock; region 0 raises EArgumentOutOfRangeException.
    IPlaylist* GetOrCreateContent(int iRegion);
    // Ends the observation and empties the slot; every change bit.
    void ClearContent(int iRegion);
    void ClearAllContent();
    // The slot's playlist when it holds an item, else null.
    IPlaylist* NonEmptyContent(int iRegion) const;

    // Sets the filler with its link recorded (null: none).
    void ReplaceFiller(TRef<IPlaylistItem> iFiller);

    // Indexed by the region number; slot 0 is never used.
    std::array<TRef<TRegionContentPlaylist>, 256> fContent;
    TAutoFillMethod fAutoFillMethod = afmSilence;
    TRef<IPlaylistItem> fFiller;
};
