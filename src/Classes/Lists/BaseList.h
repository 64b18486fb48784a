#pragma once

// TBaseList: the ordered collection every list of program objects is built
// on (playlists, cartwall pages, event and action lists, configuration
// object lists, device lists). It is itself a program object, so it has an
// ID, the recursive lock and update transactions of the update object, and
// a change message (MSG_LIST_CHANGE, bit cdListMembership) to its observers.
//
// Beside each item the list keeps one metadata object that belongs to the
// item's place in this list (a playlist keeps start times there). The list
// never stores the metadata a caller passes in: CreateMetadata makes a fresh
// one for every insertion (none in this class) and AssignMetadata copies the
// caller's into it.
//
// Items are compared by identity (the object's IInterface), never by value.
// Queries take the read lock; changes run in an update transaction, so a
// caller's own BeginUpdate/EndUpdate around several operations gives one
// change message. Operations that read another list take this list's update
// lock before the other's read lock.

#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/Interface.h"

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A deque that allocates nothing until its first entry: an empty std::deque
// already owns a block of half a kilobyte, and most lists inside a playlist
// item (cue points, envelopes) stay empty. Const access to an empty one
// sees a shared empty deque; every non-const access makes the deque first,
// so iterators of one expression always belong to the same deque.
template <class T>
class TLazyDeque
{
public:
    using Deque = std::deque<T>;
    using iterator = typename Deque::iterator;
    using const_iterator = typename Deque::const_iterator;

    size_t size() const { return fDeque ? fDeque->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](size_t iIndex) const { return Get()[iIndex]; }
    T& operator[](size_t iIndex) { return Mutable()[iIndex]; }
    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    iterator begin() { return Mutable().begin(); }
    iterator end() { return Mutable().end(); }
    iterator insert(const_iterator iPosition, const T& iValue) { return Mutable().insert(iPosition, iValue); }
    iterator erase(const_iterator iPosition) { return Mutable().erase(iPosition); }

private:
    const Deque& Get() const
    {
        static const Deque empty;
        return fDeque ? *fDeque : empty;
    }
    Deque& Mutable()
    {
        if (!fDeque)
            fDeque = std::make_unique<Deque>();
        return *fDeque;
    }

    std::unique_ptr<Deque> fDeque;
};

// Membership or order changed.
inline constexpr quint32 cdListMembership = 0x1;

class IBaseList;

// Walks a snapshot of a list's items, taken when it was created.
class IBaseListEnumerator : public virtual IInterface
{
    KV_INTERFACE_ID("{8E1A5C3F-6B27-4D90-A3E4-1F5D7C2B9A60}")
public:
    // Raises EArgumentOutOfRangeException before the first MoveNext and after the last.
    virtual TRef<IInterface> GetCurrent() const = 0;
    virtual bool MoveNext() = 0;

protected:
    ~IBaseListEnumerator() override = default;
};

// Whether an item is of the kind a search looks for.
using TListItemMatcher = std::function<bool(IInterface* iItem)>;

class IBaseList : public virtual ISerializable
{
    KV_INTERFACE_ID("{4C7B2E90-1D3A-4F58-B6E2-9A0C8D5F3E71}")
public:
    // A new empty list of the same class on the same instance.
    virtual TRef<IBaseList> CreateEmpty() const = 0;
    virtual int GetCount() const = 0;
    // Returns the new index.
    virtual int Add(IInterface* iItem) = 0;
    virtual int AddWithMetadata(IInterface* iItem, IInterface* iMetadata) = 0;
    // 0 to GetCount (append); outside raises EArgumentOutOfRangeException
    // and changes nothing. A unique list raises EListError "Item is not
    // unique" for an item it holds.
    virtual void Insert(int iIndex, IInterface* iItem) = 0;
    virtual void InsertWithMetadata(int iIndex, IInterface* iItem, IInterface* iMetadata) = 0;
    // iNewIndex is clamped to the list.
    virtual void Move(int iOldIndex, int iNewIndex) = 0;
    // False when the list refused to let the item go.
    virtual bool Delete(int iIndex) = 0;
    // Inclusive; refused items are stepped over.
    virtual void DeleteRange(int iStartIndex, int iEndIndex) = 0;
    // Every occurrence; stops at the first refused one.
    virtual void Remove(IInterface* iItem) = 0;
    // The items are shared, not copied.
    virtual void Append(const IBaseList* iValue, bool iWithMetadata) = 0;
    virtual void InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata) = 0;
    // Makes this list hold exactly iValue's items in its order with as few
    // deletions and insertions as possible; items in both keep their place,
    // metadata and observers.
    virtual void Sync(const IBaseList* iValue, bool iWithMetadata) = 0;
    // -1 when absent.
    virtual int IndexOf(IInterface* iItem) const = 0;
    virtual bool Contains(IInterface* iItem) const = 0;
    virtual TRef<IInterface> GetListItem(int iIndex) const = 0;
    // May be null.
    virtual TRef<IInterface> GetListItemMetadata(int iIndex) const = 0;
    // Every item and its metadata (null where there is none) in one read:
    // what a view synchronising with the whole list takes, without a call
    // and a lock for each entry.
    virtual void GetEntries(QList<TRef<IInterface>>& oItems, QList<TRef<IInterface>>& oMetadata) const = 0;
    // The iIndex-th item (from 0) that iMatches accepts; raises EListError
    // "No such item" when there are fewer. FindItemByGUID below asks by interface.
    virtual TRef<IInterface> FindMatchingItem(const TListItemMatcher& iMatches, int iIndex) const = 0;
    virtual void Shuffle() = 0;
    // Items before iStart stay.
    virtual void ShuffleFrom(int iStart) = 0;
    // A new list of the same class sharing the items (with metadata) of the
    // range, cut at the end of the list.
    virtual TRef<IBaseList> Slice(int iStartIndex, int iEndIndex) const = 0;
    virtual TRef<IBaseListEnumerator> GetEnumerator() const = 0;

protected:
    ~IBaseList() override = default;
};

// The iIndex-th item of iList that implements I.
template <class I>
TRef<I> FindItemByGUID(const IBaseList& iList, int iIndex)
{
    return Query<I>(iList.FindMatchingItem([](IInterface* iItem) { return Supports<I>(iItem); }, iIndex));
}

class TBaseListClassConfig : public TSerializableObjectClassConfig
{
    KV_CLASS(TBaseListClassConfig, TSerializableObjectClassConfig)

public:
    explicit TBaseListClassConfig(TClass iClass);
};

class TBaseList : public TSerializableObject, public virtual IBaseList
{
    KV_CLASS(TBaseList, TSerializableObject)

public:
    explicit TBaseList(IInstanceData* iInstance);

    bool IsEmpty() const override;

    TRef<IBaseList> CreateEmpty() const override;
    int GetCount() const override;
    int Add(IInterface* iItem) override;
    int AddWithMetadata(IInterface* iItem, IInterface* iMetadata) override;
    void Insert(int iIndex, IInterface* iItem) override;
    void InsertWithMetadata(int iIndex, IInterface* iItem, IInterface* iMetadata) override;
    void Move(int iOldIndex, int iNewIndex) override;
    bool Delete(int iIndex) override;
    void DeleteRange(int iStartIndex, int iEndIndex) override;
    void Remove(IInterface* iItem) override;
    void Append(const IBaseList* iValue, bool iWithMetadata) override;
    void InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata) override;
    void Sync(const IBaseList* iValue, bool iWithMetadata) override;
    int IndexOf(IInterface* iItem) const override;
    bool Contains(IInterface* iItem) const override;
    TRef<IInterface> GetListItem(int iIndex) const override;
    TRef<IInterface> GetListItemMetadata(int iIndex) const override;
    void GetEntries(QList<TRef<IInterface>>& oItems, QList<TRef<IInterface>>& oMetadata) const override;
    TRef<IInterface> FindMatchingItem(const TListItemMatcher& iMatches, int iIndex) const override;
    void Shuffle() override;
    void ShuffleFrom(int iStart) override;
    TRef<IBaseList> Slice(int iStartIndex, int iEndIndex) const override;
    TRef<IBaseListEnumerator> GetEnumerator() const override;

    // A copy of the item references, taken under the read lock.
    QList<TRef<IInterface>> ToArray() const;

    // From another list (another document) its fields and entries are read
    // first, under its lock alone, and taken in this list's update
    // afterwards, so opposite assigns between two lists cannot wait for
    // each other; from a list of this document, directly.
    void Assign(const ISerializable* iSource) override;
    void AssignCopy(const ISerializable* iSource) override;

protected:
    ~TBaseList() override;

    // What a copy from another list inserts: the item this list takes
    // (ItemFromOtherList) and a detached copy of its metadata.
    struct TEntryCopy
    {
        TRef<IInterface> Item;
        TRef<IInterface> Metadata;
    };

    // Another list's entries as its lock shows them, read by a caller that
    // holds that lock: the items (what synchronisations match) and their
    // metadata (null ones without iWithMetadata).
    struct TSourceEntries
    {
        QList<TRef<IInterface>> Items;
        QList<TRef<IInterface>> Metadata;
    };

    // Another list's fields (a detached object) and the entries this list
    // takes from it, read before this list's lock is taken.
    struct TListSnapshot
    {
        TRef<const ISerializable> Fields;
        QList<TEntryCopy> Entries;
    };
    // False (nothing read) when iSource is no list or is read directly
    // inside this list's update (see TSerializableObject::DetachedSource).
    bool SnapshotOf(const ISerializable* iSource, bool iClone, TListSnapshot& oSnapshot);
    // Inside this list's update: the fields, then the entries in place of
    // this list's (what AssignFields does with the source itself).
    void AssignSnapshot(const TListSnapshot& iSnapshot, bool iCopy);

    // ---- hooks, called inside the list's update transaction ----

    // Raises EListError "Item is not unique" in a unique list that holds the item.
    virtual void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex);
    // Room for iCount more items, before a load adds them one by one.
    virtual void ReserveForItems(int iCount);
    // Observes the item (and with SetObserveMetadata its metadata) when the list has a queue.
    virtual void ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex);
    // False keeps the item in the list (a page with active players, an item loaded in a player).
    virtual bool CanDelete(IInterface* iItem, IInterface* iMetadata, int iIndex);
    virtual void BeforeDelete(IInterface* iItem, IInterface* iMetadata, int iIndex);
    // The entries are gone; the item is still alive for the call.
    virtual void ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex);
    // What ItemRemoved does first: no more messages of the entry reach this
    // list's queue (ending it twice is harmless). For a hook that changes
    // a leaving item the list need not hear of.
    void EndObserveEntry(IInterface* iItem, IInterface* iMetadata);
    virtual void BeforeMove(IInterface* iItem, IInterface* iMetadata, int iOldIndex, int iNewIndex);
    // iNewIndex is the clamped one.
    virtual void ItemMoved(IInterface* iItem, IInterface* iMetadata, int iOldIndex, int iNewIndex);
    // Appends iSource's items with their metadata.
    void AssignItems(const ISerializable* iSource, bool iClone);
    // Gives metadata this list made (CreateMetadata) a lock of its own and
    // no tie to the list, for a copy made outside the list's lock.
    virtual void DetachMetadata(IInterface* iMetadata);
    // The metadata of a newly inserted item; none here.
    virtual TRef<IInterface> CreateMetadata(IInterface* iItem);
    // iMetadata itself as the new entry's metadata, in place of a copy
    // (CreateMetadata, AssignMetadata): for a list that knows nobody else
    // has it (the entries of a load it takes over); null here (copied).
    virtual TRef<IInterface> AdoptedMetadata(IInterface* iItem, IInterface* iMetadata);
    // Copies the caller's metadata into the list's new one; nothing here.
    virtual void AssignMetadata(IInterface* iSource, IInterface* iTarget);
    // What this list stores for an item taken from another list: the item
    // itself here. A list that owns its items stores a clone, so the other
    // list's item keeps its owner and lock.
    virtual TRef<IInterface> ItemFromOtherList(IInterface* iItem);
    // What an assign stores for another list's item: ItemFromOtherList
    // here (iClone is for lists that can copy items).
    virtual TRef<IInterface> ItemForAssign(IInterface* iItem, bool iClone);

    void DoClear() override;
    // The list's own fields, then the items (AssignItems).
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

    // Set by subclasses in their constructors. A unique list refuses an item
    // it holds; the items index (only with unique) answers IndexOf from a
    // dictionary rebuilt after changes.
    void SetUnique(bool iValue) { fUnique = iValue; }
    void SetUseItemsIndex(bool iValue) { fUseItemsIndex = iValue; }
    void SetObserveMetadata(bool iValue) { fObserveMetadata = iValue; }

    // Without locking; raise EArgumentOutOfRangeException outside the list.
    IInterface* ItemAt(int iIndex) const;
    IInterface* MetadataAt(int iIndex) const;
    int ItemCount() const { return static_cast<int>(fItems.size()); }

    static TSourceEntries ReadEntries(const IBaseList* iSource, bool iWithMetadata);

    // The second half of Sync, shared with range synchronisations: the
    // entries from iFromIndex on, one iKeep flag each (false: delete), are
    // made to hold the source's items, one iInsertions entry each (the copy
    // this list takes, made before its lock: CopiesOf), where iMatched flags
    // the items that are the kept entries (in order) and the others are
    // inserted. A refused deletion leaves that item in place; new items go
    // before it.
    void ApplyCommonSubsequence(int iFromIndex, const std::vector<bool>& iKeep, const std::vector<bool>& iMatched,
                                const QList<TEntryCopy>& iInsertions);
    // Flags the entries of iList that are, in order, the entries of iCommon
    // (a subsequence of it).
    template <class T>
    static std::vector<bool> CommonEntryFlags(const QList<T>& iList, const QList<T>& iCommon);


    // Copies iSource's entries holding no other lock: its lock while reading
    // it, then each item's and metadata's alone while copying them. So a
    // copy between two lists never holds both lists' locks.
    QList<TEntryCopy> CopiesOf(const IBaseList* iSource, bool iWithMetadata);
    // The same of entries read before, without any list's lock; the items
    // as an assign takes them (ItemForAssign).
    QList<TEntryCopy> CopiesOf(const TSourceEntries& iEntries, bool iClone = false);
    // A copy of iMetadata with a lock of its own that reports to nobody, or
    // iMetadata itself when this list keeps none.
    TRef<IInterface> DetachedMetadataCopy(IInterface* iItem, IInterface* iMetadata);
private:
    // Deletes the entry unless refused; marks cdListMembership either way.
    bool DoDelete(int iIndex);
    // Takes the entry out with its hooks, asking nobody.
    void RemoveEntry(int iIndex);
    // Inserts the copies from iIndex on, all or none: when one is rejected,
    // those already inserted are taken out again.
    void InsertEntries(int iIndex, const QList<TEntryCopy>& iCopies);
    void CheckIndex(int iIndex) const;
    // The items index of every entry, with room for iRoom more.
    void RebuildItemsIndex(int iRoom) const;
    // Assign (iCopy false) or AssignCopy.
    void AssignList(const ISerializable* iSource, bool iCopy);

    // Deques: an entry taken out near either end moves only the entries
    // between it and that end, so a clear (which takes them from the front,
    // each delete check seeing the kept entries before it and the rest
    // after it) and a clean-up of the history stay linear.
    TLazyDeque<TRef<IInterface>> fItems;
    TLazyDeque<TRef<IInterface>> fMetadata;
    bool fObserveMetadata = false;
    bool fUnique = false;
    bool fUseItemsIndex = false;
    mutable bool fIndexValid = false;
    mutable QHash<IInterface*, int> fItemsIndex;
};

class TBaseListEnumerator final : public TRefCounted, public IBaseListEnumerator
{
public:
    explicit TBaseListEnumerator(QList<TRef<IInterface>> iItems) : fItems(std::move(iItems)) {}

    TRef<IInterface> GetCurrent() const override;
    bool MoveNext() override;

private:
    ~TBaseListEnumerator() override = default;

    QList<TRef<IInterface>> fItems;
    int fIndex = -1;
};

// The other list's read lock for a scope (this list's update lock is taken first).
class TListReadLock
{
public:
    explicit TListReadLock(const IInterface* iList);
    ~TListReadLock();
    TListReadLock(const TListReadLock&) = delete;
    TListReadLock& operator=(const TListReadLock&) = delete;

private:
    TRef<IUpdateObject> fList;
};

// ---- templates ----

template <class T>
std::vector<bool> TBaseList::CommonEntryFlags(const QList<T>& iList, const QList<T>& iCommon)
{
    std::vector<bool> result;
    result.reserve(static_cast<size_t>(iList.size()));
    qsizetype common = 0;
    for (const T& entry : iList) {
        const bool matched = common < iCommon.size() && entry == iCommon[common];
        if (matched)
            ++common;
        result.push_back(matched);
    }
    return result;
}
