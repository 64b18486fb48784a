/*
 * Describes the module to the class system and names TAuronRemote as the class it provides, which
 * makes the remote available.
 */
#include "modules/Auron/AuronModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Auron/AuronRemote.h"

KV_DEFINE_CLASS(TAuronModule, [](TClassInfoBuilder<TAuronModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Auron")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AURON remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAuronRemote>(), 0));
    b.Implements<IAuronModule>();
})
