#pragma once

// The module of the outside processor hosts: it provides the Stereo Tool,
// VST and Winamp DSP plug-ins and their configuration forms to the factory
// and has no behaviour of its own.

#include "Classes/Objects/Module.h"

class TExternalDSPModule : public TModule
{
    KV_CLASS(TExternalDSPModule, TModule)

public:
    explicit TExternalDSPModule(IInstanceData* iInstance);

protected:
    ~TExternalDSPModule() override;
};
