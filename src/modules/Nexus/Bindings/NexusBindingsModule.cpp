/*
 * Registers a hidden module that contributes the Nexus script plug-in class through its attributes
 * and adds no behaviour of its own.
 */
#include "modules/Nexus/Bindings/NexusBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/Bindings/NexusScriptPlugin.h"

KV_DEFINE_CLASS(TNexusBindingsModule, [](TClassInfoBuilder<TNexusBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TNexusScriptPlugin>(), 0));
})
