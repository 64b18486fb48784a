#pragma once

// The dialogs of the other programs' databases, which their model library
// builds without: a hidden module that the program registers after
// "MiscDatabases". The SQL song list's dialog is the database dialogs'
// own (DBForms).

#include "Classes/Objects/Module.h"

class TMiscDatabasesFormsModule : public TModule
{
    KV_CLASS(TMiscDatabasesFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TMiscDatabasesFormsModule() override = default;
};
