#pragma once

// IInterfaceList: a lockable list of interface references, as the platform's
// run-time library gives it to scripts. Every call takes the list's own
// (re-entrant) lock; Lock/Unlock hold it across several calls. Positions
// outside the list raise EListError "List index out of bounds (%d)"; an
// Unlock by a thread that holds no Lock raises "List is not locked".

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class IInterfaceList : public virtual IInterface
{
    KV_INTERFACE_ID("{285DEA8A-B865-11D1-AAA7-00C04FB17A72}")
public:
    virtual TRef<IInterface> Get(int iIndex) const = 0;
    virtual int GetCapacity() const = 0;
    virtual int GetCount() const = 0;
    virtual void Put(int iIndex, const TRef<IInterface>& iItem) = 0;
    // At most cMaxInterfaceListCount.
    virtual void SetCapacity(int iNewCapacity) = 0;
    // New places hold nil; at most cMaxInterfaceListCount.
    virtual void SetCount(int iNewCount) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int iIndex) = 0;
    virtual void Exchange(int iIndex1, int iIndex2) = 0;
    // Nil when the list is empty.
    virtual TRef<IInterface> First() const = 0;
    // -1 when the item is not in the list.
    virtual int IndexOf(const TRef<IInterface>& iItem) const = 0;
    virtual int Add(const TRef<IInterface>& iItem) = 0;
    virtual void Insert(int iIndex, const TRef<IInterface>& iItem) = 0;
    virtual TRef<IInterface> Last() const = 0;
    // The position the item had, or -1.
    virtual int Remove(const TRef<IInterface>& iItem) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;

protected:
    ~IInterfaceList() override = default;
};

inline constexpr int cMaxInterfaceListCount = 16 * 1024 * 1024;

class TInterfaceList : public TRefCounted, public IInterfaceList
{
public:
    TInterfaceList() = default;

    TRef<IInterface> Get(int iIndex) const override;
    int GetCapacity() const override;
    int GetCount() const override;
    void Put(int iIndex, const TRef<IInterface>& iItem) override;
    void SetCapacity(int iNewCapacity) override;
    void SetCount(int iNewCount) override;
    void Clear() override;
    void Delete(int iIndex) override;
    void Exchange(int iIndex1, int iIndex2) override;
    TRef<IInterface> First() const override;
    int IndexOf(const TRef<IInterface>& iItem) const override;
    int Add(const TRef<IInterface>& iItem) override;
    void Insert(int iIndex, const TRef<IInterface>& iItem) override;
    TRef<IInterface> Last() const override;
    int Remove(const TRef<IInterface>& iItem) override;
    void Lock() override;
    void Unlock() override;

protected:
    ~TInterfaceList() override = default;

private:
    void CheckIndex(int iIndex) const;

    mutable std::recursive_mutex fLock;
    std::atomic<std::thread::id> fOwner{};
    int fLockDepth = 0;   // Lock calls of the owner not yet unlocked
    std::vector<TRef<IInterface>> fItems;
};
