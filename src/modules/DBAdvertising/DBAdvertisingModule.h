#pragma once

// The advertising module: while it is loaded, the program's advertising
// refresh (AdvertisingUpdate.h) builds the blocks from the advertising
// scheduler.

#include "Classes/Objects/Module.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"

class IDBAdvertisingModule : public virtual IModule
{
    KV_INTERFACE_ID("{A7C21E94-5B3F-4D06-8E71-2F9D4B6C0A35}")
protected:
    ~IDBAdvertisingModule() override = default;
};

class TDBAdvertisingModule : public TModule, public virtual IDBAdvertisingModule, public virtual IAdvertisingUpdater
{
    KV_CLASS(TDBAdvertisingModule, TModule)

public:
    explicit TDBAdvertisingModule(IInstanceData* iInstance);

    TAdvertisingUpdateResult UpdateAdvertising(IPlaylist* iPlaylist, IProgressIndicator* iProgress) override;

protected:
    ~TDBAdvertisingModule() override;
};
