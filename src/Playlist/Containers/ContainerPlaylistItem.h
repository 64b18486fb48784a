#pragma once

// Containers that hold one inner playlist: TBaseContainerPlaylistItem, the
// base of the plain, hook and advertising containers, its inner playlist
// TContainerPlaylist, and TContainerPlaylistItem, the container the user
// makes ("Container").
//
// The inner playlist is made by the container, never replaced, and shares
// the container's lock; it does not own its items, which keep their own
// locks (lock order: the container, then an inner item). Its changes reach
// the container's queue and are held back to the end of the delivered
// batch, so a burst of inner edits rebuilds the layout once.

#include "Playlist/Containers/AggregatedPlaylistItem.h"
#include "Playlist/Containers/InnerPlaylist.h"

// The inner playlist of a container: stores no per-item metadata (the items
// get fresh metadata when loaded) and times its items from 0 (the
// container's start).
class TContainerPlaylist : public TInnerPlaylist
{
    KV_CLASS(TContainerPlaylist, TInnerPlaylist)

public:
    explicit TContainerPlaylist(IInstanceData* iInstance);

protected:
    ~TContainerPlaylist() override;

    TDateTime GetCalculationBaseTime() const override;
};

class TBaseContainerPlaylistItem : public TAggregatedPlaylistItem,
                                   public virtual ISinglePlaylistAggregatedPlaylistItem,
                                   public virtual IContainerLikePlaylistItem
{
    KV_CLASS(TBaseContainerPlaylistItem, TAggregatedPlaylistItem)

public:
    explicit TBaseContainerPlaylistItem(IInstanceData* iInstance);

    // The inner playlist itself, without a lock.
    TRef<IPlaylist> GetPlaylist() override;
    // Seconds; stored and offered only.
    double GetInnerFadeDuration() const;
    void SetInnerFadeDuration(double iValue);
    // The inner items' regions.
    TSetOfByte GetRegions(quint8 iDefault) const override;

protected:
    ~TBaseContainerPlaylistItem() override;

    // Item type container, the automatic start-next, inner fade 2 s.
    void SetDefaults() override;
    void AfterConstruction() override;
    void SetMutex(TRef<IMutex> iMutex) override;
    // A change of the inner playlist is a content change, at the end of the batch.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // "summary: message" per erroneous inner item, each line ended.
    void DoErrorCheck(QString& oResult) override;
    void DoTraverse(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                    const TSetOfByte& iRegions, const TPlaylistItemPath& iPath) override;
    bool DoIsContentEmpty(bool iUseRegionMapping) const override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

    double fInnerFadeDuration = 2.0;

private:
    // The same object as fPlaylist, which the field declaration needs as an interface.
    TContainerPlaylist* fInner = nullptr;
    TRef<IPlaylist> fPlaylist;
};

// The plain container: its inner items one after another.
class TContainerPlaylistItem : public TBaseContainerPlaylistItem,
                               public virtual IDBAddablePlaylistItem,
                               public virtual IAddablePlaylistItem,
                               public virtual IContainerPlaylistItem
{
    KV_CLASS(TContainerPlaylistItem, TBaseContainerPlaylistItem)

public:
    using TBaseContainerPlaylistItem::TBaseContainerPlaylistItem;

    TRef<IPlaylist> GetPlaylist() override { return TBaseContainerPlaylistItem::GetPlaylist(); }
    double GetInnerFadeDuration() const override { return TBaseContainerPlaylistItem::GetInnerFadeDuration(); }
    void SetInnerFadeDuration(double iValue) override { TBaseContainerPlaylistItem::SetInnerFadeDuration(iValue); }

protected:
    ~TContainerPlaylistItem() override;

    // Titled "Container".
    void SetDefaults() override;
    // The inner playlist from offset 0; the error items counted.
    TRef<IMultiPlaylist> DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;
};
