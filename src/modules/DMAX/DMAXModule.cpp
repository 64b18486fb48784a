/*
 * Ties TDMAXRemote and its configuration form to one module by class attributes alone; the module
 * adds no behaviour of its own to TModule.
 */
#include "modules/DMAX/DMAXModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DMAX/DMAXRemote.h"
#include "modules/DMAX/DMAXRemoteConfigForm.h"

KV_DEFINE_CLASS(TDMAXModule, [](TClassInfoBuilder<TDMAXModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DMAX")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Barth D.MAX remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDMAXRemote>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDMAXRemoteConfigForm>(), 0));
})
