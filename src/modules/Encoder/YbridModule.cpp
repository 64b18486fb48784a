/*
 * Registers the module class under the ID "Ybrid" and ties the connection class and its
 * configuration form to it through class attributes; nothing else runs here, so both must stay
 * listed.
 */
#include "modules/Encoder/YbridModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/ARAICYPEncoderConnection.h"
#include "modules/Encoder/Forms/ARAICYPEncoderConnectionConfigForm.h"

KV_DEFINE_CLASS(TYbridModule, [](TClassInfoBuilder<TYbridModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Ybrid")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Nacamar Ybrid/ARAICYP")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TARAICYPEncoderConnection>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TARAICYPEncoderConnectionConfigForm>(), 0));
})
