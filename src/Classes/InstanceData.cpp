/*
 * Builds an instance from its settings and configuration files, hands out its services and
 * options, and takes it apart again. The constructor opens the configuration first, because the
 * steps after it read from it, and then creates the message bus, options, factory, logic engine,
 * log and databases. Initialize adds what needs a complete instance: modules, database settings
 * and the observation of the logic engine. Finalize stops activity before it releases the
 * services, after which their getters return null. fMutex guards the names, options and durations
 * that getters copy out, while the time correction has a mutex of its own.
 */
#include "Classes/InstanceData.h"

#include "Classes/DatabaseList.h"
#include "Classes/EnumSetConfig.h"
#include "Classes/IniFileConfiguration.h"
#include "Classes/MessageQueue.h"
#include "Classes/ModuleList.h"
#include "Classes/ModuleRegistry.h"
#include "Classes/ParameterInfo.h"
#include "Classes/RecycleBin.h"
#include "Classes/StandardAttributes.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/SystemTools.h"
#include "logging/ObserveAdapter.h"

#include <QCoreApplication>
#include <QtDebug>

#include <algorithm>
#include <exception>

namespace {

const QString cMain = QStringLiteral("Kestrova");

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const TGlobalOptions cDefaultOptions{goFadeOutEffectiveEnd, goOutroEOFWarning, goStartOnAir, goControlPanelAutoSave};

// Below 1000 the value is seconds, from 1000 on whole seconds of milliseconds.
double EndMonDurationFromConfig(int iValue)
{
    // The division is between integers, so fractions are lost: 10 gives 10 seconds, 2500 gives 2,
    // and 999 still means 999 seconds.
    return iValue < 1000 ? iValue : iValue / 1000;
}

// iNumber counts from 1 and matters only for a region without a name: the third one then shows as
// "Region 3", translated.
QString RegionName(const TRegionConfig& iRegion, int iNumber)
{
    return iRegion.Name.isEmpty() ? Translated("Region %1").arg(iNumber) : iRegion.Name;
}

} // namespace

void RegisterInstanceEnumerations()
{
    static std::once_flag once;
    // Later calls return without registering again, and a call that arrives from another thread
    // meanwhile waits until the first has finished.
    std::call_once(once, [] {
        RegisterEnum<TInstanceRunMode>(QStringLiteral("rm"));
        RegisterEnum<TInstanceConfigPart>(QStringLiteral("icp"));
        RegisterEnum<TGlobalOption>(QStringLiteral("go"));
        RegisterEnum<TRegionalizationOption>(QStringLiteral("ro"));
    });
}

// Created on the first call and returned by reference, so constructors entered here are seen by
// later callers. An instance uses the services passed to its constructor and does not look here
// itself.
TInstanceServices& ProgramInstanceServices()
{
    static TInstanceServices services;
    return services;
}

TInstanceData::TInstanceData(const TInstanceSettings& iSettings, const TInstanceServices& iServices)
    : fSettings(iSettings)
{
    // The trailing delimiter lets the folder name be appended directly: "/srv/radio" becomes
    // "/srv/radio/" and the configuration folder "/srv/radio/config".
    fSettings.RootFolder = IncludeTrailingPathDelimiterOrEmpty(fSettings.RootFolder);
    fConfigFolder = fSettings.RootFolder + QStringLiteral("config");

    CreateConfiguration();
    // A name or icon text given by the caller wins; the configuration only fills in what was left
    // empty.
    if (fSettings.InstanceName.isEmpty())
        fSettings.InstanceName = fConfig->ReadString(cMain, QStringLiteral("Instance"), QStringLiteral("Name"), {});
    if (fSettings.IconText.isEmpty())
        fSettings.IconText = fConfig->ReadString(cMain, QStringLiteral("Instance"), QStringLiteral("IconText"), {});

    fMutex = MakeRef<TMutex>();
    // The bus's delay thread runs at normal priority; the value is still
    // checked so that a broken setting is not passed over in silence.
    if (fConfig->ReadInteger(cMain, QStringLiteral("Options"), QStringLiteral("DispatchThreadPriority"), 2) < 0)
        throw EArgumentOutOfRangeException(QStringLiteral("Range check error: Options/DispatchThreadPriority"));
    fMessageDispatcher = std::make_unique<TMessageDispatcher>();
    CreateMessageQueue();
    if (iServices.ObserveAdapter)
        fObserveAdapter = iServices.ObserveAdapter(this);
    ApplyProcessPriority();

    ReadOptions();
    ReadPlayoutConfig();

    fFactory = std::make_unique<TFactory>(this, iServices.FactoryConstructors);
    // The engine must exist before DeclareLogicParameters, which adds the built-in parameters at
    // the end of construction.
    fLogicEngine = MakeOwnedInstanceObject<TLogicEngine>(this);
    RegisterExtraFileExtensions();
    fModules = MakeRef<TModuleList>();

    // Without a log constructor fSystemLog stays null, so users of GetSystemLog have to test the
    // pointer, as the start message below does.
    if (iServices.SystemLog)
        fSystemLog = iServices.SystemLog(this, fSettings.Config.SystemLogConfig);
    fDatabases = MakeInstanceObject<TDatabaseList>(this, false);
    fRecycleBin = MakeInstanceObject<TRecycleBinPlaylist>(this, true);
    fStandardAttributes = MakeInstanceObject<TStandardAttributeList>(this, true);

    ReadRuntimeData();
    ReadRegions();
    DeclareLogicParameters();

    if (fSystemLog)
        fSystemLog->LogFmt(lcInfo, Translated("%1 Version %2 is starting..."),
                           {GetProductName(), GetProgramVersion().ToString(true, true)});
}

TInstanceData::~TInstanceData()
{
    // No message may reach an instance whose members are going.
    fMessageQueue.reset();
}

void TInstanceData::CreateConfiguration()
{
    fConfig = MakeRef<TIniFileConfiguration>(fConfigFolder);
}

void TInstanceData::CreateMessageQueue()
{
    // The handler captures this, so the queue must be gone before the instance's members are.
    fMessageQueue = std::make_unique<TSharedMessageQueue>(
        this, GetSharedMessageDispatcher(mqtDefault), QStringLiteral("TInstanceData"), false,
        [this](const TMessageRec& iMessage) { DoProcessMessage(iMessage); }, TMessageExEvent());
}

void TInstanceData::DoProcessMessage(const TMessageRec&)
{
    // The instance itself reacts to no message kind so far; the queue exists
    // so that it observes the logic engine from Initialize on.
}

void TInstanceData::ApplyProcessPriority()
{
    const int priority = fConfig->ReadInteger(cMain, QStringLiteral("Options"), QStringLiteral("PriorityClass"),
                                              cNormalProcessPriority);
    // When the process already runs at the wanted priority nothing is requested, and no refusal
    // can be reported.
    if (priority == GetProcessPriority())
        return;
    // A priority the system refuses to raise to is no reason not to run.
    try {
        SetProcessPriority(priority);
    } catch (const EMessage& e) {
        qWarning().noquote() << e.Message();
    }
}

void TInstanceData::ReadOptions()
{
    const QString options = QStringLiteral("Options");
    fName = fConfig->ReadString(cMain, QStringLiteral("General"), QStringLiteral("InstanceName"),
                                GetLocalComputerName());
    fDescription = fConfig->ReadString(cMain, QStringLiteral("General"), QStringLiteral("Description"), {});
    fOptions = TEnumSetConfig<TGlobalOptions>::FromConfig(fConfig.Get(), cMain, options, cDefaultOptions, {}, {});
    fIconFolder = fConfig->ReadString(cMain, options, QStringLiteral("IconFolder"), {});
    fSystemSampleRate = fConfig->ReadInteger(cMain, options, QStringLiteral("SystemSampleRate"), 48000);
    // Configured in milliseconds and kept in seconds. Dividing by 1000.0 preserves fractions: 2000
    // gives 2.0 and 2500 gives 2.5.
    fDefaultFadeDuration = fConfig->ReadInteger(cMain, options, QStringLiteral("FadeOutDuration"), 2000) / 1000.0;
    fTempDir = fConfig->ReadString(cMain, options, QStringLiteral("TempDir"), GetTempFolder());
    {
        // GetTimeCorrection takes this mutex and not fMutex, so asking for the corrected time does
        // not wait for holders of fMutex.
        std::lock_guard lock(fTimeCorrectionMutex);
        // The offset is configured in seconds and stored in days, the unit FakeNow adds to a date:
        // 3600 becomes 1/24, about 0.0417.
        fTimeCorrection = fConfig->ReadFloat(cMain, options, QStringLiteral("TimeOffset"), 0) / 86400.0;
    }
    fRoutableItemTypes = TEnumSetConfig<TPlaylistItemTypes>::FromConfig(
        fConfig.Get(), cMain, QStringLiteral("RoutableItemTypes"), TPlaylistItemTypes(), {}, {});
    fOnAir = false;
}

void TInstanceData::ReadPlayoutConfig()
{
    TPlayoutConfig config;
    // Zero is allowed and leaves an instance without playback controls, in which case the loop
    // below does not run. The upper limit also bounds the index into PlayerCount.
    config.PlaybackControlCount = std::clamp(
        fConfig->ReadInteger(cMain, QStringLiteral("General"), QStringLiteral("PlaylistCount"), 1), 0,
        cMaxPlaylistCount);
    // Sections are numbered from 0, so the first control reads "Playlist0". Each control gets
    // between 1 and 8 players: a configured 0 becomes 1, and 12 becomes 8.
    for (int i = 0; i < config.PlaybackControlCount; ++i)
        config.PlayerCount[i] = std::clamp(
            fConfig->ReadInteger(cMain, QStringLiteral("Playlist%1").arg(i), QStringLiteral("PlayerCount"), 2), 1, 8);
    const QString cartwall = QStringLiteral("Cartwall");
    // The cartwall is configured as a grid but stored as one total: 3 by 1 gives 3 players by
    // default, and the limits allow at most 32 * 32 = 1024. When it is disabled, CartPlayerCount
    // keeps the default of TPlayoutConfig.
    if (fConfig->ReadOnOff(cMain, cartwall, QStringLiteral("Enabled"), true)) {
        const int x = std::clamp(fConfig->ReadInteger(cMain, cartwall, QStringLiteral("PlayerCountX"), 3), 1, 32);
        const int y = std::clamp(fConfig->ReadInteger(cMain, cartwall, QStringLiteral("PlayerCountY"), 1), 1, 32);
        config.CartPlayerCount = x * y;
    }
    fPlayoutConfig = config;
    fEndMonDuration = EndMonDurationFromConfig(
        fConfig->ReadInteger(cMain, QStringLiteral("Options"), QStringLiteral("EndMonDuration"), 10));
}

void TInstanceData::RegisterExtraFileExtensions()
{
    const QString extensions =
        fConfig->ReadString(cMain, QStringLiteral("Options"), QStringLiteral("ExtraFileExtensions"), {});
    // Extensions are separated by blanks, and repeated blanks add no empty entry: "abc  def"
    // registers two extensions. The factory must already exist here.
    for (const QString& extension : extensions.split(u' ', Qt::SkipEmptyParts))
        fFactory->RegisterAudioFileExtension(extension);
}

void TInstanceData::ReadRuntimeData()
{
    // The store starts with the entries of section "Init" of the "runtimedata" configuration.
    // GetRuntimeData looks keys up here, not in the configuration.
    fRuntimeData = MakeRef<TStringsAdapter>();
    const TRef<IConfigValues> initial = fConfig->ReadSectionValues(QStringLiteral("runtimedata"), QStringLiteral("Init"));
    fRuntimeData->AddStrings(initial.Get());
}

void TInstanceData::ReadRegions()
{
    const QString regions = QStringLiteral("Regions");
    fActiveRegionCount =
        std::clamp(fConfig->ReadInteger(cMain, regions, QStringLiteral("ActiveCount"), 0), 0, cRegionCount);
    fRegionMapping = ParseByteMap(fConfig->ReadString(cMain, regions, QStringLiteral("Mapping"), {}));
    fRegionalizationOptions = TEnumSetConfig<TRegionalizationOptions>::FromConfig(
        fConfig.Get(), cMain, QStringLiteral("Regionalization"), TRegionalizationOptions{roAutoFile}, {}, {});
    // Entry 0 stands for what is common to all regions, which shifts the others by one: region 1
    // is entry 1 here but entry 0 of fRegionConfig.
    fAllRegionConfig[0] = {QStringLiteral("COMMON"), Translated("Common")};
    // Every region is read, including those above the active count, because GetDefinedRegionNames
    // and GetEffectiveRegionNames with iAll list them too.
    for (int n = 1; n <= cRegionCount; ++n) {
        TRegionConfig& region = fRegionConfig[n - 1];
        region.Code = fConfig->ReadString(cMain, regions, QStringLiteral("Code%1").arg(n), {});
        region.Name = fConfig->ReadString(cMain, regions, QStringLiteral("Item%1").arg(n), {});
        fAllRegionConfig[n] = region;
    }
}

// May run only once per engine, since declaring an ID a second time raises EAssertionFailed.
void TInstanceData::DeclareLogicParameters()
{
    // The three states start as known and false, so a reader gets a valid answer before anything
    // has been set.
    fLogicEngine->DeclareParameterWithValue(
        TParameterInfo::Create(QStringLiteral("State/On Air"), Translated("On Air"), {},
                               TParameterValueDefinition::NewBoolean(), paReadWrite),
        TParameterValue(false));
    fLogicEngine->DeclareParameterWithValue(
        TParameterInfo::Create(QStringLiteral("State/PFL"), Translated("PFL active"), {},
                               TParameterValueDefinition::NewBoolean(), paRead),
        TParameterValue(false));
    fLogicEngine->DeclareParameterWithValue(
        TParameterInfo::Create(QStringLiteral("State/ExtPFL"), Translated("ExtPFL active"), {},
                               TParameterValueDefinition::NewBoolean(), paRead),
        TParameterValue(false));
    // Declared without a value: a command has no state to report, and reading it yields false
    // until something sets it.
    fLogicEngine->DeclareParameter(TParameterInfo::Create(QStringLiteral("Execute"), Translated("Execute command"), {},
                                                          TParameterValueDefinition::NewBoolean(), paWrite));
}

void TInstanceData::Initialize()
{
    // Modules load before fMutex is taken, so getters that lock it are not held up for as long as
    // loading lasts.
    fModules->LoadModules(this, ModuleRegistry().Classes());

    TMutexLocker lock(*fMutex);
    fDatabases->SetConfig(
        fConfig->ReadMultiSectionValues(QStringLiteral("database"), QStringLiteral("Database")).Get());
    LoadInstanceStandardAttributes(this, fStandardAttributes.Get());
    // Observation starts only now, so the declarations made in the constructor do not reach this
    // queue.
    fMessageQueue->BeginObserve(fLogicEngine.get());
}

void TInstanceData::Finalize()
{
    // The null tests here and below let a second call pass: the released members are then empty,
    // and the dispatcher, which is used without a test, is not released here.
    if (fDatabases)
        fDatabases->SetActive(false);
    // The queue goes before the databases are cleared, so nothing that happens from here on is
    // delivered to the instance.
    fMessageQueue.reset();
    if (fDatabases)
        fDatabases->Clear();

    // Every module finalises and every member goes even when a module fails.
    std::exception_ptr moduleError;
    // Modules are finalised while the factory, configuration, databases and log still exist, so
    // they can use them while shutting down.
    if (fModules) {
        try {
            fModules->FinalizeModules();
        } catch (...) {
            moduleError = std::current_exception();
        }
    }
    // Comes after the modules have finalised, so delayed messages they posted while doing so are
    // discarded too.
    fMessageDispatcher->ClearDelayQueue();
    fModules.Reset();

    {
        TMutexLocker lock(*fMutex);
        // From here on the getters for these services return null; pointers fetched earlier
        // without a reference of their own must no longer be used.
        fDatabases.Reset();
        fRecycleBin.Reset();
        fStandardAttributes.Reset();
        fFactory.reset();
        fLogicEngine.reset();
        fConfig.Reset();
        fSystemLog.Reset();
        fObserveAdapter.Reset();
    }
    // The module failure reaches the caller only after everything is released and fMutex is free
    // again.
    if (moduleError)
        std::rethrow_exception(moduleError);
}

QString TInstanceData::GetProductName() const
{
    return QStringLiteral("Kestrova");
}

QString TInstanceData::GetRootFolder() const
{
    return fSettings.RootFolder;
}

QString TInstanceData::GetConfigFolder() const
{
    return fConfigFolder;
}

// Returns General/InstanceName, with the computer name as default. This is a different value from
// InstanceName in the settings, which comes from the caller or from Instance/Name.
QString TInstanceData::GetInstanceName() const
{
    TMutexLocker lock(*fMutex);
    return fName;
}

IConfiguration* TInstanceData::GetConfig() const
{
    // The pointer is borrowed: the instance keeps its own reference and drops it in Finalize.
    return fConfig.Get();
}

IFactory* TInstanceData::GetFactory() const
{
    return fFactory.get();
}

ILogicEngine* TInstanceData::GetLogicEngine() const
{
    return fLogicEngine.get();
}

IMessageDispatcher* TInstanceData::GetMessageDispatcher() const
{
    // Unlike the other services, the dispatcher outlives Finalize and goes with the instance
    // itself.
    return fMessageDispatcher.get();
}

ISystemLog* TInstanceData::GetSystemLog() const
{
    return fSystemLog.Get();
}

IDatabaseList* TInstanceData::GetDatabases() const
{
    return fDatabases.Get();
}

TPlaylistItemTypes TInstanceData::GetRoutableItemTypes() const
{
    return fRoutableItemTypes;
}

int TInstanceData::GetSystemSampleRate() const
{
    return fSystemSampleRate;
}

QString TInstanceData::GetDescription() const
{
    TMutexLocker lock(*fMutex);
    return fDescription;
}

TPlayoutConfig TInstanceData::GetPlayoutConfig() const
{
    return fPlayoutConfig;
}

TGlobalOptions TInstanceData::GetOptions() const
{
    TMutexLocker lock(*fMutex);
    return fOptions;
}

double TInstanceData::GetDefaultFadeDuration() const
{
    TMutexLocker lock(*fMutex);
    return fDefaultFadeDuration;
}

double TInstanceData::GetEndMonDuration() const
{
    TMutexLocker lock(*fMutex);
    return fEndMonDuration;
}

double TInstanceData::GetTimeCorrection() const
{
    std::lock_guard lock(fTimeCorrectionMutex);
    return fTimeCorrection;
}

IModuleList* TInstanceData::GetModules() const
{
    return fModules.Get();
}

TAllRegionConfigArray TInstanceData::GetAllRegionConfig() const
{
    return fAllRegionConfig;
}

QString TInstanceData::GetRuntimeData(const QString& iKey) const
{
    TMutexLocker lock(*fMutex);
    // The store is not released in Finalize, so values can still be read afterwards; before it is
    // created, every key gives an empty text.
    return fRuntimeData ? fRuntimeData->GetValue(iKey) : QString();
}

TDateTime TInstanceData::FakeNow() const
{
    // The correction is in days and may be negative: a TimeOffset of -60 gives the time one minute
    // ago.
    return TDateTime::Now() + GetTimeCorrection();
}

IObserveAdapter* TInstanceData::GetObserveAdapter() const
{
    return fObserveAdapter.Get();
}

IRecycleBinPlaylist* TInstanceData::GetRecycleBin() const
{
    return fRecycleBin.Get();
}

IStandardAttributeList* TInstanceData::GetStandardAttributes() const
{
    return fStandardAttributes.Get();
}

TRef<IStrings> TInstanceData::GetEffectiveRegionNames(bool iAll) const
{
    // The active count was limited to cRegionCount when it was read, so either choice stays within
    // fRegionConfig.
    const int count = iAll ? cRegionCount : fActiveRegionCount;
    TRef<IStrings> names = MakeRef<TStringsAdapter>();
    // Unnamed regions get a substitute name and are not skipped, so the entry at position 0
    // belongs to region 1, the next to region 2, and so on.
    for (int n = 1; n <= count; ++n)
        names->Add(RegionName(fRegionConfig[n - 1], n));
    return names;
}

TRef<IStrings> TInstanceData::GetDefinedRegionNames() const
{
    // Finds the highest region that has a name, whatever the active count is. With names for
    // regions 1 and 3 only, the result has three entries with "Region 2" in the middle; with no
    // names at all it is empty.
    int highest = 0;
    for (int n = 1; n <= cRegionCount; ++n) {
        if (!fRegionConfig[n - 1].Name.isEmpty())
            highest = n;
    }
    TRef<IStrings> names = MakeRef<TStringsAdapter>();
    for (int n = 1; n <= highest; ++n)
        names->Add(RegionName(fRegionConfig[n - 1], n));
    return names;
}
