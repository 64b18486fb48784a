#pragma once

// The database server's window and run mode "dbserver" and the users'
// settings dialog, which the server's library builds without. A hidden
// module that the program registers right after the server's own.

#include "Classes/Objects/Module.h"

class TDBServerFormsModule : public TModule
{
    KV_CLASS(TDBServerFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDBServerFormsModule() override = default;
};
