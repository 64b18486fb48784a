#pragma once

// The module of the database server: it makes the server's users and the
// server slot known to the factory. The "dbserver" run mode, its window
// and the users' dialog come with the hidden module of the server's forms
// (modules/DBServer/Forms), which the program registers right after this one.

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
