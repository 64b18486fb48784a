#pragma once

// Refreshing the advertising containers of a playlist from the advertising
// scheduler, as the rest of the program asks for it. The advertising module
// does the work; while no module of the instance offers it, a refresh finds
// no container.

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Interface.h"

#include <QStringList>

class IPlaylist;
class IProgressIndicator;

struct TAdvertisingUpdateResult
{
    int Inspected = 0; // advertising containers found
    int Changed = 0;   // of those, the ones whose content changed
    QStringList Errors;
};

// Found in the instance's module list: the advertising module.
class IAdvertisingUpdater : public virtual IInterface
{
    KV_INTERFACE_ID("{B4E61A27-39C5-4D8F-A0B2-7E5C13D96F48}")
public:
    // Every advertising container anywhere in iPlaylist gets its block
    // anew. Raises for a container of an unknown database.
    virtual TAdvertisingUpdateResult UpdateAdvertising(IPlaylist* iPlaylist, IProgressIndicator* iProgress) = 0;

protected:
    ~IAdvertisingUpdater() override = default;
};

inline TAdvertisingUpdateResult UpdateAdvertising(IInstanceData* iInstance, IPlaylist* iPlaylist,
                                                  IProgressIndicator* iProgress = nullptr)
{
    IModuleList* modules = iInstance->GetModules();
    const TRef<IAdvertisingUpdater> updater = modules ? modules->Find<IAdvertisingUpdater>(false) : TRef<IAdvertisingUpdater>();
    return updater ? updater->UpdateAdvertising(iPlaylist, iProgress) : TAdvertisingUpdateResult{};
}
