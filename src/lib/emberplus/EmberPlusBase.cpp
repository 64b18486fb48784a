/*
 * Hands out the tree and replaces the tick clock, both under the same recursive lock.
 */
#include "emberplus/EmberPlusBase.h"

#include "Foundation/TickCount.h"

quint64 EmberPlusTickCount()
{
    return TickCount64();
}

TEmberPlusBase::TEmberPlusBase()
    : fTickClock(&EmberPlusTickCount)
{
}

TEmberPlusBase::~TEmberPlusBase() = default;

TGlowTree* TEmberPlusBase::LockTree()
{
    fLock.lock();
    return &fTree;
}

void TEmberPlusBase::UnlockTree()
{
    fLock.unlock();
}

void TEmberPlusBase::SetTickClock(TEmberTickClock iClock)
{
    std::lock_guard lock(fLock);
    // Calling an empty std::function throws, so Now() must never find one here.
    fTickClock = iClock ? std::move(iClock) : TEmberTickClock(&EmberPlusTickCount);
}
