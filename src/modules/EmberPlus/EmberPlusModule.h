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

// TEmberPlusProviderModule ("EmberPlusProvider"): brings the Ember+ provider
// remote, which publishes the logic parameters, into an instance.
class IEmberPlusProviderModule : public virtual IModule
{
    KV_INTERFACE_ID("{B3E7D91A-5C28-4F6E-9D04-7A1F2C8E6B35}")

protected:
    ~IEmberPlusProviderModule() override = default;
};

class TEmberPlusProviderModule : public TModule, public virtual IEmberPlusProviderModule
{
    KV_CLASS(TEmberPlusProviderModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TEmberPlusProviderModule() override = default;
};
