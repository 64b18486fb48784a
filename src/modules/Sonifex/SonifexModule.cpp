/*
 * Declares, through attributes only, the S0 remote and its configuration form as the classes this
 * module provides; a further remote or form would need its own line here.
 */
#include "modules/Sonifex/SonifexModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Sonifex/SonifexS0Remote.h"
#include "modules/Sonifex/SonifexS0RemoteConfigForm.h"

KV_DEFINE_CLASS(TSonifexModule, [](TClassInfoBuilder<TSonifexModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Sonifex")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Sonifex S0 remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSonifexS0Remote>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TSonifexS0RemoteConfigForm>(), 0));
})
