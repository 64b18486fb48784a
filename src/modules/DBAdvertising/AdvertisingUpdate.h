#pragma once

// Refreshing the advertising containers of a playlist from the advertising
// scheduler, as the rest of the program asks for it. The advertising module
// does the work; while no module of the instance offers it, a refresh finds
// no container.

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Interface.h"

#include "Foundation/DateTimeTools.h"

#include <QString>
#include <QStringList>

#include <functional>

class IDBAccess;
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

// One station's advertising blocks for the length of a run, as the playlist
// generator asks for them.
class IAdBlockScheduler : public virtual IInterface
{
    KV_INTERFACE_ID("{3A7C91E2-5D48-4B06-9F1E-C82B6D07A415}")
public:
    // A new playlist: the block's spots, or one container holding them.
    // Raises for a block the station does not define.
    virtual TRef<IPlaylist> GetAdBlock(int iBlock, TDateTime iSlot) = 0;

protected:
    ~IAdBlockScheduler() override = default;
};

using TAdBlockLogEvent = std::function<void(const QString& iMessage)>;

// Found in the instance's module list: the advertising module.
class IAdBlockSchedulerFactory : public virtual IInterface
{
    KV_INTERFACE_ID("{E05B2F7A-8C13-4D9E-B6A4-17F3C95D2E60}")
public:
    // Reads the station's advertising configuration; iOnLog (may be empty)
    // receives the scheduler's decisions.
    virtual TRef<IAdBlockScheduler> CreateAdBlockScheduler(IDBAccess* iDatabase, const QString& iStation,
                                                           TAdBlockLogEvent iOnLog) = 0;

protected:
    ~IAdBlockSchedulerFactory() override = default;
};

inline TAdvertisingUpdateResult UpdateAdvertising(IInstanceData* iInstance, IPlaylist* iPlaylist,
                                                  IProgressIndicator* iProgress = nullptr)
{
    IModuleList* modules = iInstance->GetModules();
    const TRef<IAdvertisingUpdater> updater = modules ? modules->Find<IAdvertisingUpdater>(false) : TRef<IAdvertisingUpdater>();
    return updater ? updater->UpdateAdvertising(iPlaylist, iProgress) : TAdvertisingUpdateResult{};
}
