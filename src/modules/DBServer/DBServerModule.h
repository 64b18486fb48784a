#pragma once

// The module of the database server: it makes the server slot known to
// the factory. The run mode and its window join it with the server window.

#include "Classes/Objects/Module.h"

class IDBServerModule : public virtual IModule
{
    KV_INTERFACE_ID("{3F6B9D02-7E41-4A85-B1C3-58D0E2A7F916}")
protected:
    ~IDBServerModule() override = default;
};

class TDBServerModule : public TModule, public virtual IDBServerModule
{
    KV_CLASS(TDBServerModule, TModule)

public:
    explicit TDBServerModule(IInstanceData* iInstance);

protected:
    ~TDBServerModule() override;
};
