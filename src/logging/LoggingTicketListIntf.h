#pragma once

// The tickets of played items that the play logger collects.

#include "Foundation/Interface.h"

class ILoggingTicketList : public virtual IInterface
{
    KV_INTERFACE_ID("{7A5E7726-6FB3-4DA3-B2D9-BDB85405EF98}")
protected:
    ~ILoggingTicketList() override = default;
};
