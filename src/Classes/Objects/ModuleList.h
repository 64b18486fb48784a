#pragma once

// The loaded modules of an instance, in load order, and their life within
// it: created in registration order, then InitializeClasses on every module,
// then Initialize on every module (so an Initialize may create objects of
// classes any other module provides), and at the tear-down Finalize on
// every module in reverse order.
//
// The list is locked internally: any thread may read it. Loading and
// finalising run on the thread that initialises the instance and hold no
// lock while module code runs, so a module may look up others meanwhile.

#include "Classes/Objects/Module.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QtGlobal>

#include <mutex>

class IInstanceData;

class IModuleList : public virtual IInterface
{
    KV_INTERFACE_ID("{A4C71E2B-8D39-4B6F-9A15-3E2F7D0C6B84}")
public:
    // Appends the module (a new reference).
    virtual void Add(IModule* iModule) = 0;
    virtual qint32 GetCount() const = 0;
    // Raises EListError for an index out of range.
    virtual TRef<IModule> GetItem(qint32 iIndex) const = 0;

    // The first module in list order that implements I (found by type: C++
    // has no run-time lookup by interface ID). When none does, iForce raises
    // EMessage "Module not found", else the result is empty.
    template <class I>
    TRef<I> Find(bool iForce) const;
    template <class I>
    bool Contains() const
    {
        return static_cast<bool>(Find<I>(false));
    }

protected:
    ~IModuleList() override = default;
};

class TModuleList : public TRefCounted, public IModuleList
{
public:
    TModuleList() = default;

    void Add(IModule* iModule) override;
    qint32 GetCount() const override;
    TRef<IModule> GetItem(qint32 iIndex) const override;

    // Creates a module of each of iModuleClasses in order on iInstance,
    // logging "Loading module %1..." (lcStatus) with its class ID once it
    // exists, and adds it; then InitializeClasses and Initialize as above.
    // An exception from a module's constructor, InitializeClasses or
    // Initialize is not caught: it ends the loading and reaches the caller,
    // and the modules created so far stay in the list for FinalizeModules.
    // Last, ModulesLoaded on every module that handles it (its failure is
    // logged).
    void LoadModules(IInstanceData* iInstance, const QList<TClass>& iModuleClasses);
    // Finalize on every module, the last loaded first. A module whose
    // Finalize raises does not keep the others from finalising; the first
    // exception is raised again afterwards.
    void FinalizeModules();

protected:
    ~TModuleList() override;

private:
    QList<TRef<IModule>> Modules() const;

    mutable std::mutex fLock;
    QList<TRef<IModule>> fModules;
};

// ---- templates ----

template <class I>
TRef<I> IModuleList::Find(bool iForce) const
{
    const qint32 count = GetCount();
    for (qint32 i = 0; i < count; ++i) {
        if (TRef<I> module = Query<I>(GetItem(i)))
            return module;
    }
    if (iForce)
        throw EMessage(QStringLiteral("Module not found"));
    return {};
}
