/*
 * Declares the Airence module's identity to the class system and names the two classes it
 * provides, the remote and its configuration form, by their class information.
 */
#include "modules/Airence/AirenceModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Airence/AirenceRemote.h"
#include "modules/Airence/AirenceRemoteConfigForm.h"

KV_DEFINE_CLASS(TAirenceModule, [](TClassInfoBuilder<TAirenceModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Airence")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AIRENCE remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAirenceRemote>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TAirenceRemoteConfigForm>(), 0));
})
