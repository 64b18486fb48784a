/*
 * Provides the stream monitor's script plug-in through a module marked as hidden, using attributes
 * alone; the class has no behaviour of its own.
 */
#include "modules/StreamMonitor/Bindings/StreamMonitorBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/StreamMonitor/Bindings/StreamMonitorScriptPlugin.h"

KV_DEFINE_CLASS(TStreamMonitorBindingsModule, [](TClassInfoBuilder<TStreamMonitorBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamMonitorBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TStreamMonitorScriptPlugin>(), 0));
})
