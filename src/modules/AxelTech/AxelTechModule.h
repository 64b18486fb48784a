/*
 * Declares the module class and the interface by which it can be recognised; their protected
 * destructors keep outside code from deleting a module directly.
 */
#pragma once

// TAxelTechModule ("AxelTech"): the Axel Tech Oxygen console remote.

#include "Classes/Objects/Module.h"

class IAxelTechModule : public virtual IModule
{
    KV_INTERFACE_ID("{C04B1FBF-0A48-4D33-A237-602F8CCC924A}")

protected:
    ~IAxelTechModule() override = default;
};

class TAxelTechModule : public TModule, public virtual IAxelTechModule
{
    KV_CLASS(TAxelTechModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAxelTechModule() override = default;
};
