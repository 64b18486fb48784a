/*
 * Defines the module's class data: its ID, its hidden state and TEmberPlusScriptPlugin as the
 * class it provides.
 */
#include "modules/EmberPlus/Bindings/EmberPlusBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/EmberPlus/Bindings/EmberPlusScriptPlugin.h"

KV_DEFINE_CLASS(TEmberPlusBindingsModule, [](TClassInfoBuilder<TEmberPlusBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EmberPlusBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TEmberPlusScriptPlugin>(), 0));
})
