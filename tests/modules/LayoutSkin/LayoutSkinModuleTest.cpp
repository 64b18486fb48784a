/*
 * Reads only the class attributes of TLayoutSkinModule and creates no module: one must declare a
 * main window with the ID "designer" and the class TDesignerMainWindow, another must offer
 * TSkinEditorHelperWindowForm.
 */
#include "modules/LayoutSkin/LayoutSkinModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/Windows/SkinEditorHelperWindowForm.h"
#include "Playout/DesignerMainWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutSkinModuleTest, DeclaresTheDesignerRunAndProvidesTheSkinEditor)
{
    bool designer = false;
    // ID and window class must match on the same attribute; other attributes are allowed.
    for (const auto* attribute : ClassOf<TLayoutSkinModule>()->Attributes<ProvidesMainWindowAttribute>())
        designer = designer
                   || (attribute->ID() == QStringLiteral("designer")
                       && attribute->WindowClassType() == ClassOf<TDesignerMainWindow>());
    EXPECT_TRUE(designer);
    bool editor = false;
    for (const auto* attribute : ClassOf<TLayoutSkinModule>()->Attributes<ProvidesFormAttribute>())
        editor = editor || attribute->FormClassType() == ClassOf<TSkinEditorHelperWindowForm>();
    EXPECT_TRUE(editor);
}

} // namespace
