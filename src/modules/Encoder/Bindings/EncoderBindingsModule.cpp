/*
 * Gives the hidden module its class ID "EncoderBindings" and names the two script plug-in classes
 * it provides, the general one and the one for notifications.
 */
#include "modules/Encoder/Bindings/EncoderBindingsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/Bindings/EncoderScriptPlugins.h"

KV_DEFINE_CLASS(TEncoderBindingsModule, [](TClassInfoBuilder<TEncoderBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EncoderBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEncoderNotificationScriptPlugin>(), 0));
})
