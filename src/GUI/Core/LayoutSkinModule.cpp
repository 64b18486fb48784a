/*
 * Declares the layout and skin module's ID and description and the skin editor helper window as a
 * form it provides; all its behaviour comes from TModule.
 */
#include "GUI/Core/LayoutSkinModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/Windows/SkinEditorHelperWindowForm.h"

KV_DEFINE_CLASS(TLayoutSkinModule, [](TClassInfoBuilder<TLayoutSkinModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("LayoutSkin")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Layout and skin support")));
    b.Attribute(ProvidesFormAttribute(ClassOf<TSkinEditorHelperWindowForm>(), 0));
})

TLayoutSkinModule::TLayoutSkinModule(IInstanceData* iInstance) : TModule(iInstance) {}

TLayoutSkinModule::~TLayoutSkinModule() = default;
