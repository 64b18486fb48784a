#pragma once

// TLWCPFormsModule (hidden): the LWCP remotes' configuration forms, above
// the GUI, apart from the module's models.

#include "Classes/Objects/Module.h"

class TLWCPFormsModule : public TModule
{
    KV_CLASS(TLWCPFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TLWCPFormsModule() override = default;
};
