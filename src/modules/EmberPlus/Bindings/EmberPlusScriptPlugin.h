#pragma once

// TEmberPlusScriptPlugin (one object per script): makes the Ember+ types
// and interfaces known to the script and declares
// EmberPlusConsumerRemote(iIndex), the iIndex-th remote of the instance's
// remote controller that is an Ember+ consumer (generic or Lawo, counted
// from 0); any failure raises "Unable to locate remote: %s" with the
// failure's message.

#include "Classes/Objects/InstanceObject.h"
#include "modules/EmberPlus/EmberPlusRemoteIntf.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

// The iIndex-th Ember+ consumer remote of the instance; raises as the
// script function does.
TRef<IBaseEmberPlusConsumerRemote> EmberPlusConsumerRemote(IInstanceData* iInstance, int iIndex);

class TEmberPlusScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TEmberPlusScriptPlugin, TInstanceObject)

public:
    explicit TEmberPlusScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TEmberPlusScriptPlugin() override;
};
