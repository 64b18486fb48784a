#pragma once

// The Airlite and Webstation remotes for scripts: the units "AirliteTypes"
// (colours, blink speeds, switches, module and cue targets, actions, player
// options, cartwall layouts, module commands) and "AirliteInterfaces"
// (IAirliteRemote with its lamp and remote functions), and
// TAirliteScriptPlugin, which adds both and declares AirliteRemote(iIndex),
// the iIndex-th Airlite or Webstation remote of the remote list (from 0),
// raising "Unable to locate remote: %s" when there is none.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "modules/Airlite/AirliteRemote.h"
#include "modules/Scripting/ScriptPluginIntf.h"
#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

#include <QStringList>

#include <utility>
#include <vector>

class TPSImport_AirliteTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static std::vector<std::pair<QString, QString>> TypeDeclarations();
};

class TPSImport_AirliteInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void RegisterAirliteScriptBindings();

class TAirliteScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TAirliteScriptPlugin, TInstanceObject)

public:
    explicit TAirliteScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TAirliteScriptPlugin() override;
};

class TAirliteBindingsModule : public TModule
{
    KV_CLASS(TAirliteBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAirliteBindingsModule() override = default;
};
