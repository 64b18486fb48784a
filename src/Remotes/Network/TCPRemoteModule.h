#pragma once

// The modules that bring the network remotes into an instance:
// TTCPRemoteModule provides the TCP client and server, UDP server and JSON
// server and client remotes and the TCP and UDP log outputs to the factory;
// TArtNetModule the Art-Net DMX remote. Their configuration forms come with
// the configuration GUI.

#include "Classes/Objects/Module.h"

class ITCPRemoteModule : public virtual IModule
{
    KV_INTERFACE_ID("{8C3E5A17-2F94-4B6D-A0E8-1D7B9C4F3E52}")

protected:
    ~ITCPRemoteModule() override = default;
};

class TTCPRemoteModule : public TModule, public virtual ITCPRemoteModule
{
    KV_CLASS(TTCPRemoteModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TTCPRemoteModule() override = default;
};

class TArtNetModule : public TModule
{
    KV_CLASS(TArtNetModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TArtNetModule() override = default;
};
