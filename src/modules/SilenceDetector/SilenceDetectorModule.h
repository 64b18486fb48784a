#pragma once

// The module of the silence detector plug-in: it registers the plug-in and
// its configuration form with the factory and has no code of its own. The
// plug-in needs it loaded to start.

#include "Classes/Objects/Module.h"

class ISilenceDetectorModule : public virtual IModule
{
    KV_INTERFACE_ID("{91CF3C14-3402-4BFB-A96E-D89F0D602756}")
protected:
    ~ISilenceDetectorModule() override = default;
};

class TSilenceDetectorModule : public TModule, public virtual ISilenceDetectorModule
{
    KV_CLASS(TSilenceDetectorModule, TModule)

public:
    explicit TSilenceDetectorModule(IInstanceData* iInstance);

protected:
    ~TSilenceDetectorModule() override;
};
