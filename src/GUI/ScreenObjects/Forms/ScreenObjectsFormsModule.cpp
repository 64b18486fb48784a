#include "GUI/ScreenObjects/Forms/ScreenObjectsFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Forms/ALButtonToolWindowConfig.h"
#include "GUI/ScreenObjects/Forms/ButtonToolWindowConfigForm.h"

KV_DEFINE_CLASS(TScreenObjectsFormsModule, [](TClassInfoBuilder<TScreenObjectsFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ScreenObjectsForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TButtonToolWindowConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TALButtonToolWindowConfigForm>(), 0));
})
