/*
 * Collects change bits per object ID while messages arrive, then turns them into payloads for the
 * observers. DoProcessMessageEx sorts incoming messages into ItemChanged and MetadataChanged,
 * which merge into two pending dictionaries; MetadataChangedInBulk fills a separate bulk slot.
 * NotifyChange empties all three, but only once fBroadcastPending is set, so bits can stay pending
 * over several updates. Two hash maps, kept in step by ItemAdded and ItemRemoved, lead from item
 * ID to item and from metadata ID to item ID; the look-ups and MetadataChanged depend on them.
 */
#include "Classes/Lists/ObservableList.h"

#include "Foundation/Exceptions.h"

#include <algorithm>

namespace {

quint32 ChangeBitsOf(const TMessageRec& iMessage)
{
    // The bits travel as the first data element, so a message without data is refused here instead
    // of reading past an empty list.
    if (iMessage.Data.isEmpty())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Change message %1 without change bits").arg(static_cast<int>(iMessage.MessageType)));
    return iMessage.Data.first().toUInt();
}

} // namespace

// ---- TObjectsChangeMessagePayload ----

TObjectsChangeMessagePayload::TObjectsChangeMessagePayload(TObjectChangesArray iChanges)
    : fChanges(std::move(iChanges))
{
    // The sum starts at 0, so no changes give 0; entries with 0x1 and 0x4 give 0x5.
    for (const TObjectChanges& changes : fChanges)
        fAllChangedDetails |= changes.ChangedDetails;
}

// ---- TBulkChangeMessagePayload ----

TBulkChangeMessagePayload::TBulkChangeMessagePayload(TObjectChangesArray iChanges, quint32 iAllChangedDetails,
                                                     TObjectID iFirstItem, TObjectChangesArray iSingles)
    : fChanges(std::move(iChanges))
    , fAllChangedDetails(iAllChangedDetails)
    , fFirstItem(iFirstItem)
    , fSingles(std::move(iSingles))
{
}

// ---- TObjectChangesDict ----

quint32 TObjectChangesDict::Take(TObjectID iObjectID)
{
    const auto found = fChanges.constFind(iObjectID);
    if (found == fChanges.cend())
        return 0;
    // Copied out first, since erasing the entry invalidates the iterator.
    const quint32 changes = *found;
    fChanges.erase(found);
    return changes;
}

void TObjectChangesDict::Merge(TObjectID iObjectID, quint32 iChanges)
{
    // A missing entry is created with 0 before the OR, so the first merge stores the bits as they
    // are. Merging 0 still leaves an entry, and IsEmpty is then false.
    fChanges[iObjectID] |= iChanges;
}

TObjectChangesArray TObjectChangesDict::ToChangesArray() const
{
    TObjectChangesArray result;
    result.reserve(fChanges.size());
    for (auto entry = fChanges.cbegin(); entry != fChanges.cend(); ++entry)
        result.append({entry.key(), entry.value()});
    return result;
}

// ---- TObservableListClassConfig ----

KV_DEFINE_CLASS(TObservableListClassConfig, [](TClassInfoBuilder<TObservableListClassConfig>&) {})

TObservableListClassConfig::TObservableListClassConfig(TClass iClass)
    : TBaseListClassConfig(iClass)
{
}

void TObservableListClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    // An attribute matches at most one branch; a kind that no attribute names keeps its default
    // from the header.
    if (const auto* received = AttributeAs<ReceivedItemChangeMessageAttribute>(iAttribute))
        fReceivedItemChangeMessage = received->Value();
    else if (const auto* forwarded = AttributeAs<ForwardedItemChangeMessageAttribute>(iAttribute))
        fForwardedItemChangeMessage = forwarded->Value();
    else if (const auto* receivedMetadata = AttributeAs<ReceivedMetadataChangeMessageAttribute>(iAttribute))
        fReceivedMetadataChangeMessage = receivedMetadata->Value();
    else if (const auto* forwardedMetadata = AttributeAs<ForwardedMetadataChangeMessageAttribute>(iAttribute))
        fForwardedMetadataChangeMessage = forwardedMetadata->Value();
}

// ---- TObservableList ----

KV_DEFINE_CLASS(TObservableList, [](TClassInfoBuilder<TObservableList>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TObservableListClassConfig>()));
})

TObservableList::TObservableList(IInstanceData* iInstance)
    : TBaseList(iInstance)
{
}

TObservableList::~TObservableList() = default;

void TObservableList::ApplyClassConfig(const TInstanceObjectClassConfig& iConfig)
{
    TBaseList::ApplyClassConfig(iConfig);
    // The other methods use this pointer without a null check, so it must be set before messages
    // are processed or message kinds are asked for.
    fObservableListClassConfig = &::GetClassConfig<TObservableListClassConfig>(iConfig.Class());
}

TMessageType TObservableList::GetItemChangeMessage() const
{
    return fObservableListClassConfig->ForwardedItemChangeMessage();
}

TMessageType TObservableList::GetMetadataChangeMessage() const
{
    return fObservableListClassConfig->ForwardedMetadataChangeMessage();
}

int TObservableList::IndexOfID(TObjectID iID) const
{
    return RunInRead([&] {
        // An item held once is found through the list's own look-up of
        // items (every change message of a long list asks); one held more
        // than once is looked for from the top, the first counts.
        const auto known = fItemIDMap.constFind(iID);
        // The index found is trusted only if the item there still reports the ID. Otherwise, and
        // for an unknown ID, the scan below decides, so a miss costs a walk over the whole list.
        if (known != fItemIDMap.cend() && known->Occurrences == 1) {
            const int index = IndexOf(static_cast<IInterface*>(known->Item));
            if (index >= 0 && DoGetItem(index)->GetObjectID() == iID)
                return index;
        }
        for (int index = 0; index < ItemCount(); ++index) {
            if (DoGetItem(index)->GetObjectID() == iID)
                return index;
        }
        return -1;
    });
}

TRef<IObservable> TObservableList::FindByID(TObjectID iID) const
{
    // For an unknown ID the map yields a default entry, whose Item is null.
    return RunInRead([&] { return TRef<IObservable>(fItemIDMap.value(iID).Item); });
}

TRef<IObservable> TObservableList::FindByMetadataID(TObjectID iID) const
{
    return RunInRead([&] {
        const auto itemID = fMetadataIDMap.constFind(iID);
        if (itemID == fMetadataIDMap.cend())
            return TRef<IObservable>();
        return TRef<IObservable>(fItemIDMap.value(*itemID).Item);
    });
}

IObservable* TObservableList::DoGetItem(int iIndex) const
{
    // The reference made by the query ends with this statement; the raw pointer relies on the list
    // holding the item.
    return Query<IObservable>(ItemAt(iIndex)).Get();
}

void TObservableList::ItemChanged(quint32 iChanges, TObjectID iItemID)
{
    // Bits 0x1 and then 0x4 for the same item leave one entry with 0x5. The broadcast flag is left
    // alone here, so the bits wait until something else sets it.
    fPendingItemChanges.Merge(iItemID, iChanges);
    MarkDeferredChanges(cdListItem);
}

void TObservableList::MetadataChanged(quint32 iChanges, bool iBroadcast, TObjectID iMetadataID)
{
    const auto itemID = fMetadataIDMap.constFind(iMetadataID);
    if (itemID == fMetadataIDMap.cend())
        return;
    fPendingMetadataChanges.Merge(*itemID, iChanges);
    // An OR, so a report with iBroadcast false cannot cancel a broadcast already due.
    fBroadcastPending = fBroadcastPending || iBroadcast;
    MarkDeferredChanges(cdListMetadata);
}

void TObservableList::MetadataChangedInBulk(std::vector<TObjectID> iItems, quint32 iChanges, QList<TObjectID> iSingles)
{
    if (iItems.empty())
        return;
    // Only one bulk fits the slot. With {A, B} at 0x1 pending and {B, C} at 0x2 arriving, the
    // dictionary gets A 0x1, B 0x3 and C 0x2. The slot is then emptied, so these items are not
    // sent a second time as a bulk; iSingles is not needed, as every item now counts as single.
    if (!fPendingBulkChanges.Items.empty()) {
        // Two in one update: both go as single changes.
        for (const TObjectID item : fPendingBulkChanges.Items)
            fPendingMetadataChanges.Merge(item, fPendingBulkChanges.Changes);
        for (const TObjectID item : iItems)
            fPendingMetadataChanges.Merge(item, iChanges);
        fPendingBulkChanges = TBulkChanges();
    } else {
        TObjectChangesArray singles;
        singles.reserve(iSingles.size());
        for (const TObjectID item : iSingles)
            singles.append(TObjectChanges{item, iChanges});
        fPendingBulkChanges = TBulkChanges{std::move(iItems), iChanges, std::move(singles)};
    }
    fBroadcastPending = true;
    MarkDeferredChanges(cdListMetadata);
}

void TObservableList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TBaseList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IObservable>(iItem);
}

void TObservableList::ReserveForItems(int iCount)
{
    TBaseList::ReserveForItems(iCount);
    // A negative count adds nothing to the reservation.
    const qsizetype wanted = fItemIDMap.size() + std::max(iCount, 0);
    fItemIDMap.reserve(wanted);
    fMetadataIDMap.reserve(wanted);
}

void TObservableList::ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TBaseList::ItemAdded(iItem, iMetadata, iIndex);
    // Read back from the list by index, so the item must already be stored at iIndex when this
    // runs.
    IObservable* item = DoGetItem(iIndex);
    TItemEntry& entry = fItemIDMap[item->GetObjectID()];
    entry.Item = item;
    // A new entry starts at 0, so the first insertion makes it 1 and each duplicate adds one.
    ++entry.Occurrences;
    if (const TRef<IObservable> metadata = Query<IObservable>(iMetadata))
        fMetadataIDMap.insert(metadata->GetObjectID(), item->GetObjectID());
}

void TObservableList::ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TBaseList::ItemRemoved(iItem, iMetadata, iIndex);
    const TObjectID itemID = QueryForced<IObservable>(iItem)->GetObjectID();
    const auto entry = fItemIDMap.find(itemID);
    // With an item held twice, the first removal leaves the entry at 1 and FindByID still works;
    // the second erases it, and with it the raw pointer.
    if (entry != fItemIDMap.end() && --entry->Occurrences <= 0)
        fItemIDMap.erase(entry);
    if (const TRef<IObservable> metadata = Query<IObservable>(iMetadata))
        fMetadataIDMap.remove(metadata->GetObjectID());
}

void TObservableList::DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast)
{
    TBaseList::DoProcessMessageEx(iMessage, iRemaining, iIsLast);
    // Before reading the bits: a malformed last message must not hold back
    // what the batch collected.
    fBroadcastPending = iIsLast;
    // If both received kinds are configured alike, the message counts as an item change. Metadata
    // is passed with false because the flag set above already decides whether this update
    // broadcasts.
    if (iMessage.MessageType == fObservableListClassConfig->ReceivedItemChangeMessage())
        ItemChanged(ChangeBitsOf(iMessage), iMessage.Sender);
    else if (iMessage.MessageType == fObservableListClassConfig->ReceivedMetadataChangeMessage())
        MetadataChanged(ChangeBitsOf(iMessage), false, iMessage.Sender);
}

void TObservableList::NotifyChange()
{
    TBaseList::NotifyChange();
    // Before the last message of a batch this leaves the dictionaries untouched, so later messages
    // keep merging into them.
    if (!fBroadcastPending)
        return;
    Forward(fPendingItemChanges, fObservableListClassConfig->ForwardedItemChangeMessage());
    ForwardMetadataChanges();
    fBroadcastPending = false;
}

void TObservableList::ForwardMetadataChanges()
{
    const TMessageType message = fObservableListClassConfig->ForwardedMetadataChangeMessage();
    TBulkChanges bulk;
    // The slot is empty from here on, so a bulk recorded while observers are notified is kept for
    // a later broadcast.
    std::swap(bulk, fPendingBulkChanges);
    if (bulk.Items.empty()) {
        Forward(fPendingMetadataChanges, message);
        return;
    }
    // Single changes of the same update join it: each is one of the singles.
    const bool joined = !fPendingMetadataChanges.IsEmpty();
    TObjectChangesArray changes;
    changes.reserve(qsizetype(bulk.Items.size()));
    quint32 all = bulk.Changes;
    // Take removes what it returns, so only objects outside the bulk remain afterwards. Bulk {A,
    // B} at 0x1 with pending B 0x4 and C 0x2 gives changes A 0x1, B 0x5, C 0x2; B and C join the
    // singles, and all becomes 0x7.
    for (const TObjectID item : bulk.Items) {
        const quint32 single = joined ? fPendingMetadataChanges.Take(item) : 0;
        changes.append(TObjectChanges{item, bulk.Changes | single});
        if (single != 0)
            bulk.Singles.append(TObjectChanges{item, bulk.Changes | single});
        all |= single;
    }
    if (joined) {
        for (const TObjectChanges& single : fPendingMetadataChanges.ToChangesArray()) {
            changes.append(single);
            bulk.Singles.append(single);
            all |= single.ChangedDetails;
        }
        fPendingMetadataChanges.Clear();
    }
    // The early return above guarantees at least one item here.
    const TObjectID first = bulk.Items.front();
    NotifyObservers(message, TVariantArray(),
                    MakeRef<TBulkChangeMessagePayload>(std::move(changes), all, first, std::move(bulk.Singles)));
}

void TObservableList::Forward(TObjectChangesDict& ioChanges, TMessageType iMessageType)
{
    if (ioChanges.IsEmpty())
        return;
    const TRef<IInterface> payload = MakeRef<TObjectsChangeMessagePayload>(ioChanges.ToChangesArray());
    // Cleared after the payload has its copy but before observers are told: clearing later would
    // also drop changes merged during the notification.
    ioChanges.Clear();
    NotifyObservers(iMessageType, TVariantArray(), payload);
}
