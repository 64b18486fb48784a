#pragma once

// Work another thread does on an item when it ends (an analysis that fills
// its cue points): the worker keeps only the ticket, never the item, so a
// list taking the item over sees nobody else holding it, and the item
// cancels the ticket when it goes, so the work never reaches a destroyed
// item.

#include "Foundation/Interface.h"

class IPendingItemWork : public virtual IInterface
{
    KV_INTERFACE_ID("{5B1E7C3A-94D2-4F68-A0B3-2C8E6D1F4A97}")
public:
    // From now on the work leaves the item alone; waits for an access to
    // the item in progress. Any thread but the worker's own.
    virtual void Cancel() = 0;

protected:
    ~IPendingItemWork() override = default;
};

class IPendingItemWorkHolder : public virtual IInterface
{
    KV_INTERFACE_ID("{C27A9E15-3D84-4B6F-8E20-71F5A4D3B9C6}")
public:
    // Keeps iWork until the item goes or another one replaces it; either
    // cancels it. A copy of the item holds none.
    virtual void HoldPendingWork(IPendingItemWork* iWork) = 0;
    // Cancels the work held (the item left where the work was meant for).
    virtual void CancelPendingWork() = 0;

protected:
    ~IPendingItemWorkHolder() override = default;
};
