/*
 * Describes the Ember+ forms module to the class registry: its ID, that it is hidden, and the
 * configuration forms it provides.
 */
#include "modules/EmberPlus/Forms/EmberPlusFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/EmberPlus/Forms/EmberPlusCommandConfigForm.h"
#include "modules/EmberPlus/Forms/EmberPlusConsumerRemoteConfigForms.h"
#include "modules/EmberPlus/Forms/EmberPlusProviderRemoteConfigForm.h"

KV_DEFINE_CLASS(TEmberPlusFormsModule, [](TClassInfoBuilder<TEmberPlusFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EmberPlusForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TEmberPlusCommandConfigForm>(), 0));
    // The base consumer form is listed beside its two subclasses; each of the three names its own
    // remote interface in its class definition.
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseEmberPlusConsumerRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TEmberPlusConsumerRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TLawoEmberPlusConsumerRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TEmberPlusProviderRemoteConfigForm>(), 0));
})
