/*
 * Registers the hidden module under the ID "DHDBindings" and lists the two plug-in classes it
 * provides; their behaviour is in DHDScriptPlugins.cpp.
 */
#include "modules/DHD/Bindings/DHDBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DHD/Bindings/DHDScriptPlugins.h"

KV_DEFINE_CLASS(TDHDBindingsModule, [](TClassInfoBuilder<TDHDBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DHDBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDNotificationScriptPlugin>(), 0));
})
