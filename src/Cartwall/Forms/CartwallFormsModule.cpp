/*
 * Registers the module under the ID "CartwallForms", marks it hidden and lists the form classes it
 * provides.
 */
#include "Cartwall/Forms/CartwallFormsModule.h"

#include "Cartwall/Forms/CartwallItemConfigForms.h"
#include "Cartwall/Forms/CartwallPageEditPlaylistItemPageForm.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TCartwallFormsModule, [](TClassInfoBuilder<TCartwallFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CartwallForms")));
    b.Attribute(HiddenModuleAttribute());
    // TEditCartwallTriggersForm has no entry in this list because TAudioCartwallItemConfigForm
    // constructs it directly.
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseCartwallItemConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TAudioCartwallItemConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TCartwallTriggerConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TCartwallPageEditPlaylistItemPageForm>(), 0));
})
