/*
 * Adds the engine's two declaration units to each script the plug-in is created for.
 */
#include "modules/BassAudio/Bindings/BassAudioScriptPlugin.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/Bindings/BassTypesBinding.h"

KV_DEFINE_CLASS(TBassAudioScriptPlugin, [](TClassInfoBuilder<TBassAudioScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassAudioScriptPlugin")));
})

TBassAudioScriptPlugin::TBassAudioScriptPlugin(IInstanceData* iInstance) : TBaseScriptPlugin(iInstance) {}

TBassAudioScriptPlugin::~TBassAudioScriptPlugin() = default;

void TBassAudioScriptPlugin::OnCreate(IScript* iScript)
{
    // Both names must be registered before they are added below; repeated calls for later scripts
    // register nothing more.
    RegisterBassAudioScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("BassInterfaces"));
    iScript->AddPSPlugin(QStringLiteral("BassTypes"));
}
