#pragma once

// The advertising module: while it is loaded, the program's advertising
// refresh (AdvertisingUpdate.h) builds the blocks from the advertising
// scheduler, the playlist generator reaches the scheduler through it, and
// scripts get the advertising procedures (DBAdvertisingScriptPlugin.h).

#include "Classes/Objects/Module.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"
#include "modules/DBAdvertising/DBAdvertisingModuleIntf.h"

class TDBAdvertisingModule : public TModule,
                             public virtual IDBAdvertisingModule,
                             public virtual IAdvertisingUpdater,
                             public virtual IAdBlockSchedulerFactory
{
    KV_CLASS(TDBAdvertisingModule, TModule)

public:
    explicit TDBAdvertisingModule(IInstanceData* iInstance);

    TAdvertisingUpdateResult UpdateAdvertising(IPlaylist* iPlaylist, IProgressIndicator* iProgress) override;
    TRef<IAdBlockScheduler> CreateAdBlockScheduler(IDBAccess* iDatabase, const QString& iStation,
                                                   TAdBlockLogEvent iOnLog) override;

protected:
    ~TDBAdvertisingModule() override;
};
