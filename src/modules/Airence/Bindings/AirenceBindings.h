#pragma once

// The Airence remote for scripts: the units "AirenceTypes" (the colours,
// blink speeds, player options, cartwall layouts and the switch constants
// AIRENCE_SW_...) and "AirenceInterfaces" (IAirenceRemote with SetLED and
// SetLEDBlink), and TAirenceScriptPlugin, which adds both and declares
// AirenceRemote(iIndex), the iIndex-th Airence remote of the remote list
// (from 0), raising "Unable to locate remote: %s" when there is none.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "modules/Airence/AirenceRemote.h"
#include "modules/Scripting/ScriptPluginIntf.h"
#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

#include <QStringList>

#include <utility>
#include <vector>

class TPSImport_AirenceTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static std::vector<std::pair<QString, QString>> TypeDeclarations();
};

class TPSImport_AirenceInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void RegisterAirenceScriptBindings();

class TAirenceScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TAirenceScriptPlugin, TInstanceObject)

public:
    explicit TAirenceScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TAirenceScriptPlugin() override;
};

class TAirenceBindingsModule : public TModule
{
    KV_CLASS(TAirenceBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAirenceBindingsModule() override = default;
};
