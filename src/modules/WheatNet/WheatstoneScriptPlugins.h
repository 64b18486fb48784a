#pragma once

// The script plug-ins of the Wheatstone module (one object of each per
// script):
//
// - TWheatstoneScriptPlugin declares WheatNetMixerRemote(iIndex) and
//   WheatNetBladeRemote(iIndex): the iIndex-th remote (from 0) of that kind
//   in the remote list; none raises "Unable to locate remote: No such item".
// - TWheatstoneNotificationScriptPlugin calls the script's
//   OnWheatNetBladeSLIOEvent and OnWheatNetBladeSLIOState (Remote, SLIO,
//   State) for the blades' messages, on its queue's thread (the shared
//   "Default" one). Remote is the blade that sent it, or nil.

#include "Classes/Objects/InstanceObject.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

#include <mutex>

class TWheatstoneScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TWheatstoneScriptPlugin, TInstanceObject)

public:
    explicit TWheatstoneScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TWheatstoneScriptPlugin() override;
};

class TWheatstoneNotificationScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TWheatstoneNotificationScriptPlugin, TInstanceObject)

public:
    explicit TWheatstoneNotificationScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript*) override {}
    void OnCompile(IScript*) override {}
    void AfterCompile(IScript* iScript) override;
    void Finalize() override;

protected:
    ~TWheatstoneNotificationScriptPlugin() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TProcedures
    {
        TScriptRoutine OnWheatNetBladeSLIOEvent;
        TScriptRoutine OnWheatNetBladeSLIOState;
    };
    TProcedures Procedures() const;

    mutable std::mutex fProceduresLock;
    TProcedures fProcedures;
};
