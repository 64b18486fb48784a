#pragma once

// TLayoutSkinModule ("LayoutSkin"): layout and skin support. It provides the
// skin editor's window class (a helper window the main windows offer in
// their Windows menu); Initialize and Finalize only do what every module does.

#include "Classes/Objects/Module.h"

class TLayoutSkinModule : public TModule
{
    KV_CLASS(TLayoutSkinModule, TModule)

public:
    explicit TLayoutSkinModule(IInstanceData* iInstance);

protected:
    ~TLayoutSkinModule() override;
};
