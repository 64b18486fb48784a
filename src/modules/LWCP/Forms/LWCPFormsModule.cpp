/*
 * Makes the two LWCP configuration forms available through a hidden module that consists of
 * nothing but its class attributes.
 */
#include "modules/LWCP/Forms/LWCPFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/LWCP/Forms/LWCPRemoteConfigForms.h"

KV_DEFINE_CLASS(TLWCPFormsModule, [](TClassInfoBuilder<TLWCPFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("LWCPForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseLWCPRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TVXLWCPRemoteConfigForm>(), 0));
})
