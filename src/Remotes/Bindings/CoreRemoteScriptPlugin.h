#pragma once

// The script plug-in of the hardware remotes (one object per script): adds
// the units "CoreRemoteTypes" and "CoreRemoteInterfaces" and declares
// K8055Remote and IOWarriorRemote, which find the configured remotes of
// that kind by their place among them, and IOPort, a raw I/O port within
// the installation's allowed ranges (Remotes/Core/CoreRemoteScriptFunctions.h).
// The functions' and the remotes' errors reach the script as they are.

#include "Classes/Objects/InstanceObject.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QStringList>

class TCoreRemoteScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TCoreRemoteScriptPlugin, TInstanceObject)

public:
    explicit TCoreRemoteScriptPlugin(IInstanceData* iInstance);

    // The headers declared by OnCompile, in order.
    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TCoreRemoteScriptPlugin() override;
};
