/*
 * Keeps a vector of interface references behind one recursive mutex. Reading and changing methods
 * take that mutex for their own duration, while Lock and Unlock stretch the hold over several
 * calls of one thread. Positions and sizes are checked before the vector is touched, so a refused
 * call leaves the list as it was.
 */
#include "Foundation/InterfaceList.h"

#include <algorithm>

namespace {

void CheckSize(int iSize)
{
    // The bound also keeps the item count well within int, so casting it from size_t loses
    // nothing.
    if (iSize < 0 || iSize > cMaxInterfaceListCount)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(iSize));
}

}  // namespace

void TInterfaceList::CheckIndex(int iIndex) const
{
    if (iIndex < 0 || size_t(iIndex) >= fItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
}

TRef<IInterface> TInterfaceList::Get(int iIndex) const
{
    const std::lock_guard lock(fLock);
    CheckIndex(iIndex);
    return fItems[size_t(iIndex)];
}

int TInterfaceList::GetCapacity() const
{
    const std::lock_guard lock(fLock);
    return int(fItems.capacity());
}

int TInterfaceList::GetCount() const
{
    const std::lock_guard lock(fLock);
    return int(fItems.size());
}

void TInterfaceList::Put(int iIndex, const TRef<IInterface>& iItem)
{
    const std::lock_guard lock(fLock);
    CheckIndex(iIndex);
    fItems[size_t(iIndex)] = iItem;
}

void TInterfaceList::SetCapacity(int iNewCapacity)
{
    CheckSize(iNewCapacity);
    const std::lock_guard lock(fLock);
    if (size_t(iNewCapacity) < fItems.size())
        throw EListError(QStringLiteral("List capacity out of bounds (%1)").arg(iNewCapacity));
    // reserve only grows: a request between the count and the present capacity changes nothing.
    fItems.reserve(size_t(iNewCapacity));
}

void TInterfaceList::SetCount(int iNewCount)
{
    CheckSize(iNewCount);
    const std::lock_guard lock(fLock);
    fItems.resize(size_t(iNewCount));
}

void TInterfaceList::Clear()
{
    // Declared before the guard and so destroyed after it: the references are released once this
    // call's own hold on the lock has ended.
    std::vector<TRef<IInterface>> old;
    const std::lock_guard lock(fLock);
    old.swap(fItems);
}

void TInterfaceList::Delete(int iIndex)
{
    const std::lock_guard lock(fLock);
    CheckIndex(iIndex);
    fItems.erase(fItems.begin() + iIndex);
}

void TInterfaceList::Exchange(int iIndex1, int iIndex2)
{
    const std::lock_guard lock(fLock);
    CheckIndex(iIndex1);
    CheckIndex(iIndex2);
    std::swap(fItems[size_t(iIndex1)], fItems[size_t(iIndex2)]);
}

TRef<IInterface> TInterfaceList::First() const
{
    const std::lock_guard lock(fLock);
    return fItems.empty() ? TRef<IInterface>() : fItems.front();
}

int TInterfaceList::IndexOf(const TRef<IInterface>& iItem) const
{
    const std::lock_guard lock(fLock);
    const auto it = std::find(fItems.begin(), fItems.end(), iItem);
    return it == fItems.end() ? -1 : int(it - fItems.begin());
}

int TInterfaceList::Add(const TRef<IInterface>& iItem)
{
    const std::lock_guard lock(fLock);
    CheckSize(int(fItems.size()) + 1);
    fItems.push_back(iItem);
    return int(fItems.size()) - 1;
}

void TInterfaceList::Insert(int iIndex, const TRef<IInterface>& iItem)
{
    const std::lock_guard lock(fLock);
    // The count itself is a valid position here and appends, unlike in CheckIndex.
    if (iIndex < 0 || size_t(iIndex) > fItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
    CheckSize(int(fItems.size()) + 1);
    fItems.insert(fItems.begin() + iIndex, iItem);
}

TRef<IInterface> TInterfaceList::Last() const
{
    const std::lock_guard lock(fLock);
    return fItems.empty() ? TRef<IInterface>() : fItems.back();
}

int TInterfaceList::Remove(const TRef<IInterface>& iItem)
{
    const std::lock_guard lock(fLock);
    // Only the first match goes; later duplicates move down one place.
    const auto it = std::find(fItems.begin(), fItems.end(), iItem);
    if (it == fItems.end())
        return -1;
    const int index = int(it - fItems.begin());
    fItems.erase(it);
    return index;
}

void TInterfaceList::Lock()
{
    fLock.lock();
    // Atomic because Unlock reads it before it knows whether this thread holds the mutex.
    fOwner.store(std::this_thread::get_id());
    ++fLockDepth;
}

void TInterfaceList::Unlock()
{
    // Unlocking a mutex this thread does not hold is undefined: refuse it.
    if (fOwner.load() != std::this_thread::get_id() || fLockDepth == 0)
        throw EListError(QStringLiteral("List is not locked"));
    // After two Lock calls the first Unlock leaves depth 1 and the owner; the second clears the
    // owner. That must precede the release, or it could wipe the next thread's id.
    if (--fLockDepth == 0)
        fOwner.store(std::thread::id());
    fLock.unlock();
}
