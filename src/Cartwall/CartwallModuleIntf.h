#pragma once

// The cartwall module as the playout engine and the configuration see it:
// its presence means the playout creates a cartwall control
// (CreateCartwallControl), and the grid size decides the routing nodes.

#include "Classes/Objects/Module.h"

class ICartwallControl;
class IInstanceData;

class ICartwallModule : public virtual IModule
{
    KV_INTERFACE_ID("{08B367D6-9DAB-4210-84CB-3722035992E5}")
public:
    // Rebuilds the cartwall's playback routing nodes for iPlayerCount grid positions.
    virtual void RecreateDeviceConfig(int iPlayerCount) = 0;
    // The controller of a playout run, made from section "Cartwall" of the configuration.
    virtual TRef<ICartwallControl> CreateCartwallControl() = 0;

protected:
    ~ICartwallModule() override = default;
};

// Implemented by the voice-tracking cartwall's module: with it the
// cartwall's routing gets its VT nodes.
class IVTCartwallModule : public virtual IModule
{
    KV_INTERFACE_ID("{199CB9E5-AC60-4F06-A804-2CAEF383C610}")
protected:
    ~IVTCartwallModule() override = default;
};
