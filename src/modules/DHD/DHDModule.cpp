#include "modules/DHD/DHDModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DHD/DHDControlAPIRemote.h"
#include "modules/DHD/DHDRESTLogInterface.h"
#include "modules/DHD/DHDRemote.h"
#include "modules/DHD/RM2200DRemote.h"

KV_DEFINE_CLASS(TDHDModule, [](TClassInfoBuilder<TDHDModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DHD")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DHD remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRM2200DRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDControlAPIRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDHDRESTLogInterface>(), 0));
    b.Implements<IDHDModule>();
})
