#pragma once

// TObserveAdapter: an observable object of the instance through which code
// that is no program object of its own delivers messages to whoever
// observes the adapter.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/UpdateObject.h"
#include "logging/ObserveAdapterIntf.h"
#include "Foundation/Interface.h"

class TObserveAdapter : public TUpdateObject, public virtual IObserveAdapter
{
    KV_CLASS(TObserveAdapter, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    void BroadcastMessage(const TMessageRec& iMessage) override;

protected:
    ~TObserveAdapter() override = default;
};
