/*
 * Gives the module its ID and description and names what it provides: the three remote models and
 * the one configuration form they share. The common base class of the remotes is not listed among
 * them.
 */
#include "modules/Rodecaster/RodecasterModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Rodecaster/RodecasterRemote.h"
#include "modules/Rodecaster/RodecasterRemoteConfigForm.h"

KV_DEFINE_CLASS(TRodecasterModule, [](TClassInfoBuilder<TRodecasterModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Rodecaster")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("RODECaster Pro remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRodecasterProRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRodecasterPro2Remote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRodecasterDuoRemote>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseRodecasterRemoteConfigForm>(), 0));
})
