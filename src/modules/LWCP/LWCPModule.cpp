/*
 * Registers the module class under the ID "LWCP" and lists the classes it provides, the VX remote
 * and the two script plug-ins, so a further class of this module needs its own
 * ProvidesClassAttribute line.
 */
#include "modules/LWCP/LWCPModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/LWCP/LWCPScriptPlugins.h"
#include "modules/LWCP/VXLWCPRemote.h"

KV_DEFINE_CLASS(TLWCPModule, [](TClassInfoBuilder<TLWCPModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("LWCP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Livewire Control Protocol (LWCP)")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TVXLWCPRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TLWCPScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TLWCPNotificationScriptPlugin>(), 0));
    b.Implements<ILWCPModule>();
})
