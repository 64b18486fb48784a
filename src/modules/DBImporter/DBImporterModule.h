#pragma once

// The automatic importer's module: provides the watched folder's class. Its
// window, the folder dialog and the run mode "dbimporter" come from the
// hidden module of the importer's forms.

#include "Classes/Objects/Module.h"
#include "modules/DBImporter/DBImporterInterfaces.h"

class TDBImporterModule : public TModule, public virtual IDBImporterModule
{
    KV_CLASS(TDBImporterModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDBImporterModule() override = default;
};
