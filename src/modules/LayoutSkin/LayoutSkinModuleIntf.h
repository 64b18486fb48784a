#pragma once

// The layout and skin support: its presence lets the playout run show the
// free-layout window when the configuration has a layout file.

#include "Foundation/Interface.h"

class ILayoutSkinModule : public virtual IInterface
{
    KV_INTERFACE_ID("{7E41C2B9-0D58-4A63-9F2E-1B6C8D3A5F70}")
protected:
    ~ILayoutSkinModule() override = default;
};
