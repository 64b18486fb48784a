/*
 * Registers the module as hidden under the ID "AxiaForms" and lists the three form classes it
 * provides, each of which names the interface it edits in its own SupportsObjectAttribute.
 */
#include "modules/Axia/Forms/AxiaFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Axia/Forms/AxiaRemoteConfigForm.h"
#include "modules/Axia/Forms/LivewireActionConfigForms.h"

KV_DEFINE_CLASS(TAxiaFormsModule, [](TClassInfoBuilder<TAxiaFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AxiaForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TAxiaRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseLivewireActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TLivewireSetGPIActionConfigForm>(), 0));
})
