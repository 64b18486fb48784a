#pragma once

// TEmberPlusBase: what both ends of an Ember+ link share: the element tree
// and the lock that guards it, and the tick clock that measures silence.

#include "emberplus/GlowTree.h"

#include <QtGlobal>

#include <functional>
#include <mutex>

// Milliseconds of a clock that never goes back; tests put in their own.
using TEmberTickClock = std::function<quint64()>;

// The process's tick count in milliseconds.
quint64 EmberPlusTickCount();

class TEmberPlusBase
{
public:
    TEmberPlusBase();
    virtual ~TEmberPlusBase();
    TEmberPlusBase(const TEmberPlusBase&) = delete;
    TEmberPlusBase& operator=(const TEmberPlusBase&) = delete;

    // Recursive: the link's events run under it and may call back in.
    void Lock() { fLock.lock(); }
    void Unlock() { fLock.unlock(); }
    // So std::lock_guard takes the link.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    TGlowTree* LockTree();
    void UnlockTree();

    // Silence counts from the change on.
    virtual void SetTickClock(TEmberTickClock iClock);

protected:
    quint64 Now() const { return fTickClock(); }

    std::recursive_mutex fLock;
    TGlowTree fTree;
    TEmberTickClock fTickClock;
};

// Holds the link's tree for one scope.
class TEmberPlusTreeLock
{
public:
    explicit TEmberPlusTreeLock(TEmberPlusBase& iLink)
        : fLink(iLink)
        , fTree(iLink.LockTree())
    {
    }
    ~TEmberPlusTreeLock() { fLink.UnlockTree(); }
    TEmberPlusTreeLock(const TEmberPlusTreeLock&) = delete;
    TEmberPlusTreeLock& operator=(const TEmberPlusTreeLock&) = delete;

    TGlowTree* operator->() const { return fTree; }
    TGlowTree& operator*() const { return *fTree; }

private:
    TEmberPlusBase& fLink;
    TGlowTree* fTree;
};
