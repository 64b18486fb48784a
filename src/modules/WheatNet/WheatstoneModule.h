#pragma once

// TWheatstoneModule ("Wheatstone"): the WheatNet-IP mixer and blade remotes
// and their script plug-ins.

#include "Classes/Objects/Module.h"
#include "modules/WheatNet/WheatNetRemoteIntf.h"

class TWheatstoneModule : public TModule, public virtual IWheatstoneModule
{
    KV_CLASS(TWheatstoneModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TWheatstoneModule() override = default;
};
