#include "modules/Nexus/Forms/NexusFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/Forms/NexusBackendSettingsConfigForm.h"

KV_DEFINE_CLASS(TNexusFormsModule, [](TClassInfoBuilder<TNexusFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TNexusBackendSettingsConfigForm>(), 0));
})
