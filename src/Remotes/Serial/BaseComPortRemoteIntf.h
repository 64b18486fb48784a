#pragma once

// A remote on a serial port, named as in the stored settings ("COM1" ...);
// SerialRemote.h holds the base class.

#include "Foundation/Interface.h"

#include <QString>

class IBaseComPortRemote : public virtual IInterface
{
    KV_INTERFACE_ID("{1B7E4C92-5D30-4A86-9F2B-6E8D3A1C0F47}")
public:
    virtual QString GetPort() const = 0;
    // A change restarts a running remote.
    virtual void SetPort(const QString& iValue) = 0;

protected:
    ~IBaseComPortRemote() override = default;
};
