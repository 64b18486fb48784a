/*
 * Registers the module class under its ID, marks it hidden and names the script plug-in's class as
 * one it provides.
 */
#include "modules/BassAudio/Bindings/BassAudioBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/Bindings/BassAudioScriptPlugin.h"

KV_DEFINE_CLASS(TBassAudioBindingsModule, [](TClassInfoBuilder<TBassAudioBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassAudioBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TBassAudioScriptPlugin>(), 0));
})
