#include "Remotes/Bindings/TCPRemoteBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Bindings/TCPRemoteScriptPlugins.h"

KV_DEFINE_CLASS(TTCPRemoteBindingsModule, [](TClassInfoBuilder<TTCPRemoteBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TCPRemoteBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TTCPRemoteScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TTCPRemoteNotificationScriptPlugin>(), 0));
})
