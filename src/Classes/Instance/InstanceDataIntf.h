#pragma once

// The running instance as every program object sees it. Objects hold the
// instance they were created on and reach everything instance-wide through
// this interface. It grows as the subsystems behind its members are built.

#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"
#include "Foundation/ValueFormats.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>

#include <array>

class IActionCommandController;
class IAutoMixRuleList;
class IConfiguration;
class IDatabaseList;
class IFactory;
class IFileManager;
class ILogger;
class ILogicEngine;
class IMessageDispatcher;
class IModuleList;
class IPlaylistItem;
class IRecordAudioRouting;
class IRecycleBinPlaylist;
class IRemoteController;
class ISerialPortManager;
class IStandardAttributeList;
class IStrings;
class ISystemLog;

KV_ENUM(TUserLevel, quint8, ulNone, ulManager, ulAdmin)
KV_ENUM(TUserTask, quint8, utNone, utConfig, utSkinEditor, utShutdown, utMixdown, utItemProperties, utSaveToTag,
        utSaveToKMD, utSaveToDatabase, utRuntimePlaylistOptions, utRuntimePlayerOptions, utPadding)
KV_ENUM(TGlobalOption, quint8, goStartNextEffectiveEnd, goFadeOutEffectiveEnd, goFadeOutToCueOut, goOutroEOFWarning,
        goStartOnAir, goOnAirConfirmation, goRemotesForTagging, goDebugMode, goSimulationMode, goFailsafeContainers,
        goReverseHookContainers, goControlPanelAutoSave, goSinglePropertiesDialog, goNoEventsDuringTimeSwitch,
        goHandleGrowingFiles, goRTLText, goDisableSchedulingTab, goDisableHistoryTab)
using TGlobalOptions = TSet<TGlobalOption>;

// Who may perform a task (configured per task).
KV_ENUM(TUserTasklevel, quint8, utlAnyone, utlManager, utlAdmin, utlDisabled)
using TUserTaskLevels = TSet<TUserTasklevel>;

// Which of the instance's device lists is meant.
KV_ENUM(TAudioDeviceType, quint8, adtPlayback, adtRecording)

// The items a station keeps in its repository (file names configured in
// section "Repository" under the keys of the values).
KV_ENUM(TRepositoryItem, quint8, riHookOpener, riHookSweeper, riHookCloser)

struct TRegionConfig
{
    QString Code;
    QString Name;
};

// Entry 0 is the common region, entries 1..255 the configured ones.
using TAllRegionConfigArray = std::array<TRegionConfig, 256>;
// The configured regions alone: element 0 is region 1, element 254 region 255.
using TRegionConfigArray = std::array<TRegionConfig, 255>;
// The region each region number stands for, by number 0..255.
using TRegionMappingArray = TByteMap;

KV_ENUM(TRegionalizationOption, quint8, roAutoFile)
using TRegionalizationOptions = TSet<TRegionalizationOption>;

// The kind of run an instance serves (its enumeration table: RegisterInstanceEnumerations).
KV_ENUM(TInstanceRunMode, quint8, rmPlayout, rmOther)

// The parts of the configuration a run mode uses.
KV_ENUM(TInstanceConfigPart, quint8, icpAudio, icpEncoder, icpRemotes)
using TInstanceConfigParts = TSet<TInstanceConfigPart>;

inline constexpr int cMaxPlaylistCount = 32;

struct TPlayoutConfig
{
    // 0..32.
    int PlaybackControlCount = 0;
    // Players of each playlist, 1..8.
    std::array<int, cMaxPlaylistCount> PlayerCount{};
    int CartPlayerCount = 0;
};

class IInstanceData : public virtual IInterface
{
    KV_INTERFACE_ID("{9B3F5E21-7C4A-4D8E-A1F6-2D5C8B0E7A31}")
public:
    // "Kestrova".
    virtual QString GetProductName() const = 0;
    // The program's version; oRelease is its patch number, oBetaName empty for a release.
    virtual void GetProductVersion(qint32& oMajor, qint32& oMinor, qint32& oRelease, qint32& oBuild,
                                   QString& oBetaName) const = 0;
    // With a trailing path delimiter.
    virtual QString GetRootFolder() const = 0;
    // The root folder followed by "config", without a trailing delimiter.
    virtual QString GetConfigFolder() const = 0;
    // rmPlayout in the playout run, rmOther in every other run mode.
    virtual TInstanceRunMode GetRunMode() const = 0;
    // The parts of the configuration the run mode uses.
    virtual TInstanceConfigParts GetConfigParts() const = 0;
    virtual QString GetInstanceName() const = 0;
    // The icon text settled at creation: the command line's, else the configured one.
    virtual QString GetIconText() const = 0;
    // Changing the name or the description sends MSG_INSTANCE_CHANGE; the
    // configuration is not written.
    virtual void SetName(const QString& iValue) = 0;
    virtual QString GetDescription() const = 0;
    virtual void SetDescription(const QString& iValue) = 0;

    // The configuration store; null while the instance has none.
    virtual IConfiguration* GetConfig() const = 0;
    // The object factory; null while the instance has none.
    virtual IFactory* GetFactory() const = 0;
    // The central folder of the user's icon files (option "IconFolder");
    // empty when none is set.
    virtual QString GetIconFolder() const = 0;
    // The board of logic parameters; null while the instance has none.
    virtual ILogicEngine* GetLogicEngine() const = 0;
    virtual IMessageDispatcher* GetMessageDispatcher() const = 0;
    virtual ISystemLog* GetSystemLog() const = 0;
    // The item logger (the play log); null while the instance has none.
    virtual ILogger* GetLogger() const = 0;
    // Where the on-air playlists put the items removed from them; null
    // while the instance has none.
    virtual IRecycleBinPlaylist* GetRecycleBin() const = 0;
    // The one command router with the configured remotes; null while the
    // instance has none.
    virtual IRemoteController* GetRemoteController() const = 0;
    // The serial ports, shared by every user; null while the instance has none.
    virtual ISerialPortManager* GetSerialPortManager() const = 0;
    // The user-defined commands; null while the instance has none.
    virtual IActionCommandController* GetActionCommandController() const = 0;
    // Turns file names and URLs into file data; null while the instance has none.
    virtual IFileManager* GetFileManager() const = 0;
    // The configured databases; null while the instance has none.
    virtual IDatabaseList* GetDatabases() const = 0;
    // The instance's own standard attributes and automix rules; null while
    // the instance has none.
    virtual IStandardAttributeList* GetStandardAttributes() const = 0;
    virtual IAutoMixRuleList* GetAutoMixRules() const = 0;
    // The inputs' routing; null while the audio engine provides none.
    virtual IRecordAudioRouting* GetRecordRouting() const = 0;
    // The item types that have audio routing nodes of their own.
    virtual TPlaylistItemTypes GetRoutableItemTypes() const = 0;
    // Hz.
    virtual int GetSystemSampleRate() const = 0;
    virtual TGlobalOptions GetOptions() const = 0;
    // The playlists and players the configuration asks for (read at start-up).
    virtual TPlayoutConfig GetPlayoutConfig() const = 0;
    // The setters of options and durations only store: nothing is written
    // to the configuration and nothing is announced.
    virtual void SetOptions(TGlobalOptions iValue) = 0;
    // Seconds: how long a fade-out lasts when nothing else says.
    virtual double GetDefaultFadeDuration() const = 0;
    virtual void SetDefaultFadeDuration(double iSeconds) = 0;
    // Seconds of end monitoring.
    virtual double GetEndMonDuration() const = 0;
    virtual void SetEndMonDuration(double iSeconds) = 0;
    // The loaded modules; null while the instance has none.
    virtual IModuleList* GetModules() const = 0;
    // A copy of regions 1..255.
    virtual TRegionConfigArray GetRegionConfig() const = 0;
    // A copy.
    virtual TAllRegionConfigArray GetAllRegionConfig() const = 0;
    // A copy.
    virtual TRegionMappingArray GetRegionMapping() const = 0;
    // One line per region 1..N, N = 255 with iAll, else the active count;
    // an unnamed region reads "Region %d".
    virtual TRef<IStrings> GetEffectiveRegionNames(bool iAll) const = 0;
    // Regions 1 to the highest named one.
    virtual TRef<IStrings> GetDefinedRegionNames() const = 0;
    // A new item of the repository file configured for iItem; null when none is.
    virtual TRef<IPlaylistItem> GetRepositoryItem(TRepositoryItem iItem) const = 0;
    // The folder for temporary files, as configured.
    virtual QString GetTempDir() const = 0;
    // A new unique name in the temporary folder (the system's when none is
    // configured): "Kestrova-", a new GUID (from the system's random source)
    // and iExtension (with its dot). The file is not created.
    virtual QString GetTempFilename(const QString& iExtension) const = 0;
    // roAutoFile: files named with "_REGION_" play their regional variants.
    virtual TRegionalizationOptions GetRegionalizationOptions() const = 0;
    virtual int GetActiveRegionCount() const = 0;
    // The runtime value of iKey; empty when absent.
    virtual QString GetRuntimeData(const QString& iKey) const = 0;
    // Sends MSG_RUNTIMEDATA_CHANGE [key, value] when the value changes; an
    // empty value removes the key. Not written to the configuration.
    virtual void SetRuntimeData(const QString& iKey, const QString& iValue) = 0;
    // The instance's clock: the local time plus the instance's time correction.
    virtual TDateTime FakeNow() const = 0;
    // Days.
    virtual double GetTimeCorrection() const = 0;
    // Always sends MSG_INSTANCE_TIMECORRECTION_CHANGE, also for an unchanged value.
    virtual void SetTimeCorrection(double iDays) = 0;

    virtual bool GetOnAir() const = 0;
    virtual void SetOnAir(bool iValue) = 0;
    // iSource names who switched (a remote, a script); it travels in
    // MSG_INSTANCE_ONAIRCHANGE [on air, source].
    virtual void SetOnAirEx(bool iValue, const QString& iSource) = 0;

    // Players in PFL; every Inc is paired with one Dec. Both return the new
    // count; a Dec below zero raises EAssertionFailed and changes nothing.
    virtual int IncPFLCount() = 0;
    virtual int DecPFLCount() = 0;
    virtual int GetPFLCount() const = 0;
    // The same for PFL outside the players.
    virtual int IncExtPFLCount() = 0;
    virtual int DecExtPFLCount() = 0;
    virtual int GetExtPFLCount() const = 0;

    virtual TUserLevel GetUserLevel() const = 0;
    virtual QString GetUserName() const = 0;
    // An empty iUser checks iPassword against the local passwords. Raises
    // EMessage "Access denied." and keeps the previous login on failure.
    virtual void UserLogin(const QString& iUser, const QString& iPassword) = 0;
    virtual void UserLogout() = 0;
    // Whether the logged-in user may do iTask at its configured level.
    virtual bool UserCanPerformTask(TUserTask iTask) const = 0;

    // Announce the start (the run mode's main form is up) and the end of
    // the instance's working life.
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;

    // A new list, in natural order, of every text command this instance understands.
    virtual TRef<IStrings> GetCommandList() const = 0;

protected:
    ~IInstanceData() override = default;
};
