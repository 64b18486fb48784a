#pragma once

// The MambaNet remote for scripts: the units "MambaNetTypes"
// (TCommunicationMode and the MAMBANET_... object constants) and
// "MambaNetInterfaces" (IMambaNetModule, IMambaNetRemote with SetSensor),
// and TMambaNetScriptPlugin, which adds both and declares
// MambaNetRemote(iIndex), the iIndex-th MambaNet remote of the remote list
// (from 0), raising "Unable to locate remote: %s" when there is none.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "modules/MambaNet/MambaNetModule.h"
#include "modules/MambaNet/MambaNetRemote.h"
#include "modules/Scripting/ScriptPluginIntf.h"
#include "scripting/ScriptBinding.h"
#include "scripting/ScriptInterfaceTable.h"

#include <QStringList>

#include <utility>
#include <vector>

class TPSImport_MambaNetTypes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static std::vector<std::pair<QString, QString>> TypeDeclarations();
};

class TPSImport_MambaNetInterfaces : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
    static const std::vector<TScriptInterfaceTable>& Tables();
};

void RegisterMambaNetScriptBindings();

class TMambaNetScriptPlugin : public TInstanceObject, public virtual IScriptPlugin
{
    KV_CLASS(TMambaNetScriptPlugin, TInstanceObject)

public:
    explicit TMambaNetScriptPlugin(IInstanceData* iInstance);

    static QStringList FunctionHeaders();

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void AfterCompile(IScript*) override {}
    void Finalize() override {}

protected:
    ~TMambaNetScriptPlugin() override;
};

class TMambaNetBindingsModule : public TModule
{
    KV_CLASS(TMambaNetBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TMambaNetBindingsModule() override = default;
};
