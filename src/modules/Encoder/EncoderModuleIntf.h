#pragma once

// The encoder module as the rest of the program asks it: its streaming
// encoder and the listeners connected to it.

#include "Foundation/Interface.h"

class IEncoder : public virtual IInterface
{
    KV_INTERFACE_ID("{6D0E3A9B-41C7-4F25-B8E6-93A1C5D27F04}")
public:
    // The current total of listeners over every stream of the encoder.
    virtual int GetListeners() const = 0;

protected:
    ~IEncoder() override = default;
};

// Found in the instance's module list.
class IEncoderModule : public virtual IInterface
{
    KV_INTERFACE_ID("{B8F6249C-A028-4401-8486-967B42DC0645}")
public:
    // The streaming encoder; null while the module has none.
    virtual TRef<IEncoder> GetEncoder() const = 0;

protected:
    ~IEncoderModule() override = default;
};
