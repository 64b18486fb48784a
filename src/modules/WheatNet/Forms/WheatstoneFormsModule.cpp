/*
 * Registers the hidden module "WheatstoneForms" and attaches both remote configuration forms to
 * its class information, which is how the module offers them.
 */
#include "modules/WheatNet/Forms/WheatstoneFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/WheatNet/Forms/WheatNetRemoteConfigForms.h"

KV_DEFINE_CLASS(TWheatstoneFormsModule, [](TClassInfoBuilder<TWheatstoneFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("WheatstoneForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TWheatNetMixerRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TWheatNetBladeRemoteConfigForm>(), 0));
})
