#pragma once

// The module of the database server's client: it makes the connection
// type "DBClient" known to the factory, so database lists create it from
// their configuration.

#include "Classes/Objects/Module.h"

class IDBClientModule : public virtual IModule
{
    KV_INTERFACE_ID("{A83C5E10-2D67-4B9F-8E41-C06F7B3D29A5}")
protected:
    ~IDBClientModule() override = default;
};

class TDBClientModule : public TModule, public virtual IDBClientModule
{
    KV_CLASS(TDBClientModule, TModule)

public:
    explicit TDBClientModule(IInstanceData* iInstance);

protected:
    ~TDBClientModule() override;
};
