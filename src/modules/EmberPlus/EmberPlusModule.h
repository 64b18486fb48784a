#pragma once

// TEmberPlusModule ("EmberPlus"): brings the Ember+ consumer remotes into an
// instance: the generic and the Lawo consumer remote and their rules,
// provided to the factory for the remote list.

#include "Classes/Objects/Module.h"

class IEmberPlusModule : public virtual IModule
{
    KV_INTERFACE_ID("{4A9C2E71-B3D6-4F08-8E15-6C7B0D2A9F3E}")

protected:
    ~IEmberPlusModule() override = default;
};

class TEmberPlusModule : public TModule, public virtual IEmberPlusModule
{
    KV_CLASS(TEmberPlusModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TEmberPlusModule() override = default;
};
