#pragma once

// The running instance as every program object sees it. Objects hold the
// instance they were created on and reach everything instance-wide through
// this interface. It grows as the subsystems behind its members are built.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Playlist/PlaylistItemTypes.h"

#include <QString>

#include <array>

class IConfiguration;
class IDatabaseList;
class IFactory;
class ILogicEngine;
class IMessageDispatcher;
class IModuleList;
class ISystemLog;

struct TRegionConfig
{
    QString Code;
    QString Name;
};

// Entry 0 is the common region, entries 1..255 the configured ones.
using TAllRegionConfigArray = std::array<TRegionConfig, 256>;

class IInstanceData : public virtual IInterface
{
    KV_INTERFACE_ID("{9B3F5E21-7C4A-4D8E-A1F6-2D5C8B0E7A31}")
public:
    // "Kestrova".
    virtual QString GetProductName() const = 0;
    // With a trailing path delimiter.
    virtual QString GetRootFolder() const = 0;
    // The root folder followed by "config", without a trailing delimiter.
    virtual QString GetConfigFolder() const = 0;
    virtual QString GetInstanceName() const = 0;

    // The configuration store; null while the instance has none.
    virtual IConfiguration* GetConfig() const = 0;
    // The object factory; null while the instance has none.
    virtual IFactory* GetFactory() const = 0;
    // The board of logic parameters; null while the instance has none.
    virtual ILogicEngine* GetLogicEngine() const = 0;
    virtual IMessageDispatcher* GetMessageDispatcher() const = 0;
    virtual ISystemLog* GetSystemLog() const = 0;
    // The configured databases; null while the instance has none.
    virtual IDatabaseList* GetDatabases() const = 0;
    // The item types that have audio routing nodes of their own.
    virtual TPlaylistItemTypes GetRoutableItemTypes() const = 0;
    // Hz.
    virtual int GetSystemSampleRate() const = 0;
    // The loaded modules; null while the instance has none.
    virtual IModuleList* GetModules() const = 0;
    // A copy.
    virtual TAllRegionConfigArray GetAllRegionConfig() const = 0;
    // The runtime value of iKey; empty when absent.
    virtual QString GetRuntimeData(const QString& iKey) const = 0;
    // The instance's clock: the local time plus the instance's time correction.
    virtual TDateTime FakeNow() const = 0;

protected:
    ~IInstanceData() override = default;
};
