/*
 * Registers a hidden module that offers each form class AutoMixRuleFormClasses lists, so a new
 * rule form needs no change here.
 */
#include "Playout/Forms/PlayoutFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "Playout/Forms/AutoMixRuleConfigForms.h"

KV_DEFINE_CLASS(TPlayoutFormsModule, [](TClassInfoBuilder<TPlayoutFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("PlayoutForms")));
    b.Attribute(HiddenModuleAttribute());
    for (const TClass formClass : AutoMixRuleFormClasses())
        b.Attribute(ProvidesFormAttribute(formClass, 0));
})
