#pragma once

// The settings dialog of database server client connections, which the
// client's library builds without. A hidden module that the program
// registers right after the client's own.

#include "Classes/Objects/Module.h"

class TDBClientFormsModule : public TModule
{
    KV_CLASS(TDBClientFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDBClientFormsModule() override = default;
};
