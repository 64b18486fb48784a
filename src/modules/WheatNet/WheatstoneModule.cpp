/*
 * Describes the module "Wheatstone" in its class information: its identity, the two remotes and
 * two script plug-ins it provides and the interface it implements. A class has to be listed here
 * for this module to provide it.
 */
#include "modules/WheatNet/WheatstoneModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/WheatNet/WheatNetBladeRemote.h"
#include "modules/WheatNet/WheatNetMixerRemote.h"
#include "modules/WheatNet/WheatstoneScriptPlugins.h"

KV_DEFINE_CLASS(TWheatstoneModule, [](TClassInfoBuilder<TWheatstoneModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Wheatstone")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Wheatstone WheatNet-IP remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TWheatNetMixerRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TWheatNetBladeRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TWheatstoneScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TWheatstoneNotificationScriptPlugin>(), 0));
    b.Implements<IWheatstoneModule>();
})
