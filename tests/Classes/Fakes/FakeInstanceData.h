#pragma once

// A running instance reduced to what the message bus, queues and program
// objects need: a real dispatcher, a recording system log, and the
// configuration, factory, logic engine, databases and modules a test hands
// it (none by default), and a clock, regions and runtime data it sets.

#include "Classes/InstanceDataIntf.h"
#include "Classes/MessageDispatcher.h"
#include "Classes/Fakes/FakeSystemLog.h"

#include <QHash>
#include <QString>

#include <optional>

class TFakeInstanceData final : public IInstanceData
{
public:
    // Owned by the test, not counted.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    QString GetProductName() const override { return QStringLiteral("Kestrova"); }
    QString GetRootFolder() const override { return fRootFolder; }
    QString GetConfigFolder() const override { return GetRootFolder() + QStringLiteral("config"); }
    QString GetInstanceName() const override { return QStringLiteral("Test"); }

    IConfiguration* GetConfig() const override { return fConfig; }
    IFactory* GetFactory() const override { return fFactory; }
    ILogicEngine* GetLogicEngine() const override { return fLogicEngine; }
    IMessageDispatcher* GetMessageDispatcher() const override
    {
        return fDispatcherOverride ? fDispatcherOverride : &fDispatcher;
    }
    ISystemLog* GetSystemLog() const override { return &fSystemLog; }
    IDatabaseList* GetDatabases() const override { return fDatabases; }
    TPlaylistItemTypes GetRoutableItemTypes() const override { return fRoutableItemTypes; }
    int GetSystemSampleRate() const override { return fSystemSampleRate; }
    IModuleList* GetModules() const override { return fModules; }
    TAllRegionConfigArray GetAllRegionConfig() const override { return fAllRegionConfig; }
    QString GetRuntimeData(const QString& iKey) const override { return fRuntimeData.value(iKey); }
    // The system time until a test fixes it.
    TDateTime FakeNow() const override { return fNow ? *fNow : TDateTime::Now(); }

    TMessageDispatcher& Dispatcher() const { return fDispatcher; }
    TFakeSystemLog& SystemLog() const { return fSystemLog; }
    // Not owned: the test keeps them alive while the instance uses them.
    void SetConfig(IConfiguration* iConfig) { fConfig = iConfig; }
    // With a trailing path delimiter.
    void SetRootFolder(const QString& iRootFolder) { fRootFolder = iRootFolder; }
    void SetFactory(IFactory* iFactory) { fFactory = iFactory; }
    void SetDatabases(IDatabaseList* iDatabases) { fDatabases = iDatabases; }
    void SetLogicEngine(ILogicEngine* iLogicEngine) { fLogicEngine = iLogicEngine; }
    // Objects then use iDispatcher as the bus (a test wrapping Dispatcher()).
    void SetMessageDispatcher(IMessageDispatcher* iDispatcher) { fDispatcherOverride = iDispatcher; }
    void SetRoutableItemTypes(TPlaylistItemTypes iValue) { fRoutableItemTypes = iValue; }
    void SetSystemSampleRate(int iValue) { fSystemSampleRate = iValue; }
    void SetModules(IModuleList* iModules) { fModules = iModules; }
    void SetRegionConfig(int iRegion, const TRegionConfig& iConfig) { fAllRegionConfig.at(iRegion) = iConfig; }
    void SetRuntimeData(const QString& iKey, const QString& iValue) { fRuntimeData.insert(iKey, iValue); }
    void SetNow(TDateTime iValue) { fNow = iValue; }

private:
    QString fRootFolder = QStringLiteral("/nonexistent/kestrova/");
    IConfiguration* fConfig = nullptr;
    IFactory* fFactory = nullptr;
    IDatabaseList* fDatabases = nullptr;
    TPlaylistItemTypes fRoutableItemTypes;
    int fSystemSampleRate = 44100;
    ILogicEngine* fLogicEngine = nullptr;
    IModuleList* fModules = nullptr;
    TAllRegionConfigArray fAllRegionConfig;
    QHash<QString, QString> fRuntimeData;
    std::optional<TDateTime> fNow;
    IMessageDispatcher* fDispatcherOverride = nullptr;
    mutable TFakeSystemLog fSystemLog;
    // Declared last: its delay thread stops before the log goes.
    mutable TMessageDispatcher fDispatcher;
};
