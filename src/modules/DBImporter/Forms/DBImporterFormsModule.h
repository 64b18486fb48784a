#pragma once

// The importer's window and run mode "dbimporter" and the watched folder's
// dialog, which the importer's library builds without. A hidden module that
// the program registers right after the importer's own.

#include "Classes/Objects/Module.h"

class TDBImporterFormsModule : public TModule
{
    KV_CLASS(TDBImporterFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDBImporterFormsModule() override = default;
};
