#pragma once

// The D-MAX remote for scripts: the units "DMAXTypes" (TDMAXKey, TDMAXKeys,
// DMAX_INPUT_MIN and DMAX_INPUT_MAX) and "DMAXInterfaces" (IDMAXRemote with
// its eight operations), and TDMAXScriptPlugin, which adds both and
// declares DMAXRemote(iIndex), the iIndex-th D-MAX remote of the remote
// list (from 0), raising "Unable to locate remote: %s" when there is none.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "modules/DMAX/DMAXRemote.h"
#include "modules/Scripting/ScriptPluginIntf.h"
#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

#include <QStringList>

#include <utility>
#include <vector>

class TPSImport_DMAXTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static std::vector<std::pair<QString, QString>> TypeDeclarations();
};

class TPSImport_DMAXInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

// Registers "DMAXTypes" and "DMAXInterfaces" with the binding registry (once).
void RegisterDMAXScriptBindings();

class TDMAXScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TDMAXScriptPlugin, TInstanceObject)

public:
    explicit TDMAXScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TDMAXScriptPlugin() override;
};

class TDMAXBindingsModule : public TModule
{
    KV_CLASS(TDMAXBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDMAXBindingsModule() override = default;
};
