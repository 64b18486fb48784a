#pragma once

// The ordered list of configuration sections handed out for numbered
// sections and sub-sections.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Mutex.h"

#include <QStringList>

#include <vector>

class TConfigStringListList : public TRefCounted, public IConfigValuesList
{
public:
    TConfigStringListList();

    TRef<IConfigValues> Get(int iIndex) const override;
    int GetCapacity() const override;
    int GetCount() const override;
    void Put(int iIndex, TRef<IConfigValues> iItem) override;
    void SetCapacity(int iValue) override;
    void SetCount(int iValue) override;
    void Clear() override;
    void Delete(int iIndex) override;
    void Exchange(int iIndex1, int iIndex2) override;
    TRef<IConfigValues> First() const override;
    int IndexOf(const IConfigValues* iItem) const override;
    int Add(TRef<IConfigValues> iItem) override;
    void Insert(int iIndex, TRef<IConfigValues> iItem) override;
    TRef<IConfigValues> Last() const override;
    int Remove(const IConfigValues* iItem) override;
    void Lock() const override;
    void Unlock() const override;
    TRef<IConfigValues> GetItem(int iIndex) const override;

protected:
    ~TConfigStringListList() override = default;

private:
    // Call with the lock held.
    void CheckIndex(int iIndex, int iLimit) const;
    int IndexOfLocked(const IConfigValues* iItem) const;

    TRef<IMutex> fMutex;
    std::vector<TRef<IConfigValues>> fItems;
};

// The lines of every element of iValues (none for null), copied under its lock
// in one step, so that no lock of it is held while they are written elsewhere.
std::vector<QStringList> LinesOfElements(const IConfigValuesList* iValues);
