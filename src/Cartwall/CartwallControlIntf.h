#pragma once

// The cartwall of a playout run as the remotes ask it.

#include "Cartwall/CartwallTypes.h"
#include "Foundation/Interface.h"

class ICartwallControl : public virtual IInterface
{
    KV_INTERFACE_ID("{E3A81C5F-6D24-4B9E-A7C0-5F2D9B8E1C34}")
public:
    virtual TCartwallOnAirMode GetOnAirMode() const = 0;

protected:
    ~ICartwallControl() override = default;
};
