/*
 * Registers a hidden module under the ID "DHDActions" and names the four concrete DHD action
 * classes it provides; a further action class needs its own ProvidesClassAttribute line here.
 */
#include "modules/DHD/DHDActionsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DHD/DHDActions.h"

KV_DEFINE_CLASS(TDHDActionsModule, [](TClassInfoBuilder<TDHDActionsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DHDActions")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDSetPFLAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDSetFaderOnAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDSetLogicAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDSetAllPFLOffAction>(), 0));
})
