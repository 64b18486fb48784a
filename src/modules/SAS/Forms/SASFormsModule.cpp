/*
 * Describes the module class to the class system: its ID, its hidden mark and the config forms it
 * provides.
 */
#include "modules/SAS/Forms/SASFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/SAS/Forms/SASActionConfigForms.h"
#include "modules/SAS/Forms/SASRemoteConfigForms.h"

KV_DEFINE_CLASS(TSASFormsModule, [](TClassInfoBuilder<TSASFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SASForms")));
    b.Attribute(HiddenModuleAttribute());
    // Two remote forms and four action forms. Their shared base forms are not listed; each listed
    // form declares in its own class information which interface it edits.
    b.Attribute(ProvidesFormAttribute(ClassOf<TSerialSASRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TIPSASRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseSASSourceActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseSASSourceLevelActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TSASSetFaderLevelActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseSASSetGPIActionConfigForm>(), 0));
})
