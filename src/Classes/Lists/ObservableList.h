#pragma once

// TObservableList: the base list that watches its items. It observes every
// item (and, when asked, every item's metadata), merges the change messages
// its queue delivers per object, and after the last message of a delivery
// batch passes them on in one forwarded message per kind, whose payload
// names each changed object once with the OR of its bits. A burst of item
// changes thus reaches the views as one list change message (cdListItem
// and/or cdListMetadata), one forwarded item-change message and one
// forwarded metadata-change message, posted in that order before the list
// unlocks.
//
// Metadata changes are recorded under the ID of their item, not of the
// metadata object.

#include "Classes/Lists/BaseList.h"
#include "Classes/Messaging/KestrovaTypes.h"

#include <QHash>

#include <vector>

// An item changed.
inline constexpr quint32 cdListItem = 0x2;
// The metadata of an item changed.
inline constexpr quint32 cdListMetadata = 0x4;

// The ExtData of a forwarded change message.
class IObjectsChangeMessagePayload : public virtual IInterface
{
    KV_INTERFACE_ID("{5D2F8B14-9C6E-4A37-B0D1-7E3A6C9F2B85}")
public:
    // One entry per object, in no defined order.
    virtual TObjectChangesArray GetChanges() const = 0;
    // The OR of all entries' bits.
    virtual quint32 GetAllChangedDetails() const = 0;

protected:
    ~IObjectsChangeMessagePayload() override = default;
};

class TObjectsChangeMessagePayload final : public TRefCounted, public IObjectsChangeMessagePayload
{
public:
    explicit TObjectsChangeMessagePayload(TObjectChangesArray iChanges);

    TObjectChangesArray GetChanges() const override { return fChanges; }
    quint32 GetAllChangedDetails() const override { return fAllChangedDetails; }

private:
    ~TObjectsChangeMessagePayload() override = default;

    const TObjectChangesArray fChanges;
    quint32 fAllChangedDetails = 0;
};

// Beside the changes, of a message about many items at once (the times a
// calculation wrote): a receiver that reads every item again from
// FirstItem on, in list order, need look only at the Singles one by one.
class IBulkChangeMessagePayload : public virtual IInterface
{
    KV_INTERFACE_ID("{3E7A1C52-8D4B-4F09-A6E2-91B5D07C4F38}")
public:
    virtual TObjectID GetFirstItem() const = 0;
    virtual TObjectChangesArray GetSingles() const = 0;

protected:
    ~IBulkChangeMessagePayload() override = default;
};

class TBulkChangeMessagePayload final : public TRefCounted,
                                        public IObjectsChangeMessagePayload,
                                        public IBulkChangeMessagePayload
{
public:
    TBulkChangeMessagePayload(TObjectChangesArray iChanges, quint32 iAllChangedDetails, TObjectID iFirstItem,
                              TObjectChangesArray iSingles);

    TObjectChangesArray GetChanges() const override { return fChanges; }
    quint32 GetAllChangedDetails() const override { return fAllChangedDetails; }
    TObjectID GetFirstItem() const override { return fFirstItem; }
    TObjectChangesArray GetSingles() const override { return fSingles; }

private:
    ~TBulkChangeMessagePayload() override = default;

    const TObjectChangesArray fChanges;
    const quint32 fAllChangedDetails;
    const TObjectID fFirstItem;
    const TObjectChangesArray fSingles;
};

// Change bits collected per object ID.
class TObjectChangesDict
{
public:
    // ORs iChanges into the object's entry (made when missing).
    void Merge(TObjectID iObjectID, quint32 iChanges);
    // The object's bits (0 when none) and its entry gone.
    quint32 Take(TObjectID iObjectID);
    bool IsEmpty() const { return fChanges.isEmpty(); }
    void Clear() { fChanges.clear(); }
    // In the dictionary's own order.
    TObjectChangesArray ToChangesArray() const;

private:
    QHash<TObjectID, quint32> fChanges;
};

// The message kinds a list class receives from its items and forwards to its
// observers.
class ReceivedItemChangeMessageAttribute : public TSingleAttribute<TMessageType>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ForwardedItemChangeMessageAttribute : public TSingleAttribute<TMessageType>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ReceivedMetadataChangeMessageAttribute : public TSingleAttribute<TMessageType>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ForwardedMetadataChangeMessageAttribute : public TSingleAttribute<TMessageType>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TObservableListClassConfig : public TBaseListClassConfig
{
    KV_CLASS(TObservableListClassConfig, TBaseListClassConfig)

public:
    explicit TObservableListClassConfig(TClass iClass);

    // Default MSG_CHANGE.
    TMessageType ReceivedItemChangeMessage() const { return fReceivedItemChangeMessage; }
    // Default MSG_LIST_ITEMCHANGE.
    TMessageType ForwardedItemChangeMessage() const { return fForwardedItemChangeMessage; }
    // Default MSG_METADATA_CHANGE.
    TMessageType ReceivedMetadataChangeMessage() const { return fReceivedMetadataChangeMessage; }
    // Default MSG_LIST_METADATACHANGE.
    TMessageType ForwardedMetadataChangeMessage() const { return fForwardedMetadataChangeMessage; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    TMessageType fReceivedItemChangeMessage = MSG_CHANGE;
    TMessageType fForwardedItemChangeMessage = MSG_LIST_ITEMCHANGE;
    TMessageType fReceivedMetadataChangeMessage = MSG_METADATA_CHANGE;
    TMessageType fForwardedMetadataChangeMessage = MSG_LIST_METADATACHANGE;
};

class IObservableList : public virtual IBaseList
{
    KV_INTERFACE_ID("{A93E6D27-4B1C-4F85-8D02-3C7B5E1A9F46}")
public:
    virtual TMessageType GetItemChangeMessage() const = 0;
    virtual TMessageType GetMetadataChangeMessage() const = 0;
    // -1 when no item has the ID.
    virtual int IndexOfID(TObjectID iID) const = 0;
    // Null when no item has the ID.
    virtual TRef<IObservable> FindByID(TObjectID iID) const = 0;
    // The item whose metadata has the ID; null when none.
    virtual TRef<IObservable> FindByMetadataID(TObjectID iID) const = 0;

protected:
    ~IObservableList() override = default;
};

class TObservableList : public TBaseList, public virtual IObservableList
{
    KV_CLASS(TObservableList, TBaseList)

public:
    explicit TObservableList(IInstanceData* iInstance);

    TMessageType GetItemChangeMessage() const override;
    TMessageType GetMetadataChangeMessage() const override;
    int IndexOfID(TObjectID iID) const override;
    TRef<IObservable> FindByID(TObjectID iID) const override;
    TRef<IObservable> FindByMetadataID(TObjectID iID) const override;

    // Without locking; raises EArgumentOutOfRangeException outside the list.
    IObservable* DoGetItem(int iIndex) const;

protected:
    ~TObservableList() override;

    // Merges the item's bits into the pending changes (deferred cdListItem).
    virtual void ItemChanged(quint32 iChanges, TObjectID iItemID);
    // The same for a metadata object the list holds (deferred
    // cdListMetadata); iBroadcast forwards at the end of the current update
    // instead of the batch's. Reports of other metadata are ignored.
    virtual void MetadataChanged(quint32 iChanges, bool iBroadcast, TObjectID iMetadataID);
    // iChanges of the metadata of iItems (item IDs, in list order) at once,
    // forwarded at the end of the current update as one message that says
    // so (IBulkChangeMessagePayload); iSingles are those of them a receiver
    // must still look at one by one.
    void MetadataChangedInBulk(std::vector<TObjectID> iItems, quint32 iChanges, QList<TObjectID> iSingles);

    // Every item is observable: another one raises EIntfCastError before it is stored.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void ReserveForItems(int iCount) override;
    // Changes already collected for the item are still forwarded.
    void ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast) override;
    void NotifyChange() override;
    void ApplyClassConfig(const TInstanceObjectClassConfig& iConfig) override;

private:
    void Forward(TObjectChangesDict& ioChanges, TMessageType iMessageType);

    const TObservableListClassConfig* fObservableListClassConfig = nullptr;
    bool fBroadcastPending = false;
    TObjectChangesDict fPendingItemChanges;
    TObjectChangesDict fPendingMetadataChanges;
    struct TBulkChanges
    {
        std::vector<TObjectID> Items;
        quint32 Changes = 0;
        TObjectChangesArray Singles;
    };
    TBulkChanges fPendingBulkChanges;
    void ForwardMetadataChanges();
    struct TItemEntry
    {
        IObservable* Item = nullptr;
        // A list that is not unique may hold an item more than once.
        int Occurrences = 0;
    };

    QHash<TObjectID, TItemEntry> fItemIDMap;
    // Metadata ID -> item ID.
    QHash<TObjectID, TObjectID> fMetadataIDMap;
};
