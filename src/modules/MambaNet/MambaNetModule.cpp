/*
 * Describes the MambaNet module to the class registry, which finds through these attributes the
 * remote class and the configuration form that edits it, and declares IMambaNetModule.
 */
#include "modules/MambaNet/MambaNetModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/MambaNet/MambaNetRemote.h"
#include "modules/MambaNet/MambaNetRemoteConfigForm.h"

KV_DEFINE_CLASS(TMambaNetModule, [](TClassInfoBuilder<TMambaNetModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MambaNet")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MambaNet remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TMambaNetRemote>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TMambaNetRemoteConfigForm>(), 0));
    b.Implements<IMambaNetModule>();
})
