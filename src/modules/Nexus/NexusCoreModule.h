#pragma once

// The module "NexusCore": the list of configured Nexus server connections,
// read at start from the configuration category "MusicMaster" (one section
// "NexusBackend" per connection), and the connection class for the factory.

#include "Classes/Objects/Module.h"
#include "modules/Nexus/NexusIntf.h"

class TNexusCoreModule : public TModule, public virtual INexusModule
{
    KV_CLASS(TNexusCoreModule, TModule)

public:
    static inline const QString cConfigCategory = QStringLiteral("MusicMaster");

    explicit TNexusCoreModule(IInstanceData* iInstance);

    TRef<INexusBackendSettingsList> GetBackends() const override { return fBackends; }
    void Initialize() override;

protected:
    ~TNexusCoreModule() override;

private:
    TRef<INexusBackendSettingsList> fBackends;
};
