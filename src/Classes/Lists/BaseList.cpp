/*
 * Keeps an ordered list of items with one metadata entry per item, held in two containers that
 * share their indexes. Reads run inside RunInRead and changes inside RunInUpdate, and both nest:
 * AddWithMetadata calls InsertWithMetadata, which opens an update of its own. New entries go
 * through InsertWithMetadata, while deletions end in RemoveEntry, and both call hooks that derived
 * lists can override. Operations that take another list first read it under a TListReadLock into
 * copies and then change this list. An optional hash of positions speeds up IndexOf; changes that
 * shift entries only mark it invalid, and the next lookup rebuilds it.
 */
#include "Classes/Lists/BaseList.h"

#include "Classes/Lists/ListLCS.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Instance/ProcessRandom.h"
#include "Foundation/Exceptions.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseOutOfRange(int iIndex)
{
    throw EArgumentOutOfRangeException(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
}

} // namespace

// ---- TBaseListClassConfig ----

KV_DEFINE_CLASS(TBaseListClassConfig, [](TClassInfoBuilder<TBaseListClassConfig>&) {})

TBaseListClassConfig::TBaseListClassConfig(TClass iClass)
    : TSerializableObjectClassConfig(iClass)
{
}

// ---- TBaseList ----

KV_DEFINE_CLASS(TBaseList, [](TClassInfoBuilder<TBaseList>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseListClassConfig>()));
    b.Attribute(ChangeMessageAttribute(MSG_LIST_CHANGE));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TBaseList::TBaseList(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
{
}

TBaseList::~TBaseList() = default;

bool TBaseList::IsEmpty() const
{
    return GetCount() == 0;
}

// Built from the run-time class, so a derived list yields an empty list of its own class, on the
// same instance.
TRef<IBaseList> TBaseList::CreateEmpty() const
{
    return QueryForced<IBaseList>(TInstanceObject::CreateInstance(&ClassInfo(), Instance()));
}

int TBaseList::GetCount() const
{
    return RunInRead([&] { return ItemCount(); });
}

int TBaseList::Add(IInterface* iItem)
{
    return AddWithMetadata(iItem, nullptr);
}

int TBaseList::AddWithMetadata(IInterface* iItem, IInterface* iMetadata)
{
    int index = 0;
    // The count is read in the same update that inserts, so the returned index is the one the item
    // really got.
    RunInUpdate([&] {
        index = ItemCount();
        InsertWithMetadata(index, iItem, iMetadata);
    });
    return index;
}

void TBaseList::Insert(int iIndex, IInterface* iItem)
{
    InsertWithMetadata(iIndex, iItem, nullptr);
}

void TBaseList::ReserveForItems(int iCount)
{
    // The deques grow by blocks without moving their entries; the index,
    // which a load fills entry by entry, is sized once.
    if (!fUseItemsIndex)
        return;
    // ItemAdded extends only a valid index, so an invalid one is rebuilt now. Otherwise the coming
    // additions would leave it invalid until the next lookup. A negative count reserves nothing
    // extra.
    if (fIndexValid)
        fItemsIndex.reserve(fItemsIndex.size() + std::max(iCount, 0));
    else
        RebuildItemsIndex(std::max(iCount, 0));
}

void TBaseList::RebuildItemsIndex(int iRoom) const
{
    fItemsIndex.clear();
    fItemsIndex.reserve(qsizetype(ItemCount()) + iRoom);
    for (int index = 0; index < ItemCount(); ++index)
        fItemsIndex.insert(fItems[static_cast<size_t>(index)].Get(), index);
    fIndexValid = true;
}

// Metadata is settled in steps: AdoptedMetadata may supply the object to store as it is; failing
// that, CreateMetadata makes a new one and AssignMetadata fills it from iMetadata, which can be
// null here. With the base hooks the stored metadata is null.
void TBaseList::InsertWithMetadata(int iIndex, IInterface* iItem, IInterface* iMetadata)
{
    RunInUpdate([&] {
        TRef<IInterface> metadata = iMetadata ? AdoptedMetadata(iItem, iMetadata) : TRef<IInterface>();
        if (!metadata) {
            metadata = CreateMetadata(iItem);
            AssignMetadata(iMetadata, metadata.Get());
        }
        // Both checks come before the first change, so a rejected item or a bad index leaves the
        // list as it was. An index equal to the count is valid and appends.
        CheckInsert(iItem, metadata.Get(), iIndex);
        if (iIndex < 0 || iIndex > ItemCount())
            RaiseOutOfRange(iIndex);
        fItems.insert(fItems.begin() + iIndex, TRef<IInterface>(iItem));
        fMetadata.insert(fMetadata.begin() + iIndex, metadata);
        try {
            ItemAdded(iItem, metadata.Get(), iIndex);
        } catch (...) {
            // A hook that rejects the item leaves no entry behind.
            fItems.erase(fItems.begin() + iIndex);
            fMetadata.erase(fMetadata.begin() + iIndex);
            // ItemAdded may already have entered the item in the index before an override raised,
            // so the index can't be kept.
            fIndexValid = false;
            throw;
        }
        MarkChanged(cdListMembership);
    });
}

// iNewIndex is the place in the finished list, because the entry is taken out before it is put
// back. With [A, B, C, D], Move(0, 2) goes through [B, C, D] to [B, C, A, D]. Out-of-range targets
// are clamped: Move(1, 9) puts B last, at 3. BeforeMove gets the index as asked for, ItemMoved the
// clamped one. The add and remove hooks don't run, so observation of the item goes on.
void TBaseList::Move(int iOldIndex, int iNewIndex)
{
    RunInUpdate([&] {
        CheckIndex(iOldIndex);
        const TRef<IInterface> item = fItems[static_cast<size_t>(iOldIndex)];
        const TRef<IInterface> metadata = fMetadata[static_cast<size_t>(iOldIndex)];
        BeforeMove(item.Get(), metadata.Get(), iOldIndex, iNewIndex);
        fItems.erase(fItems.begin() + iOldIndex);
        fMetadata.erase(fMetadata.begin() + iOldIndex);
        const int newIndex = std::clamp(iNewIndex, 0, ItemCount());
        fItems.insert(fItems.begin() + newIndex, item);
        fMetadata.insert(fMetadata.begin() + newIndex, metadata);
        ItemMoved(item.Get(), metadata.Get(), iOldIndex, newIndex);
        MarkChanged(cdListMembership);
    });
}

bool TBaseList::Delete(int iIndex)
{
    bool deleted = false;
    RunInUpdate([&] { deleted = DoDelete(iIndex); });
    return deleted;
}

// Must run inside an update. Returns false when the entry stays, and callers that loop rely on
// this to step past it. A bad index raises even while IsDeleting() holds; in that state nothing is
// removed and no change is marked.
bool TBaseList::DoDelete(int iIndex)
{
    CheckIndex(iIndex);
    if (IsDeleting())
        return false;
    const TRef<IInterface> item = fItems[static_cast<size_t>(iIndex)];
    const TRef<IInterface> metadata = fMetadata[static_cast<size_t>(iIndex)];
    const bool allowed = CanDelete(item.Get(), metadata.Get(), iIndex);
    if (allowed)
        RemoveEntry(iIndex);
    // Also when refused: views reread the list either way.
    MarkChanged(cdListMembership);
    return allowed;
}

// Removes without asking CanDelete and without marking a change; both are the caller's task.
// BeforeDelete still finds the entry in place, while ItemRemoved gets the index it used to have.
void TBaseList::RemoveEntry(int iIndex)
{
    // These references keep both objects alive until ItemRemoved has returned, even if the list
    // held the last ones.
    const TRef<IInterface> item = fItems[static_cast<size_t>(iIndex)];
    const TRef<IInterface> metadata = fMetadata[static_cast<size_t>(iIndex)];
    BeforeDelete(item.Get(), metadata.Get(), iIndex);
    fItems.erase(fItems.begin() + iIndex);
    fMetadata.erase(fMetadata.begin() + iIndex);
    ItemRemoved(item.Get(), metadata.Get(), iIndex);
}

// Both ends are included. A reversed range is empty and returns before the index checks.
void TBaseList::DeleteRange(int iStartIndex, int iEndIndex)
{
    if (iEndIndex < iStartIndex)
        return;
    RunInUpdate([&] {
        // Checked first, so a range past the end changes nothing.
        CheckIndex(iStartIndex);
        CheckIndex(iEndIndex);
        int position = iStartIndex;
        // A deletion moves the next entry into the same position, so only a refusal advances it.
        // For 1..3 of [A, B, C, D, E] with C refused, B goes at 1, C stays at 1, D goes at 2, and
        // [A, C, E] remains.
        for (int remaining = iEndIndex - iStartIndex + 1; remaining > 0; --remaining) {
            if (!DoDelete(position))
                ++position;
        }
    });
}

// Removes the item at each place it occurs, and does nothing when it is absent. The first refusal
// ends the loop, since the search would find the same entry again.
void TBaseList::Remove(IInterface* iItem)
{
    RunInUpdate([&] {
        for (;;) {
            const auto found = std::find(fItems.begin(), fItems.end(), TRef<IInterface>(iItem));
            if (found == fItems.end() || !DoDelete(static_cast<int>(found - fItems.begin())))
                return;
        }
    });
}

// Entries that CanDelete refuses stay, in their order. Unlike DoDelete, a clear that removes
// nothing marks no change.
void TBaseList::DoClear()
{
    const int countBefore = ItemCount();
    int index = 0;
    while (index < ItemCount()) {
        const TRef<IInterface> item = fItems[static_cast<size_t>(index)];
        const TRef<IInterface> metadata = fMetadata[static_cast<size_t>(index)];
        if (IsDeleting() || !CanDelete(item.Get(), metadata.Get(), index))
            ++index;
        else
            RemoveEntry(index);
    }
    if (ItemCount() != countBefore)
        MarkChanged(cdListMembership);
}

void TBaseList::Append(const IBaseList* iValue, bool iWithMetadata)
{
    const QList<TEntryCopy> copies = CopiesOf(iValue, iWithMetadata);
    RunInUpdate([&] { InsertEntries(ItemCount(), copies); });
}

void TBaseList::InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata)
{
    const QList<TEntryCopy> copies = CopiesOf(iValue, iWithMetadata);
    // An index past the end appends. A negative one is passed on and raises at the first entry, so
    // with an empty source it has no effect.
    RunInUpdate([&] { InsertEntries(iIndex >= ItemCount() ? ItemCount() : iIndex, copies); });
}

// The caller holds the source's read lock, so the count stays true during the loop. Without
// metadata, nulls are stored to keep both lists the same length.
TBaseList::TSourceEntries TBaseList::ReadEntries(const IBaseList* iSource, bool iWithMetadata)
{
    TSourceEntries result;
    const int count = iSource->GetCount();
    result.Items.reserve(count);
    result.Metadata.reserve(count);
    for (int index = 0; index < count; ++index) {
        result.Items.append(iSource->GetListItem(index));
        result.Metadata.append(iWithMetadata ? iSource->GetListItemMetadata(index) : nullptr);
    }
    return result;
}

QList<TBaseList::TEntryCopy> TBaseList::CopiesOf(const IBaseList* iSource, bool iWithMetadata)
{
    TSourceEntries entries;
    {
        // Taken before inserting, so a list can be added to itself.
        TListReadLock lock(iSource);
        entries = ReadEntries(iSource, iWithMetadata);
    }
    return CopiesOf(entries);
}

QList<TBaseList::TEntryCopy> TBaseList::CopiesOf(const TSourceEntries& iEntries, bool iClone)
{
    QList<TEntryCopy> copies;
    copies.reserve(iEntries.Items.size());
    for (qsizetype index = 0; index < iEntries.Items.size(); ++index) {
        IInterface* item = iEntries.Items.at(index).Get();
        // The metadata hooks get the source's item, not the one ItemForAssign returned.
        copies.append({ItemForAssign(item, iClone), DetachedMetadataCopy(item, iEntries.Metadata.at(index).Get())});
    }
    return copies;
}

// The base class adopts nothing. An override that returns an object has it stored directly,
// without CreateMetadata or AssignMetadata.
TRef<IInterface> TBaseList::AdoptedMetadata(IInterface*, IInterface*)
{
    return TRef<IInterface>();
}

// Null metadata stays null. If CreateMetadata yields nothing for the item, the source's own
// metadata object is returned and thus shared rather than copied.
TRef<IInterface> TBaseList::DetachedMetadataCopy(IInterface* iItem, IInterface* iMetadata)
{
    const TRef<IInterface> copy = iMetadata ? CreateMetadata(iItem) : TRef<IInterface>();
    if (!copy)
        return TRef<IInterface>(iMetadata);
    // Its own lock before it is filled: the fill then holds the source's
    // lock and a lock nobody else knows.
    DetachMetadata(copy.Get());
    AssignMetadata(iMetadata, copy.Get());
    return copy;
}

void TBaseList::DetachMetadata(IInterface* iMetadata)
{
    if (const TRef<IUpdateObject> metadata = Query<IUpdateObject>(iMetadata))
        metadata->SetSharedLock(nullptr);
}

// Inserts all copies or none. If the third copy fails when inserting at 5, InsertWithMetadata has
// already taken that one back, and the two before it are removed at 6 and then 5. Going backwards
// keeps the remaining indexes right, and CanDelete isn't asked.
void TBaseList::InsertEntries(int iIndex, const QList<TEntryCopy>& iCopies)
{
    int inserted = 0;
    try {
        for (const TEntryCopy& copy : iCopies) {
            InsertWithMetadata(iIndex + inserted, copy.Item.Get(), copy.Metadata.Get());
            ++inserted;
        }
    } catch (...) {
        while (inserted > 0)
            RemoveEntry(iIndex + --inserted);
        throw;
    }
}

void TBaseList::Sync(const IBaseList* iValue, bool iWithMetadata)
{
    // The source is read and copied first, under its own lock alone, and
    // this list changed afterwards under its lock alone: a sync never holds
    // two lists' locks, so opposite syncs cannot wait for each other.
    TSourceEntries source;
    {
        TListReadLock lock(iValue);
        source = ReadEntries(iValue, iWithMetadata);
    }
    const QList<TEntryCopy> insertions = CopiesOf(source);
    // Source items are compared, not the copies to insert, so an item present in both lists is
    // recognised. The raw pointers stay valid because source holds references.
    QList<IInterface*> wanted;
    wanted.reserve(source.Items.size());
    for (const TRef<IInterface>& item : source.Items)
        wanted.append(item.Get());
    RunInUpdate([&] {
        QList<IInterface*> current;
        for (const TRef<IInterface>& item : fItems)
            current.append(item.Get());
        QList<IInterface*> common;
        // Entries in the common subsequence are left in place with the metadata they have; only
        // inserted entries bring metadata from the source. Syncing [A, B, C] to [A, C, D] deletes
        // B and inserts D at 2.
        ListLCS(current, wanted, common);
        ApplyCommonSubsequence(0, CommonEntryFlags(current, common), CommonEntryFlags(wanted, common), insertions);
    });
}

// iKeep has a flag for each entry from iFromIndex on, while iMatched and iInsertions run parallel
// to the source. The first pass deletes what isn't kept and the second inserts what isn't matched.
// Refused deletions are remembered so that the second pass can count past them. Example: [A, X, B]
// to [A, N, B] with X refused records false, true, false; N goes in at 1, and B is then reached by
// stepping over X, giving [A, N, X, B].
void TBaseList::ApplyCommonSubsequence(int iFromIndex, const std::vector<bool>& iKeep,
                                       const std::vector<bool>& iMatched, const QList<TEntryCopy>& iInsertions)
{
    // What stays from iFromIndex on, in order: true for a refused deletion.
    std::vector<bool> refused;
    int position = iFromIndex;
    for (const bool keep : iKeep) {
        if (keep) {
            refused.push_back(false);
            ++position;
        } else if (!DoDelete(position)) {
            refused.push_back(true);
            ++position;
        }
    }

    position = iFromIndex;
    size_t entry = 0;
    for (size_t sourceIndex = 0; sourceIndex < iMatched.size(); ++sourceIndex) {
        if (iMatched[sourceIndex]) {
            // Refused entries are skipped only when a matched one is due, so insertions land in
            // front of them. Those after the last match stay behind the insertions.
            for (; entry < refused.size() && refused[entry]; ++entry)
                ++position;
            ++entry;
            ++position;
            continue;
        }
        const TEntryCopy& insertion = iInsertions.at(static_cast<qsizetype>(sourceIndex));
        InsertWithMetadata(position, insertion.Item.Get(), insertion.Metadata.Get());
        ++position;
    }
}

// Returns -1 for an absent item. With fUseItemsIndex set, the first lookup after an invalidating
// change pays for the rebuild; otherwise the list is searched from the front.
int TBaseList::IndexOf(IInterface* iItem) const
{
    return RunInRead([&] {
        if (fUseItemsIndex) {
            if (!fIndexValid)
                RebuildItemsIndex(0);
            return fItemsIndex.value(iItem, -1);
        }
        const auto found = std::find(fItems.begin(), fItems.end(), TRef<IInterface>(iItem));
        return found == fItems.end() ? -1 : static_cast<int>(found - fItems.begin());
    });
}

bool TBaseList::Contains(IInterface* iItem) const
{
    return IndexOf(iItem) >= 0;
}

// The reference is taken while the read lasts, so the item stays alive even if it is removed from
// the list right afterwards.
TRef<IInterface> TBaseList::GetListItem(int iIndex) const
{
    return RunInRead([&] { return TRef<IInterface>(ItemAt(iIndex)); });
}

TRef<IInterface> TBaseList::GetListItemMetadata(int iIndex) const
{
    return RunInRead([&] { return TRef<IInterface>(MetadataAt(iIndex)); });
}

void TBaseList::GetEntries(QList<TRef<IInterface>>& oItems, QList<TRef<IInterface>>& oMetadata) const
{
    // Both are copied in one read, so they match index by index.
    RunInRead([&] {
        oItems = QList<TRef<IInterface>>(fItems.begin(), fItems.end());
        oMetadata = QList<TRef<IInterface>>(fMetadata.begin(), fMetadata.end());
    });
}

// iIndex counts matches, not positions: 0 gives the first matching item, 1 the second. Too few
// matches raise EListError. The matcher runs inside the read.
TRef<IInterface> TBaseList::FindMatchingItem(const TListItemMatcher& iMatches, int iIndex) const
{
    return RunInRead([&] {
        int remaining = iIndex;
        for (const TRef<IInterface>& item : fItems) {
            if (!iMatches(item.Get()))
                continue;
            if (remaining == 0)
                return item;
            --remaining;
        }
        throw EListError(QStringLiteral("No such item"));
    });
}

void TBaseList::Shuffle()
{
    ShuffleFrom(0);
}

// Entries before iStart keep their places. With five items and iStart 2, the item at 3 moves to 2
// or 3, then the item at 4 to somewhere in 2..4. A start at or past the last entry changes
// nothing.
void TBaseList::ShuffleFrom(int iStart)
{
    if (iStart < 0)
        RaiseOutOfRange(iStart);
    RunInUpdate([&] {
        // Each item goes to a uniform place among those before it: every
        // order is equally likely.
        for (int offset = 1; offset < ItemCount() - iStart; ++offset)
            Move(iStart + offset, iStart + ProcessRandom(offset + 1));
    });
}

// iEndIndex is included and cut to the last entry: Slice(2, 9) of five items gives entries 2, 3
// and 4. A start past the end gives an empty list, a negative one raises.
TRef<IBaseList> TBaseList::Slice(int iStartIndex, int iEndIndex) const
{
    if (iStartIndex < 0)
        RaiseOutOfRange(iStartIndex);
    return RunInRead([&] {
        TRef<IBaseList> result = CreateEmpty();
        const int last = std::min(iEndIndex, ItemCount() - 1);
        for (int index = iStartIndex; index <= last; ++index)
            result->AddWithMetadata(ItemAt(index), MetadataAt(index));
        return result;
    });
}

// Walks a copy of the items, so the list may change during the loop without affecting it.
TRef<IBaseListEnumerator> TBaseList::GetEnumerator() const
{
    return MakeRef<TBaseListEnumerator>(ToArray());
}

QList<TRef<IInterface>> TBaseList::ToArray() const
{
    return RunInRead([&] { return QList<TRef<IInterface>>(fItems.begin(), fItems.end()); });
}

// Runs before the item is stored; afterwards Contains would find the new entry itself.
void TBaseList::CheckInsert(IInterface* iItem, IInterface*, int)
{
    if (fUnique && Contains(iItem))
        throw EListError(QStringLiteral("Item is not unique"));
}

void TBaseList::ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    if (TMessageQueue* queue = MessageQueue()) {
        queue->BeginObserve(Query<IObservable>(iItem).Get());
        if (fObserveMetadata)
            queue->BeginObserve(Query<IObservable>(iMetadata).Get());
    }
    // Appending moves no other entry: the index takes the new one, so a list
    // filled item by item builds its index once.
    if (fIndexValid && iIndex == ItemCount() - 1)
        fItemsIndex.insert(iItem, iIndex);
    else
        fIndexValid = false;
}

bool TBaseList::CanDelete(IInterface*, IInterface*, int)
{
    return true;
}

void TBaseList::BeforeDelete(IInterface*, IInterface*, int)
{
}

// Ends what ItemAdded began, so fObserveMetadata must have the same value at both times.
void TBaseList::EndObserveEntry(IInterface* iItem, IInterface* iMetadata)
{
    if (TMessageQueue* queue = MessageQueue()) {
        queue->EndObserve(Query<IObservable>(iItem).Get());
        if (fObserveMetadata)
            queue->EndObserve(Query<IObservable>(iMetadata).Get());
    }
}

void TBaseList::ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    EndObserveEntry(iItem, iMetadata);
    // The entry is already gone here, so an index equal to the count means it was the last one and
    // no other position shifted.
    if (fIndexValid && iIndex == ItemCount())
        fItemsIndex.remove(iItem);
    else
        fIndexValid = false;
}

void TBaseList::BeforeMove(IInterface*, IInterface*, int, int)
{
}

void TBaseList::ItemMoved(IInterface*, IInterface*, int, int)
{
    fIndexValid = false;
}

// Only adds; AssignFields clears the list beforehand.
void TBaseList::AssignItems(const ISerializable* iSource, bool iClone)
{
    const TRef<const IBaseList> source = QueryForced<const IBaseList>(iSource);
    TSourceEntries entries;
    {
        TListReadLock lock(source.Get());
        entries = ReadEntries(source.Get(), true);
    }
    for (const TEntryCopy& copy : CopiesOf(entries, iClone))
        AddWithMetadata(copy.Item.Get(), copy.Metadata.Get());
}

void TBaseList::Assign(const ISerializable* iSource)
{
    AssignList(iSource, false);
}

void TBaseList::AssignCopy(const ISerializable* iSource)
{
    AssignList(iSource, true);
}

// The snapshot is complete before this list's update begins, so the source's list lock isn't held
// during the change, and clearing can't lose entries when a list is assigned to itself. Sources
// that yield no snapshot go through the base class.
void TBaseList::AssignList(const ISerializable* iSource, bool iCopy)
{
    TListSnapshot snapshot;
    if (!SnapshotOf(iSource, iCopy, snapshot)) {
        if (iCopy)
            TSerializableObject::AssignCopy(iSource);
        else
            TSerializableObject::Assign(iSource);
        return;
    }
    RunInUpdate([&] {
        AssignSnapshot(snapshot, iCopy);
        // As for any object: only Assign counts as a load.
        if (!iCopy)
            AfterLoad();
        MarkChanged(cAllChanges);
    });
}

// Returns false when the source is no list or its fields can't be detached. The entries are copied
// after the lock is released.
bool TBaseList::SnapshotOf(const ISerializable* iSource, bool iClone, TListSnapshot& oSnapshot)
{
    const TRef<const IBaseList> source = Query<const IBaseList>(iSource);
    if (!source)
        return false;
    TSourceEntries entries;
    {
        // One read of the source: its fields and its entries agree.
        TListReadLock lock(source.Get());
        oSnapshot.Fields = DetachedFieldsOf(iSource, iClone);
        if (!oSnapshot.Fields)
            return false;
        entries = ReadEntries(source.Get(), true);
    }
    oSnapshot.Entries = CopiesOf(entries, iClone);
    return true;
}

void TBaseList::AssignSnapshot(const TListSnapshot& iSnapshot, bool iCopy)
{
    // Calls the base version by name: this class's own AssignFields would also read the items from
    // the source, and here they come from the snapshot.
    TSerializableObject::AssignFields(iSnapshot.Fields.Get(), iCopy);
    Clear();
    for (const TEntryCopy& copy : iSnapshot.Entries)
        AddWithMetadata(copy.Item.Get(), copy.Metadata.Get());
}

TRef<IInterface> TBaseList::CreateMetadata(IInterface*)
{
    return nullptr;
}

TRef<IInterface> TBaseList::ItemFromOtherList(IInterface* iItem)
{
    return TRef<IInterface>(iItem);
}

// The base class ignores the clone flag, so even AssignCopy shares the items unless a derived list
// overrides this.
TRef<IInterface> TBaseList::ItemForAssign(IInterface* iItem, bool)
{
    return ItemFromOtherList(iItem);
}

void TBaseList::AssignMetadata(IInterface*, IInterface*)
{
}

void TBaseList::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TSerializableObject::AssignFields(iSource, iCopy);
    Clear();
    AssignItems(iSource, iCopy);
}

// Returns a plain pointer and takes no lock, so call it inside a read or update and take a
// reference before leaving.
IInterface* TBaseList::ItemAt(int iIndex) const
{
    CheckIndex(iIndex);
    return fItems[static_cast<size_t>(iIndex)].Get();
}

IInterface* TBaseList::MetadataAt(int iIndex) const
{
    CheckIndex(iIndex);
    return fMetadata[static_cast<size_t>(iIndex)].Get();
}

void TBaseList::CheckIndex(int iIndex) const
{
    if (iIndex < 0 || iIndex >= ItemCount())
        RaiseOutOfRange(iIndex);
}

// ---- TBaseListEnumerator ----

TRef<IInterface> TBaseListEnumerator::GetCurrent() const
{
    if (fIndex < 0 || fIndex >= fItems.size())
        RaiseOutOfRange(fIndex);
    return fItems[fIndex];
}

// Steps before testing, so it must be called before the first GetCurrent. Once it has returned
// false, GetCurrent raises.
bool TBaseListEnumerator::MoveNext()
{
    ++fIndex;
    return fIndex < fItems.size();
}

// ---- TListReadLock ----

// Reading another list only takes its lock, which is no change of it.
TListReadLock::TListReadLock(const IInterface* iList)
    : fList(QueryForced<IUpdateObject>(const_cast<IInterface*>(iList)))
{
    // Held until the destructor runs, so the enclosing block sets how long the lock lasts, also
    // when an exception leaves it.
    fList->BeginRead();
}

TListReadLock::~TListReadLock()
{
    fList->EndRead();
}
