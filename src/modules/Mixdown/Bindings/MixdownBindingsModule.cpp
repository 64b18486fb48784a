/*
 * Describes the hidden bindings module to the class system under its class ID and names
 * TMixdownScriptPlugin as the class it provides.
 */
#include "modules/Mixdown/Bindings/MixdownBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Mixdown/Bindings/MixdownScriptPlugins.h"

KV_DEFINE_CLASS(TMixdownBindingsModule, [](TClassInfoBuilder<TMixdownBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MixdownBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TMixdownScriptPlugin>(), 0));
})
