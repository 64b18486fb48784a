/*
 * Registers the module class under the ID SASBindings, marks it hidden and names the two SAS
 * script plug-in classes that it provides.
 */
#include "modules/SAS/Bindings/SASBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/SAS/Bindings/SASScriptPlugins.h"

KV_DEFINE_CLASS(TSASBindingsModule, [](TClassInfoBuilder<TSASBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SASBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASNotificationScriptPlugin>(), 0));
})
