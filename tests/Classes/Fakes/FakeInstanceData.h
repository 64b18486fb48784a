#pragma once

// A running instance reduced to what the message bus, queues and program
// objects need: a real dispatcher, a recording system log, and the
// configuration, factory, logic engine, databases and modules a test hands
// it (none by default), and a clock, regions, runtime data and a user it
// sets. The state operations only store; they send no message.

#include "Classes/Instance/InstanceData.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/NetworkMessageSenderIntf.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Fakes/FakeSystemLog.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QDir>
#include <QHash>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class TFakeInstanceData final : public IInstanceData, public INetworkMessageSender
{
public:
    // Network messages go to the handler a test sets (none: dropped).
    using TNetworkMessageHandler = std::function<void(const QString& iName, IPersistentObject* iData)>;
    void SetNetworkMessageHandler(TNetworkMessageHandler iHandler) { fNetworkMessageHandler = std::move(iHandler); }
    void SendNetworkMessage(const QString& iName, IPersistentObject* iData) override
    {
        if (fNetworkMessageHandler)
            fNetworkMessageHandler(iName, iData);
    }

    // Owned by the test, not counted.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    QString GetProductName() const override { return QStringLiteral("Kestrova"); }
    void GetProductVersion(qint32& oMajor, qint32& oMinor, qint32& oRelease, qint32& oBuild,
                           QString& oBetaName) const override
    {
        oMajor = 1;
        oMinor = oRelease = oBuild = 0;
        oBetaName.clear();
    }
    QString GetRootFolder() const override { return fRootFolder; }
    QString GetConfigFolder() const override { return GetRootFolder() + QStringLiteral("config"); }
    TInstanceRunMode GetRunMode() const override { return fRunMode; }
    void SetRunMode(TInstanceRunMode iValue) { fRunMode = iValue; }
    TInstanceConfigParts GetConfigParts() const override { return {icpAudio, icpEncoder, icpRemotes}; }
    QString GetInstanceName() const override { return fName; }
    QString GetIconText() const override { return {}; }
    void SetName(const QString& iValue) override { fName = iValue; }
    QString GetDescription() const override { return fDescription; }
    void SetDescription(const QString& iValue) override { fDescription = iValue; }

    IConfiguration* GetConfig() const override { return fConfig; }
    IFactory* GetFactory() const override { return fFactory; }
    QString GetIconFolder() const override { return {}; }
    ILogicEngine* GetLogicEngine() const override { return fLogicEngine; }
    IMessageDispatcher* GetMessageDispatcher() const override
    {
        return fDispatcherOverride ? fDispatcherOverride : &fDispatcher;
    }
    ISystemLog* GetSystemLog() const override { return fSystemLogOverride ? fSystemLogOverride : &fSystemLog; }
    ILogger* GetLogger() const override { return fLogger; }
    IRecycleBinPlaylist* GetRecycleBin() const override { return fRecycleBin; }
    IRemoteController* GetRemoteController() const override { return fRemoteController; }
    ISerialPortManager* GetSerialPortManager() const override { return fSerialPortManager; }
    IActionCommandController* GetActionCommandController() const override { return fActionCommandController; }
    IFileManager* GetFileManager() const override { return fFileManager; }
    // In the folder a test sets (the system's temporary folder by default).
    QString GetTempFilename(const QString& iExtension) const override
    {
        return GetTempDir() + QStringLiteral("/Kestrova-") + QUuid::createUuid().toString() + iExtension;
    }
    IDatabaseList* GetDatabases() const override { return fDatabases; }
    IRecordAudioRouting* GetRecordRouting() const override { return fRecordRouting; }
    IStandardAttributeList* GetStandardAttributes() const override { return fStandardAttributes; }
    IAutoMixRuleList* GetAutoMixRules() const override { return fAutoMixRules; }
    TPlaylistItemTypes GetRoutableItemTypes() const override { return fRoutableItemTypes; }
    int GetSystemSampleRate() const override { return fSystemSampleRate; }
    TGlobalOptions GetOptions() const override { return fOptions; }
    TPlayoutConfig GetPlayoutConfig() const override { return fPlayoutConfig; }
    void SetPlayoutConfig(const TPlayoutConfig& iValue) { fPlayoutConfig = iValue; }
    void SetOptions(TGlobalOptions iValue) override { fOptions = iValue; }
    double GetDefaultFadeDuration() const override { return fDefaultFadeDuration; }
    void SetDefaultFadeDuration(double iSeconds) override { fDefaultFadeDuration = iSeconds; }
    double GetEndMonDuration() const override { return fEndMonDuration; }
    void SetEndMonDuration(double iSeconds) override { fEndMonDuration = iSeconds; }
    TRegionMappingArray GetRegionMapping() const override { return fRegionMapping; }
    TRef<IStrings> GetEffectiveRegionNames(bool iAll) const override
    {
        return RegionNames(iAll ? 255 : fActiveRegionCount);
    }
    TRef<IStrings> GetDefinedRegionNames() const override
    {
        int highest = 0;
        for (int n = 1; n <= 255; ++n)
            if (!fAllRegionConfig[size_t(n)].Name.isEmpty())
                highest = n;
        return RegionNames(highest);
    }
    // None: tests that need repository items use a real instance.
    // A new copy of the item set for iItem, as the instance makes one from its file.
    TRef<IPlaylistItem> GetRepositoryItem(TRepositoryItem iItem) const override
    {
        const TRef<IPlaylistItem> item = fRepositoryItems.value(iItem);
        return item ? QueryForced<IPlaylistItem>(item->Clone()) : TRef<IPlaylistItem>();
    }
    QString GetTempDir() const override { return fTempFolder; }
    IModuleList* GetModules() const override { return fModules; }
    TRegionConfigArray GetRegionConfig() const override
    {
        TRegionConfigArray regions;
        std::copy(fAllRegionConfig.begin() + 1, fAllRegionConfig.end(), regions.begin());
        return regions;
    }
    TAllRegionConfigArray GetAllRegionConfig() const override { return fAllRegionConfig; }
    TRegionalizationOptions GetRegionalizationOptions() const override { return fRegionalizationOptions; }
    int GetActiveRegionCount() const override { return fActiveRegionCount; }
    QString GetRuntimeData(const QString& iKey) const override
    {
        const std::lock_guard lock(fRuntimeDataLock);
        return fRuntimeData.value(iKey);
    }
    void SetRuntimeData(const QString& iKey, const QString& iValue) override
    {
        const std::lock_guard lock(fRuntimeDataLock);
        fRuntimeData.insert(iKey, iValue);
    }
    // The system time until a test fixes it.
    // Threads of the objects under test read the clock while the test sets it.
    TDateTime FakeNow() const override
    {
        std::lock_guard lock(fClockLock);
        const TDateTime now = fNow ? *fNow : TDateTime::Now();
        return fClockFollowsCorrection ? TDateTime(now.Value() + fTimeCorrection.load()) : now;
    }
    // As the real instance: the clock is the time plus the correction (off
    // by default, so a test can set the two apart).
    void SetClockFollowsCorrection(bool iValue)
    {
        std::lock_guard lock(fClockLock);
        fClockFollowsCorrection = iValue;
    }
    double GetTimeCorrection() const override { return fTimeCorrection.load(); }
    // Stores only; the real instance also announces the change.
    void SetTimeCorrection(double iDays) override { fTimeCorrection.store(iDays); }
    bool GetOnAir() const override { return fOnAir.load(); }
    void SetOnAir(bool iValue) override { fOnAir.store(iValue); }
    void SetOnAirEx(bool iValue, const QString&) override { fOnAir.store(iValue); }
    int IncPFLCount() override { return ++fPFLCount; }
    int DecPFLCount() override { return --fPFLCount; }
    int GetPFLCount() const override { return fPFLCount; }
    int IncExtPFLCount() override { return ++fExtPFLCount; }
    int DecExtPFLCount() override { return --fExtPFLCount; }
    int GetExtPFLCount() const override { return fExtPFLCount; }
    TUserLevel GetUserLevel() const override { return fUserLevel; }
    QString GetUserName() const override { return fUserName; }
    // Accepts anyone, as a manager; with a password set (SetLoginPassword)
    // only that one, else "Access denied." as the instance says it.
    void UserLogin(const QString& iUser, const QString& iPassword) override
    {
        if (!fLoginPassword.isEmpty() && iPassword != fLoginPassword)
            throw EMessage(QStringLiteral("Access denied."));
        SetUser(ulManager, iUser);
    }
    void SetLoginPassword(const QString& iValue) { fLoginPassword = iValue; }
    void UserLogout() override { SetUser(ulNone, QString()); }
    bool UserCanPerformTask(TUserTask) const override { return fTasksAllowed; }
    void Startup() override {}
    void Shutdown() override {}
    TRef<IStrings> GetCommandList() const override { return MakeRef<TStringsAdapter>(); }

    TMessageDispatcher& Dispatcher() const { return fDispatcher; }
    TFakeSystemLog& SystemLog() const { return fSystemLog; }
    // Another system log in place of the recording one (null: the recording one again).
    void SetSystemLog(ISystemLog* iValue) { fSystemLogOverride = iValue; }
    // Not owned: the test keeps them alive while the instance uses them.
    void SetConfig(IConfiguration* iConfig) { fConfig = iConfig; }
    // With a trailing path delimiter.
    void SetRootFolder(const QString& iRootFolder) { fRootFolder = iRootFolder; }
    void SetFactory(IFactory* iFactory) { fFactory = iFactory; }
    void SetRemoteController(IRemoteController* iValue) { fRemoteController = iValue; }
    void SetSerialPortManager(ISerialPortManager* iValue) { fSerialPortManager = iValue; }
    void SetActionCommandController(IActionCommandController* iValue) { fActionCommandController = iValue; }
    void SetFileManager(IFileManager* iFileManager) { fFileManager = iFileManager; }
    // Without a trailing delimiter.
    void SetTempFolder(const QString& iFolder) { fTempFolder = iFolder; }
    void SetDatabases(IDatabaseList* iDatabases) { fDatabases = iDatabases; }
    void SetRecordRouting(IRecordAudioRouting* iValue) { fRecordRouting = iValue; }
    void SetLogger(ILogger* iValue) { fLogger = iValue; }
    void SetRecycleBin(IRecycleBinPlaylist* iValue) { fRecycleBin = iValue; }
    void SetStandardAttributes(IStandardAttributeList* iValue) { fStandardAttributes = iValue; }
    void SetAutoMixRules(IAutoMixRuleList* iValue) { fAutoMixRules = iValue; }
    void SetLogicEngine(ILogicEngine* iLogicEngine) { fLogicEngine = iLogicEngine; }
    // Objects then use iDispatcher as the bus (a test wrapping Dispatcher()).
    void SetMessageDispatcher(IMessageDispatcher* iDispatcher) { fDispatcherOverride = iDispatcher; }
    void SetRoutableItemTypes(TPlaylistItemTypes iValue) { fRoutableItemTypes = iValue; }
    void SetSystemSampleRate(int iValue) { fSystemSampleRate = iValue; }
    void SetModules(IModuleList* iModules) { fModules = iModules; }
    void SetRepositoryItem(TRepositoryItem iItem, TRef<IPlaylistItem> iValue) { fRepositoryItems.insert(iItem, iValue); }
    void SetRegionConfig(int iRegion, const TRegionConfig& iConfig) { fAllRegionConfig.at(iRegion) = iConfig; }
    void SetNow(TDateTime iValue)
    {
        std::lock_guard lock(fClockLock);
        fNow = iValue;
    }
    void SetRegionalization(TRegionalizationOptions iOptions, const TByteMap& iMapping, int iActiveRegionCount)
    {
        fRegionalizationOptions = iOptions;
        fRegionMapping = iMapping;
        fActiveRegionCount = iActiveRegionCount;
    }
    void SetUser(TUserLevel iLevel, const QString& iName)
    {
        fUserLevel = iLevel;
        fUserName = iName;
    }
    void SetTasksAllowed(bool iValue) { fTasksAllowed = iValue; }

private:
    // Regions 1 to iCount by name, "Region %1" where a region has none.
    TRef<IStrings> RegionNames(int iCount) const
    {
        TRef<IStrings> names = MakeRef<TStringsAdapter>();
        for (int n = 1; n <= iCount; ++n) {
            const QString& name = fAllRegionConfig[size_t(n)].Name;
            names->Add(name.isEmpty() ? QStringLiteral("Region %1").arg(n) : name);
        }
        return names;
    }

    TNetworkMessageHandler fNetworkMessageHandler;
    QString fRootFolder = QStringLiteral("/nonexistent/kestrova/");
    TInstanceRunMode fRunMode = rmOther;
    QString fName = QStringLiteral("Test");
    QString fDescription;
    IConfiguration* fConfig = nullptr;
    IFactory* fFactory = nullptr;
    IRemoteController* fRemoteController = nullptr;
    ISerialPortManager* fSerialPortManager = nullptr;
    IActionCommandController* fActionCommandController = nullptr;
    IFileManager* fFileManager = nullptr;
    QString fTempFolder = QDir::tempPath();
    IDatabaseList* fDatabases = nullptr;
    IRecordAudioRouting* fRecordRouting = nullptr;
    ILogger* fLogger = nullptr;
    IRecycleBinPlaylist* fRecycleBin = nullptr;
    IStandardAttributeList* fStandardAttributes = nullptr;
    IAutoMixRuleList* fAutoMixRules = nullptr;
    TPlaylistItemTypes fRoutableItemTypes;
    int fSystemSampleRate = 44100;
    TGlobalOptions fOptions;
    TPlayoutConfig fPlayoutConfig;
    double fDefaultFadeDuration = 2.0;
    double fEndMonDuration = 10.0;
    TRegionMappingArray fRegionMapping = ParseByteMap(QString());
    ILogicEngine* fLogicEngine = nullptr;
    IModuleList* fModules = nullptr;
    TAllRegionConfigArray fAllRegionConfig;
    QHash<TRepositoryItem, TRef<IPlaylistItem>> fRepositoryItems;
    TRegionalizationOptions fRegionalizationOptions;
    int fActiveRegionCount = 0;
    // Read by servers on their own threads.
    mutable std::mutex fRuntimeDataLock;
    QHash<QString, QString> fRuntimeData;
    mutable std::mutex fClockLock;
    std::optional<TDateTime> fNow;
    std::atomic<double> fTimeCorrection{0};
    bool fClockFollowsCorrection = false;
    // Set by network synchronisation on its receiving thread.
    std::atomic<bool> fOnAir{false};
    int fPFLCount = 0;
    int fExtPFLCount = 0;
    TUserLevel fUserLevel = ulNone;
    QString fUserName;
    QString fLoginPassword;
    bool fTasksAllowed = true;
    IMessageDispatcher* fDispatcherOverride = nullptr;
    mutable TFakeSystemLog fSystemLog;
    ISystemLog* fSystemLogOverride = nullptr;
    // Declared last: its delay thread stops before the log goes.
    mutable TMessageDispatcher fDispatcher;
};
