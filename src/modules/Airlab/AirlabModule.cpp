/*
 * Describes the module to the class system under the ID "Airlab" and names the remote and the
 * configuration form as the classes it provides.
 */
#include "modules/Airlab/AirlabModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Airlab/AirlabRemote.h"
#include "modules/Airlab/AirlabRemoteConfigForm.h"

KV_DEFINE_CLASS(TAirlabModule, [](TClassInfoBuilder<TAirlabModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Airlab")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AIRLAB remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAirlabRemote>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TAirlabRemoteConfigForm>(), 0));
})
