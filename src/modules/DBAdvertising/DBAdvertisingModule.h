#pragma once

// The advertising module: while it is loaded, the program's advertising
// refresh (AdvertisingUpdate.h) builds the blocks from the advertising
// scheduler.

#include "Classes/Objects/Module.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"
#include "modules/DBAdvertising/DBAdvertisingModuleIntf.h"

class TDBAdvertisingModule : public TModule, public virtual IDBAdvertisingModule, public virtual IAdvertisingUpdater
{
    KV_CLASS(TDBAdvertisingModule, TModule)

public:
    explicit TDBAdvertisingModule(IInstanceData* iInstance);

    TAdvertisingUpdateResult UpdateAdvertising(IPlaylist* iPlaylist, IProgressIndicator* iProgress) override;

protected:
    ~TDBAdvertisingModule() override;
};
