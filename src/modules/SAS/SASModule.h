#pragma once

// TSASModule ("SAS"): brings the SAS console remotes into an instance: the
// serial and TCP remotes and the eight SAS actions, provided to the
// factory. Their forms and script plug-ins come with the hidden modules of
// SAS/Forms and SAS/Bindings, registered right after this one.

#include "Classes/Objects/Module.h"

class ISASModule : public virtual IModule
{
    KV_INTERFACE_ID("{2ABA313E-E720-4693-9D41-F73BC2C4A310}")

protected:
    ~ISASModule() override = default;
};

class TSASModule : public TModule, public virtual ISASModule
{
    KV_CLASS(TSASModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TSASModule() override = default;
};
