/*
 * Makes the stream monitor reachable from scripts in two stages. Creation registers the binding
 * factories and adds both plug-in names to the script. Compilation declares a native function
 * whose body looks the module up anew on each call.
 */
#include "modules/StreamMonitor/Bindings/StreamMonitorScriptPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/StreamMonitor/StreamMonitorIntf.h"
#include "modules/StreamMonitor/Bindings/StreamMonitorTypesBinding.h"

KV_DEFINE_CLASS(TStreamMonitorScriptPlugin, [](TClassInfoBuilder<TStreamMonitorScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamMonitorScriptPlugin")));
})

TStreamMonitorScriptPlugin::TStreamMonitorScriptPlugin(IInstanceData* iInstance) : TBaseScriptPlugin(iInstance) {}

TStreamMonitorScriptPlugin::~TStreamMonitorScriptPlugin() = default;

void TStreamMonitorScriptPlugin::OnCreate(IScript* iScript)
{
    // Registration comes before the two names are added, so that each has its factory by then;
    // calls for further scripts change nothing.
    RegisterStreamMonitorScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("StreamMonitorTypes"));
    iScript->AddPSPlugin(QStringLiteral("StreamMonitorInterfaces"));
}

void TStreamMonitorScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    // The lambda holds a plain pointer, so the instance must outlive the compiled function.
    iScript->AddFunction(QStringLiteral("function StreamMonitor: IStreamMonitorModule;"), [instance](const QVariantList&) {
        IModuleList* modules = instance ? instance->GetModules() : nullptr;
        if (!modules)
            throw EMessage(QStringLiteral("Module not found"));
        return QVariant::fromValue(TRef<IInterface>(modules->Find<IStreamMonitorModule>(true)));
    });
}
