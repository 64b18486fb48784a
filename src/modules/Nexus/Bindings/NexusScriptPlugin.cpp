/*
 * Opens the Nexus link to scripts in two stages. When a script is created, the shared bindings are
 * registered and the script is given both of them by name; when it is compiled, two functions are
 * added whose declarations use interfaces from those bindings. The functions capture the instance
 * rather than the plug-in and hand their results over as interface references.
 */
#include "modules/Nexus/Bindings/NexusScriptPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/Bindings/NexusTypesBinding.h"
#include "modules/Nexus/NexusBackend.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/KestrovaScript.h"

KV_DEFINE_CLASS(TNexusScriptPlugin, [](TClassInfoBuilder<TNexusScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusScriptPlugin")));
})

TNexusScriptPlugin::TNexusScriptPlugin(IInstanceData* iInstance) : TBaseScriptPlugin(iInstance) {}

TNexusScriptPlugin::~TNexusScriptPlugin() = default;

void TNexusScriptPlugin::OnCreate(IScript* iScript)
{
    // Runs for each script created, but registers just once; it stands first so that the names
    // used below are known.
    RegisterNexusScriptBindings();
    // The types go first because the interface methods use them, such as TNexusRequest in
    // PrepareRequest.
    iScript->AddPSPlugin(QStringLiteral("NexusTypes"));
    iScript->AddPSPlugin(QStringLiteral("NexusInterfaces"));
}

void TNexusScriptPlugin::OnCompile(IScript* iScript)
{
    auto* script = dynamic_cast<TKestrovaScript*>(iScript);
    // A script of another class, or one without a compiler, goes without the two functions and
    // gets no error.
    if (!script || !script->Compiler())
        return;
    IInstanceData* const instance = Instance();
    script->Compiler()->AddDelphiFunction(
        QStringLiteral("function GetNexusBackendSettings: INexusBackendSettingsList;"),
        [instance](TPSCallArgs&) {
            IModuleList* modules = instance->GetModules();
            if (!modules)
                throw EMessage(QStringLiteral("Module not found"));
            return TPSValue::Intf(TRef<IInterface>(modules->Find<INexusModule>(true)->GetBackends().Get()));
        },
        true);
    script->Compiler()->AddDelphiFunction(
        QStringLiteral("function CreateNexusBackend(const iSettings: INexusBackendSettings): INexusBackend;"),
        [instance](TPSCallArgs& iArgs) {
            // A missing argument becomes an empty reference, so it ends in the same error as an
            // object that yields no settings.
            const TRef<INexusBackendSettings> settings =
                iArgs.Count() > 0 ? Query<INexusBackendSettings>(iArgs[0].InterfaceObject()) : TRef<INexusBackendSettings>();
            if (!settings)
                throw EMessage(QStringLiteral("No Nexus backend settings given"));
            const TRef<INexusBackend> backend = MakeRef<TNexusBackendWrapper>(instance, settings.Get());
            return TPSValue::Intf(TRef<IInterface>(backend.Get()));
        },
        true);
}
