#pragma once

// The module "MiscDatabases": other programs' libraries as read-only music
// databases (an iTunes library file, a SAM Broadcaster v4 song list).

#include "Classes/Objects/Module.h"

class TMiscDatabasesModule : public TModule
{
    KV_CLASS(TMiscDatabasesModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TMiscDatabasesModule() override = default;
};
