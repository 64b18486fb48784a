/*
 * Registers a hidden module that provides a form for each class in ItemLogOutputFormClasses, so
 * adding one there needs no change here.
 */
#include "logging/Forms/LoggingFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "logging/Forms/ItemLogOutputConfigForms.h"

KV_DEFINE_CLASS(TLoggingFormsModule, [](TClassInfoBuilder<TLoggingFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("LoggingForms")));
    b.Attribute(HiddenModuleAttribute());
    for (const TClass formClass : ItemLogOutputFormClasses())
        b.Attribute(ProvidesFormAttribute(formClass, 0));
})
