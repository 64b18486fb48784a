/*
 * Registers the hidden forms module with the class system and names the Oxygen configuration form
 * as the form it provides.
 */
#include "modules/AxelTech/Forms/AxelTechFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/AxelTech/Forms/OxygenRemoteConfigForm.h"

KV_DEFINE_CLASS(TAxelTechFormsModule, [](TClassInfoBuilder<TAxelTechFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AxelTechForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TOxygenRemoteConfigForm>(), 0));
})
