#include "Classes/Config/ConfigStringListList.h"

#include "Foundation/Exceptions.h"

#include <utility>

TConfigStringListList::TConfigStringListList() : fMutex(MakeRef<TMutex>()) {}

TRef<IConfigValues> TConfigStringListList::Get(int iIndex) const
{
    TMutexLocker lock(*fMutex);
    CheckIndex(iIndex, GetCount() - 1);
    return fItems[iIndex];
}

int TConfigStringListList::GetCapacity() const
{
    TMutexLocker lock(*fMutex);
    return static_cast<int>(fItems.capacity());
}

int TConfigStringListList::GetCount() const
{
    TMutexLocker lock(*fMutex);
    return static_cast<int>(fItems.size());
}

void TConfigStringListList::Put(int iIndex, TRef<IConfigValues> iItem)
{
    TMutexLocker lock(*fMutex);
    CheckIndex(iIndex, GetCount() - 1);
    fItems[iIndex] = std::move(iItem);
}

void TConfigStringListList::SetCapacity(int iValue)
{
    TMutexLocker lock(*fMutex);
    if (iValue < GetCount())
        throw EListError(QStringLiteral("List capacity out of bounds (%1)").arg(iValue));
    fItems.reserve(iValue);
}

void TConfigStringListList::SetCount(int iValue)
{
    TMutexLocker lock(*fMutex);
    if (iValue < 0)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(iValue));
    fItems.resize(iValue);
}

void TConfigStringListList::Clear()
{
    TMutexLocker lock(*fMutex);
    fItems.clear();
}

void TConfigStringListList::Delete(int iIndex)
{
    TMutexLocker lock(*fMutex);
    CheckIndex(iIndex, GetCount() - 1);
    fItems.erase(fItems.begin() + iIndex);
}

void TConfigStringListList::Exchange(int iIndex1, int iIndex2)
{
    TMutexLocker lock(*fMutex);
    CheckIndex(iIndex1, GetCount() - 1);
    CheckIndex(iIndex2, GetCount() - 1);
    std::swap(fItems[iIndex1], fItems[iIndex2]);
}

TRef<IConfigValues> TConfigStringListList::First() const
{
    return Get(0);
}

int TConfigStringListList::IndexOf(const IConfigValues* iItem) const
{
    TMutexLocker lock(*fMutex);
    return IndexOfLocked(iItem);
}

int TConfigStringListList::Add(TRef<IConfigValues> iItem)
{
    TMutexLocker lock(*fMutex);
    fItems.push_back(std::move(iItem));
    return GetCount() - 1;
}

void TConfigStringListList::Insert(int iIndex, TRef<IConfigValues> iItem)
{
    TMutexLocker lock(*fMutex);
    CheckIndex(iIndex, GetCount());
    fItems.insert(fItems.begin() + iIndex, std::move(iItem));
}

TRef<IConfigValues> TConfigStringListList::Last() const
{
    TMutexLocker lock(*fMutex);
    return Get(GetCount() - 1);
}

int TConfigStringListList::Remove(const IConfigValues* iItem)
{
    TMutexLocker lock(*fMutex);
    const int index = IndexOfLocked(iItem);
    if (index >= 0)
        fItems.erase(fItems.begin() + index);
    return index;
}

void TConfigStringListList::Lock() const
{
    fMutex->Lock();
}

void TConfigStringListList::Unlock() const
{
    fMutex->Unlock();
}

TRef<IConfigValues> TConfigStringListList::GetItem(int iIndex) const
{
    return Get(iIndex);
}

void TConfigStringListList::CheckIndex(int iIndex, int iLimit) const
{
    if (iIndex < 0 || iIndex > iLimit)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
}

int TConfigStringListList::IndexOfLocked(const IConfigValues* iItem) const
{
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (fItems[i].Get() == iItem)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<QStringList> LinesOfElements(const IConfigValuesList* iValues)
{
    std::vector<QStringList> result;
    if (!iValues)
        return result;
    iValues->Lock();
    try {
        for (int i = 0; i < iValues->GetCount(); ++i) {
            const TRef<IConfigValues> element = iValues->GetItem(i);
            result.push_back(element ? element->ToStringArray() : QStringList());
        }
    } catch (...) {
        iValues->Unlock();
        throw;
    }
    iValues->Unlock();
    return result;
}
