#pragma once

// Something that can be run: a unit of work handed to whoever runs it
// (a thread, a queue, a script).

#include "Foundation/Interface.h"

class IRunnable : public virtual IInterface
{
    KV_INTERFACE_ID("{89E9489D-B6FD-4CD6-91DC-9936468A300A}")
public:
    virtual void Run() = 0;

protected:
    ~IRunnable() override = default;
};
