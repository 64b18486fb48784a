/*
 * Registers the module class with its class ID, the hidden mark and one attribute for each dialog
 * class it provides; there is no further logic here.
 */
#include "modules/DHD/Forms/DHDFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DHD/Forms/DHDActionConfigForms.h"
#include "modules/DHD/Forms/DHDConsoleForms.h"
#include "modules/DHD/Forms/DHDControlAPIRemoteConfigForm.h"
#include "modules/DHD/Forms/DHDRemoteConfigForm.h"
#include "modules/DHD/Forms/DHDRestLogInterfaceConfigForm.h"
#include "modules/DHD/Forms/RM2200DRemoteConfigForm.h"

KV_DEFINE_CLASS(TDHDFormsModule, [](TClassInfoBuilder<TDHDFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DHDForms")));
    b.Attribute(HiddenModuleAttribute());
    // A dialog added to this module needs its own line in this list and its header included above,
    // as ClassOf names the class itself. The list mixes dialogs for remotes, for actions and for
    // other windows, so keep it complete when moving one.
    b.Attribute(ProvidesFormAttribute(ClassOf<TDHDRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDHDControlAPIRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TRM2200DRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseDHDActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseDHDChannelValueActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDHDSetLogicActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDHDSetPFLActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDHDRestLogInterfaceConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDHDHelperWindowForm>(), 0));
})
