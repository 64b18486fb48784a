#include "modules/StreamMonitor/Bindings/StreamMonitorScriptPlugin.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/StreamMonitor/Bindings/StreamMonitorTypesBinding.h"

KV_DEFINE_CLASS(TStreamMonitorScriptPlugin, [](TClassInfoBuilder<TStreamMonitorScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamMonitorScriptPlugin")));
})

TStreamMonitorScriptPlugin::TStreamMonitorScriptPlugin(IInstanceData* iInstance) : TBaseScriptPlugin(iInstance) {}

TStreamMonitorScriptPlugin::~TStreamMonitorScriptPlugin() = default;

void TStreamMonitorScriptPlugin::OnCreate(IScript* iScript)
{
    RegisterStreamMonitorScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("StreamMonitorTypes"));
    iScript->AddPSPlugin(QStringLiteral("StreamMonitorInterfaces"));
}
