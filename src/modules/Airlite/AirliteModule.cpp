/*
 * Registers the Airlite module class under its ID and ties to it the two remote classes, Airlite
 * and Webstation, and the configuration form.
 */
#include "modules/Airlite/AirliteModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Airlite/AirliteRemote.h"
#include "modules/Airlite/AirliteRemoteConfigForm.h"

KV_DEFINE_CLASS(TAirliteModule, [](TClassInfoBuilder<TAirliteModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Airlite")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AIRLITE/WEBSTATION remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAirliteRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TWebstationRemote>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TAirliteRemoteConfigForm>(), 0));
})
