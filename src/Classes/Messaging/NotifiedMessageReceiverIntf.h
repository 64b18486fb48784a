#pragma once

// A message receiver told around its processing: a queue calls
// BeginProcessMessages before it hands the receiver a batch of messages
// and EndProcessMessages after the last one (also when one failed), so the
// receiver can hold a lock or defer its updates for the whole batch.

#include "Foundation/Interface.h"

class INotifiedMessageReceiver : public virtual IInterface
{
    KV_INTERFACE_ID("{BFF3BF54-4211-4AA2-AEAF-039C2AB2F26E}")
public:
    virtual void BeginProcessMessages() = 0;
    virtual void EndProcessMessages() = 0;

protected:
    ~INotifiedMessageReceiver() override = default;
};
