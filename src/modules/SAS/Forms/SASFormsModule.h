#pragma once

// TSASFormsModule: the hidden companion of the SAS module that provides the
// dialogs of its remotes and actions (SASRemoteConfigForms.h,
// SASActionConfigForms.h).

#include "Classes/Objects/Module.h"

class TSASFormsModule : public TModule
{
    KV_CLASS(TSASFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TSASFormsModule() override = default;
};
