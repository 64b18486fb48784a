#pragma once

// TCartwallModule: makes the cartwall part of an instance. It provides the
// cartwall's trigger and item classes to the factory, keeps the playback
// routing nodes of the cartwall in line with the configured grid
// ("Cartwall_OnAir", "Cartwall_PFL", "Cartwall_%d_OnAir/_PFL" per position
// and position 0, the VT nodes with the voice-tracking cartwall), creates
// the cartwall control for the playout engine and offers the CARTWALL
// command catalogue.

#include "Cartwall/CartwallModuleIntf.h"

class TCartwallModule : public TModule, public virtual ICartwallModule
{
    KV_CLASS(TCartwallModule, TModule)

public:
    explicit TCartwallModule(IInstanceData* iInstance);

    void Initialize() override;
    TRef<IStrings> GetCommandList() override;
    void RecreateDeviceConfig(int iPlayerCount) override;
    TRef<ICartwallControl> CreateCartwallControl() override;

protected:
    ~TCartwallModule() override;

private:
    // PlayerCountX x PlayerCountY as configured, not clamped.
    int ConfiguredPlayerCount() const;
};
