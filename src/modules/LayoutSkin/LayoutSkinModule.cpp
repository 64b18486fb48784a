#include "modules/LayoutSkin/LayoutSkinModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/Windows/SkinEditorHelperWindowForm.h"
#include "Playout/DesignerMainWindow.h"

KV_DEFINE_CLASS(TLayoutSkinModule, [](TClassInfoBuilder<TLayoutSkinModule>& b) {
    b.Implements<ILayoutSkinModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("LayoutSkin")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Layout and skin support")));
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("designer"), ClassOf<TDesignerMainWindow>(), 0));
    // The skin editor, a helper window the main windows offer in their Windows menu.
    b.Attribute(ProvidesFormAttribute(ClassOf<TSkinEditorHelperWindowForm>(), 0));
})

TLayoutSkinModule::~TLayoutSkinModule() = default;
