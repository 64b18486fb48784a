#pragma once

// An object whose messages to its observers reach the queues registered
// with it. A message queue observes an object by adding its handle
// (TMessageQueue::BeginObserve).

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"

class IObservable : public virtual IInterface
{
    KV_INTERFACE_ID("{6A0C4F2E-93B1-4D57-8E2A-1F7C5B3D9E40}")
public:
    // Adds the handle unless it is already there; observers receive the
    // object's messages in the order they were added.
    virtual void AddObserver(TMessageHandle iHandle) = 0;
    virtual void RemoveObserver(TMessageHandle iHandle) = 0;
    virtual TObjectID GetObjectID() const = 0;

protected:
    ~IObservable() override = default;
};
