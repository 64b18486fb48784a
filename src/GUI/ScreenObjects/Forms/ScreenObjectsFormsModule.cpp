/*
 * Declares, purely through class attributes, the two button dialogs and the PFL player's
 * configuration object as what this hidden module provides.
 */
#include "GUI/ScreenObjects/Forms/ScreenObjectsFormsModule.h"

#include "Classes/Objects/Module.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Forms/ALButtonToolWindowConfig.h"
#include "GUI/ScreenObjects/Forms/ButtonToolWindowConfigForm.h"
#include "GUI/ScreenObjects/Forms/PFLToolWindow.h"

// TPFLToolWindowForm is not listed here: its configuration object names it through
// FormClassAttribute.
KV_DEFINE_CLASS(TScreenObjectsFormsModule, [](TClassInfoBuilder<TScreenObjectsFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ScreenObjectsForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TButtonToolWindowConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TALButtonToolWindowConfigForm>(), 0));
    // The PFL player needs the external PFL source control of the playout.
    b.Attribute(ProvidesClassAttribute(ClassOf<TPFLToolWindowConfigObject>(), 0));
})
