#pragma once

// TLayoutSkinModule ("LayoutSkin", "Layout and skin support"): declares the
// "designer" run mode (TDesignerMainWindow, priority 0) and provides the
// skin editor's window class. Initialize and Finalize do nothing of their
// own.

#include "Classes/Objects/Module.h"
#include "modules/LayoutSkin/LayoutSkinModuleIntf.h"

class TLayoutSkinModule : public TModule, public virtual ILayoutSkinModule
{
    KV_CLASS(TLayoutSkinModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TLayoutSkinModule() override;
};
