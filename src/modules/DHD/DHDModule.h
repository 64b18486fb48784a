#pragma once

// TDHDModule ("DHD"): brings the DHD console remotes into an instance: the
// DHD remote over TCP or a serial port, the RM2200D remote and the Control
// API remote, provided to the factory for the remote list, and the REST
// log output that sends labels and album art to the console. The actions
// come with TDHDActionsModule, the forms and script plug-ins with the
// hidden modules of DHD/Forms and DHD/Bindings.

#include "Classes/Objects/Module.h"

class IDHDModule : public virtual IModule
{
    KV_INTERFACE_ID("{EA8260D6-DB38-482D-99CC-57E2B56EA8EB}")

protected:
    ~IDHDModule() override = default;
};

class TDHDModule : public TModule, public virtual IDHDModule
{
    KV_CLASS(TDHDModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDHDModule() override = default;
};
