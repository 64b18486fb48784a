#pragma once

// TInstanceData: the running instance. Every run mode's main window creates
// one on its root folder, which builds the members in a fixed order
// (configuration, bus, factory, logic engine, modules, logs, lists), then
// calls Initialize once (modules loaded, configuration sections handed out)
// and at the end Finalize once, which releases the members and so breaks
// the cycles between them and the instance. After Finalize the accessors
// return null.
//
// The members whose classes live in libraries above this one (the system
// log, the observe adapter, the recycle bin, the factory's object kinds)
// are made by the constructors in TInstanceServices, which the program body
// fills.

#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/NetworkMessageSenderIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Foundation/Set.h"
#include "Foundation/ValueFormats.h"
#include "logging/SystemLogIntf.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <mutex>

class IActionCommandController;
class IFileManager;
class ILogger;
class IModuleList;
class IObserveAdapter;
class IRecordAudioRouting;
class IRecycleBinPlaylist;
class IRemoteController;
class ISerialPortManager;
class IStandardAttributeList;
class IStrings;
class TDatabaseList;
class TMessageQueue;
class TModuleList;

// The tables of the enumerations above (prefixes for their configuration
// keys). Once per process, at start-up; later calls return at once.
void RegisterInstanceEnumerations();

struct TInstanceConfig
{
    TInstanceRunMode RunMode = rmOther;
    TInstanceConfigParts ConfigParts{icpAudio, icpEncoder, icpRemotes};
    TSystemLogConfig SystemLogConfig;
};

// What a run mode asks of its instance.
struct TInstanceSettings
{
    QString RootFolder;
    TInstanceConfig Config;
    // From the command line; empty takes the configured value.
    QString InstanceName;
    QString IconText;
};


inline constexpr int cRegionCount = 255;

// The constructors of members from the libraries above this one. Filled by
// the program body before any instance exists; an empty one leaves its
// member null.
struct TInstanceServices
{
    std::function<TRef<ISystemLog>(IInstanceData* iInstance, const TSystemLogConfig& iConfig)> SystemLog;
    std::function<TRef<IObserveAdapter>(IInstanceData* iInstance)> ObserveAdapter;
    std::function<TRef<IRecycleBinPlaylist>(IInstanceData* iInstance)> RecycleBin;
    std::function<TRef<IRecordAudioRouting>(IInstanceData* iInstance)> RecordRouting;
    std::function<TRef<ILogger>(IInstanceData* iInstance)> Logger;
    std::function<TRef<IRemoteController>(IInstanceData* iInstance)> RemoteController;
    std::function<TRef<ISerialPortManager>(IInstanceData* iInstance)> SerialPortManager;
    // Made after the remote controller, which it observes.
    std::function<TRef<IActionCommandController>(IInstanceData* iInstance)> ActionCommandController;
    TFactoryConstructors FactoryConstructors;
};

// The program's services, read by every instance it creates.
TInstanceServices& ProgramInstanceServices();

class TInstanceData : public TRefCounted, public IInstanceData, public INetworkMessageSender
{
public:
    // Builds every member (see above). Raises EArgumentOutOfRangeException
    // for a negative "DispatchThreadPriority".
    TInstanceData(const TInstanceSettings& iSettings, const TInstanceServices& iServices);
    TInstanceData(const TInstanceData&) = delete;
    TInstanceData& operator=(const TInstanceData&) = delete;

    // Creates the program's registered modules in registration order, runs
    // InitializeClasses on all, then Initialize on all, and hands the
    // configuration sections to their owners. An exception of a module
    // reaches the caller.
    virtual void Initialize();
    // Finalizes the modules in reverse order and releases every member.
    virtual void Finalize();

    // Tells this instance's observers (MSG_NETWORKMSG [name, "", data]) and,
    // where the network synchronisation is loaded, the other instances; a
    // message they send arrives here the same way.
    void SendNetworkMessage(const QString& iName, IPersistentObject* iData) override;

    QString GetProductName() const override;
    void GetProductVersion(qint32& oMajor, qint32& oMinor, qint32& oRelease, qint32& oBuild,
                           QString& oBetaName) const override;
    QString GetRootFolder() const override;
    QString GetConfigFolder() const override;
    TInstanceRunMode GetRunMode() const override { return fSettings.Config.RunMode; }
    TInstanceConfigParts GetConfigParts() const override { return fSettings.Config.ConfigParts; }
    QString GetInstanceName() const override;
    void SetName(const QString& iValue) override;
    QString GetDescription() const override;
    void SetDescription(const QString& iValue) override;
    IConfiguration* GetConfig() const override;
    IFactory* GetFactory() const override;
    ILogicEngine* GetLogicEngine() const override;
    IMessageDispatcher* GetMessageDispatcher() const override;
    ISystemLog* GetSystemLog() const override;
    IRemoteController* GetRemoteController() const override;
    ISerialPortManager* GetSerialPortManager() const override;
    IActionCommandController* GetActionCommandController() const override;
    IFileManager* GetFileManager() const override;
    IDatabaseList* GetDatabases() const override;
    IRecordAudioRouting* GetRecordRouting() const override;
    ILogger* GetLogger() const override;
    TPlaylistItemTypes GetRoutableItemTypes() const override;
    int GetSystemSampleRate() const override;
    IModuleList* GetModules() const override;
    TRegionConfigArray GetRegionConfig() const override;
    TAllRegionConfigArray GetAllRegionConfig() const override;
    TRegionalizationOptions GetRegionalizationOptions() const override;
    int GetActiveRegionCount() const override;
    QString GetRuntimeData(const QString& iKey) const override;
    void SetRuntimeData(const QString& iKey, const QString& iValue) override;
    TDateTime FakeNow() const override;
    double GetTimeCorrection() const override;
    void SetTimeCorrection(double iDays) override;
    bool GetOnAir() const override;
    void SetOnAir(bool iValue) override;
    void SetOnAirEx(bool iValue, const QString& iSource) override;
    int IncPFLCount() override;
    int DecPFLCount() override;
    int GetPFLCount() const override;
    int IncExtPFLCount() override;
    int DecExtPFLCount() override;
    int GetExtPFLCount() const override;
    TUserLevel GetUserLevel() const override;
    QString GetUserName() const override;
    void UserLogin(const QString& iUser, const QString& iPassword) override;
    void UserLogout() override;
    bool UserCanPerformTask(TUserTask iTask) const override;
    void Startup() override;
    void Shutdown() override;
    TRef<IStrings> GetCommandList() const override;

    const TInstanceSettings& GetSettings() const { return fSettings; }
    QString GetIconText() const override { return fSettings.IconText; }
    QString GetIconFolder() const override;
    TPlayoutConfig GetPlayoutConfig() const override;
    TGlobalOptions GetOptions() const override;
    void SetOptions(TGlobalOptions iValue) override;
    double GetDefaultFadeDuration() const override;
    void SetDefaultFadeDuration(double iSeconds) override;
    double GetEndMonDuration() const override;
    void SetEndMonDuration(double iSeconds) override;
    TRegionMappingArray GetRegionMapping() const override;
    // With the factory's default import tasks, never looked up in the databases.
    TRef<IPlaylistItem> GetRepositoryItem(TRepositoryItem iItem) const override;
    QString GetTempDir() const override;
    QString GetTempFilename(const QString& iExtension) const override;
    IObserveAdapter* GetObserveAdapter() const;
    IRecycleBinPlaylist* GetRecycleBin() const override;
    IStandardAttributeList* GetStandardAttributes() const override;
    IAutoMixRuleList* GetAutoMixRules() const override;
    TRef<IStrings> GetEffectiveRegionNames(bool iAll) const override;
    TRef<IStrings> GetDefinedRegionNames() const override;

protected:
    ~TInstanceData() override;

    // On the shared "Default" dispatch thread: the instance's own text
    // commands and the writes to its logic parameters.
    virtual void DoProcessMessage(const TMessageRec& iMessage);

private:
    // One PFL counter with what announces its first and last user.
    struct TPFLCounter
    {
        int Count = 0;
        TMessageType OnMessage;
        TMessageType OffMessage;
        const char* ParameterID;
        TStandardActionList OnActions;
        TStandardActionList OffActions;
    };

    int IncCounter(TPFLCounter& ioCounter);
    int DecCounter(TPFLCounter& ioCounter);
    void Broadcast(TMessageType iType, TVariantArray iData = {}) const;
    void SetLogicParameter(const QString& iID, bool iValue);
    void RunStandardActionList(TStandardActionList iKind);
    // The local password of iLevel; empty when none is set.
    QString LocalPassword(TUserLevel iLevel) const;
    void SetUser(TUserLevel iLevel, const QString& iName);
    void SetText(QString& ioField, const QString& iValue);
    void ExecuteCommand(const QString& iCommand);
    void RunActionListFile(const QString& iFilename);
    // "ActionCommands.json" of the configuration folder, when it exists.
    void LoadActionCommands();
    void ApplyParameterUpdate(const TMessageRec& iMessage);

    // Creation steps; not virtual, since the constructor runs them.
    void CreateConfiguration();
    void CreateMessageQueue();
    void ApplyProcessPriority();
    void ReadOptions();
    void ReadPlayoutConfig();
    void ReadRuntimeData();
    void ReadRegions();
    void RegisterExtraFileExtensions();
    void DeclareLogicParameters();

    TInstanceSettings fSettings;
    QString fConfigFolder;

    TRef<IConfiguration> fConfig;
    TRef<IMutex> fMutex;
    std::unique_ptr<TMessageDispatcher> fMessageDispatcher;
    std::unique_ptr<TMessageQueue> fMessageQueue;
    TRef<IObserveAdapter> fObserveAdapter;

    // Under fMutex.
    QString fName;
    QString fDescription;
    TGlobalOptions fOptions;
    QString fIconFolder;
    int fSystemSampleRate = 48000;
    double fDefaultFadeDuration = 0;
    double fEndMonDuration = 0;
    QString fTempDir;
    TPlaylistItemTypes fRoutableItemTypes;
    TPlayoutConfig fPlayoutConfig;
    bool fOnAir = false;
    TPFLCounter fPFL{0, MSG_INSTANCE_PFLON, MSG_INSTANCE_PFLOFF, "State/PFL", salPFLOn, salPFLOff};
    TPFLCounter fExtPFL{0, MSG_INSTANCE_EXTPFLON, MSG_INSTANCE_EXTPFLOFF, "State/ExtPFL", salExtPFLOn, salExtPFLOff};
    TUserLevel fUserLevel = ulNone;
    QString fUserName;
    TRef<IStrings> fRuntimeData;

    // Guarded by fTimeCorrectionMutex alone, so the clock never waits for fMutex.
    mutable std::mutex fTimeCorrectionMutex;
    double fTimeCorrection = 0;

    std::unique_ptr<TFactory> fFactory;
    TOwnedInstanceObject<TLogicEngine> fLogicEngine;
    TRef<TModuleList> fModules;
    // The network synchronisation module while the instance observes it.
    TRef<IObservable> fNetworkSync;
    TRef<ISystemLog> fSystemLog;
    TRef<IFileManager> fFileManager;
    TRef<TDatabaseList> fDatabases;
    TRef<IRecycleBinPlaylist> fRecycleBin;
    TRef<IStandardAttributeList> fStandardAttributes;
    TRef<IAutoMixRuleList> fAutoMixRules;
    TRef<IRecordAudioRouting> fRecordRouting;
    TRef<ILogger> fLogger;
    TRef<IRemoteController> fRemoteController;
    TRef<ISerialPortManager> fSerialPortManager;
    TRef<IActionCommandController> fActionCommandController;

    int fActiveRegionCount = 0;
    TByteMap fRegionMapping{};
    TRegionalizationOptions fRegionalizationOptions;
    // Index 0 is region 1.
    std::array<TRegionConfig, cRegionCount> fRegionConfig;
    TAllRegionConfigArray fAllRegionConfig;
};
