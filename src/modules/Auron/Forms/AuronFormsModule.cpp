/*
 * Registers TAuronFormsModule under the class ID "AuronForms", marks it hidden and names
 * TAuronRemoteConfigForm as the form it provides.
 */
#include "modules/Auron/Forms/AuronFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Auron/Forms/AuronRemoteConfigForm.h"

KV_DEFINE_CLASS(TAuronFormsModule, [](TClassInfoBuilder<TAuronFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AuronForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TAuronRemoteConfigForm>(), 0));
})
