/*
 * Offers three script plug-in classes through the module's attributes and registers the remotes'
 * script units when the module starts.
 */
#include "Remotes/Bindings/TCPRemoteBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Bindings/CoreRemoteScriptPlugin.h"
#include "Remotes/Bindings/RemoteScriptBindings.h"
#include "Remotes/Bindings/TCPRemoteScriptPlugins.h"
#include "Remotes/Bindings/TCPRemoteTypesBinding.h"

KV_DEFINE_CLASS(TTCPRemoteBindingsModule, [](TClassInfoBuilder<TTCPRemoteBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TCPRemoteBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TTCPRemoteScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TTCPRemoteNotificationScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TCoreRemoteScriptPlugin>(), 0));
})

void TTCPRemoteBindingsModule::Initialize()
{
    TModule::Initialize();
    // The REST plug-in may be made before ours: its units must be known first.
    RegisterTCPRemoteScriptBindings();
    // Both registrations do their work once per process, so the calls that the plug-ins make later
    // in OnCreate change nothing.
    RegisterRemoteScriptBindings();
}
