#pragma once

// The database dialogs that the database library builds without (the
// permissions editor, the template item and connection settings forms);
// the stand-alone database GUI's run mode "db" is the local library
// module's.
// A hidden module that the program registers right after the database
// modules.

#include "Classes/Objects/Module.h"

class TDBFormsModule : public TModule
{
    KV_CLASS(TDBFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDBFormsModule() override = default;
};
