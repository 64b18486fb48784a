#pragma once

// IObserveAdapter: an observable object of the instance through which code
// that is no program object of its own delivers messages to whoever
// observes the adapter.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Interface.h"

class IObserveAdapter : public virtual IObservable
{
    KV_INTERFACE_ID("{8D1F3B6A-4C2E-4A97-B05D-6E9A2C7F1D38}")
public:
    // Sends iMessage as it is (its sender too) to every observer of the
    // adapter, then to the subscribers of its kind.
    virtual void BroadcastMessage(const TMessageRec& iMessage) = 0;

protected:
    ~IObserveAdapter() override = default;
};
