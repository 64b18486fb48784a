/*
 * Registers a hidden module that offers the advertising script plug-in class through its class
 * attributes alone, without any methods of its own.
 */
#include "modules/DBAdvertising/Bindings/DBAdvertisingBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBAdvertising/Bindings/DBAdvertisingScriptPlugin.h"

KV_DEFINE_CLASS(TDBAdvertisingBindingsModule, [](TClassInfoBuilder<TDBAdvertisingBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBAdvertisingBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TDBAdvertisingScriptPlugin>(), 0));
})
