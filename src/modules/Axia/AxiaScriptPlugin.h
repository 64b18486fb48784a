#pragma once

// TAxiaScriptPlugin: declares "function AxiaRemote(iIndex: integer):
// IAxiaRemote;", the iIndex-th Axia remote (from 0) of the remote list;
// none raises "Unable to locate remote: No such item".

#include "Classes/Objects/InstanceObject.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

class TAxiaScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TAxiaScriptPlugin, TInstanceObject)

public:
    explicit TAxiaScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TAxiaScriptPlugin() override;
};
