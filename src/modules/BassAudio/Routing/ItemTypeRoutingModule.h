#pragma once

// Item-type routing: items of chosen types play through routing nodes of
// their own ("<player node>_ItemType_<type key>"), which default to the
// player's node. The work is done by the playback routing (the nodes), the
// factory (one sink per item type) and the players; the module only marks
// the feature as present.

#include "Classes/Objects/Module.h"

class IItemTypeRoutingModule : public virtual IModule
{
    KV_INTERFACE_ID("{4B91D7E2-8C35-4A06-B7F1-0E2D6A9C3B58}")
protected:
    ~IItemTypeRoutingModule() override = default;
};

class TItemTypeRoutingModule : public TModule, public virtual IItemTypeRoutingModule
{
    KV_CLASS(TItemTypeRoutingModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TItemTypeRoutingModule() override = default;
};
