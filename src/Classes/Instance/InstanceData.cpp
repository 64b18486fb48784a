/*
 * Builds, holds and takes down one running instance: its configuration, services, modules and
 * shared state. The constructor reads the settings and creates the services, Initialize loads the
 * modules and connects the configured lists and message sources, and Finalize undoes this in a
 * fixed order before the object is destroyed. Commands and parameter updates arrive through the
 * message queue in DoProcessMessage. Shared state that can change is kept under fMutex, and a
 * change that others must see is announced through Broadcast, for some states also as a logic
 * parameter and by running a standard action list. The time correction has a mutex of its own.
 */
#include "Classes/Instance/InstanceData.h"

#include "Actions/ActionCommandIntf.h"
#include "Actions/ActionListIntf.h"
#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Instance/CommandPolicyScope.h"
#include "Classes/Config/DatabaseList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/FileAccess/FileManager.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ModuleRegistry.h"
#include "Classes/Messaging/ParameterInfo.h"
#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/SystemTools.h"
#include "Foundation/UpdateScope.h"
#include "Foundation/Vocabularies.h"
#include "Playlist/Playlists/RecycleBinPlaylistIntf.h"
#include "Foundation/PlaybackControlOptionTypes.h"
#include "Foundation/PlayerControlOptionTypes.h"
#include "logging/LoggerIntf.h"
#include "logging/LoggingTicketListIntf.h"
#include "logging/SystemLogIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "logging/ObserveAdapterIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "Remotes/Network/NetworkSyncModuleIntf.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <utility>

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
    // Integer division drops the rest: 2500 gives 2 seconds, while 999 still means 999 seconds.
    return iValue < 1000 ? iValue : iValue / 1000;
}

QString RegionName(const TRegionConfig& iRegion, int iNumber)
{
    return iRegion.Name.isEmpty() ? Translated("Region %1").arg(iNumber) : iRegion.Name;
}

// The names of regions 1 to iCount.
TRef<IStrings> RegionNames(const std::array<TRegionConfig, cRegionCount>& iRegions, int iCount)
{
    TRef<IStrings> names = MakeRef<TStringsAdapter>();
    for (int n = 1; n <= iCount; ++n)
        names->Add(RegionName(iRegions[n - 1], n));
    return names;
}

const QString cPasswords = QStringLiteral("passwords");

[[noreturn]] void RaiseAssertion(const QString& iWhat)
{
    throw EAssertionFailed(QStringLiteral("Assertion failure (Classes/InstanceData): %1").arg(iWhat));
}

// Nobody logged in may only do what anyone may do: an unconfigured login
// must not open the tasks a station restricted to its managers.
bool LevelAllows(TUserLevel iUser, TUserTasklevel iTask)
{
    // An administrator may do all that a manager may, but utlDisabled refuses everyone. The switch
    // has no default, so a value it does not name ends in false as well.
    switch (iTask) {
    case utlAnyone:
        return true;
    case utlManager:
        return iUser == ulManager || iUser == ulAdmin;
    case utlAdmin:
        return iUser == ulAdmin;
    case utlDisabled:
        break;
    }
    return false;
}

void AddPlayerCommands(IStrings& ioList, int iPlaylist, int iPlayer)
{
    const QString prefix = QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist).arg(iPlayer);
    // Walks the enumeration by value, so a command added between pcStart and pcClose appears in
    // the list by itself, and these two must stay the first and last of the commands offered.
    for (int command = pcStart; command <= pcClose; ++command) {
        if (command != pcPausePauseStop)
            ioList.Add(prefix + PlayerCommandToStr(static_cast<TPlayerCommand>(command)));
    }
    ioList.Add(prefix + QStringLiteral("VOLUME"));
    for (const QString& option : TEnum<TPlayerControlOption>::GetKeys()) {
        for (const char* state : {"ON", "OFF", "ON/OFF"})
            ioList.Add(prefix + QStringLiteral("OPTION %1 %2").arg(option, QLatin1String(state)));
    }
}

void AddAutomationCommands(IStrings& ioList, int iPlaylist)
{
    for (const char* command : {"ON", "OFF", "ON/OFF", "PLAY", "NEXT", "FORCENEXT", "STOP", "BREAK"})
        ioList.Add(QStringLiteral("AUTOMATION %1 %2").arg(iPlaylist).arg(QLatin1String(command)));
}

void AddPFLCommands(IStrings& ioList)
{
    for (const char* command : {"PLAY", "PAUSE", "PLAY/PAUSE", "0", "END MON"})
        ioList.Add(QStringLiteral("PFL %1").arg(QLatin1String(command)));
    for (int type = ptCueIn; type <= ptAnchor; ++type) {
        const QString cue = CuePositionTypeToStr(static_cast<TCuePositionType>(type));
        for (const char* command : {"PLUS", "MINUS", "SET", "TEST", "DELETE"})
            ioList.Add(QStringLiteral("PFL %1 %2").arg(cue, QLatin1String(command)));
    }
    for (const char* command : {"SAVE", "SAVE DATABASE", "SAVE TAG", "SAVE KMD", "CLOSE"})
        ioList.Add(QStringLiteral("EXTRAPFL %1").arg(QLatin1String(command)));
}

// iPlaylist counts from 1. The mid(1) below drops the first option key and so relies on the
// automation option being the first value of TPlaybackControlOption.
void AddPlaylistCommands(IStrings& ioList, int iPlaylist, int iPlayerCount)
{
    const QString prefix = QStringLiteral("PLAYLIST %1 ").arg(iPlaylist);
    for (const char* command : {"NEXT", "CURSOR UP", "CURSOR DOWN", "CURSOR CURRENT", "CURSOR CLEAR", "MOVE UP",
                                "MOVE DOWN", "MOVE NEXT", "EXTRAPFL ON", "EXTRAPFL OFF", "EXTRAPFL ON/OFF", "EDIT",
                                "DELETE", "CHECK"})
        ioList.Add(prefix + QLatin1String(command));
    // A pair appears once, lower number first: three players give 1 2, 1 3 and 2 3, a single
    // player gives none.
    for (int i = 1; i <= iPlayerCount; ++i) {
        for (int j = i + 1; j <= iPlayerCount; ++j)
            ioList.Add(prefix + QStringLiteral("SWAP %1 %2").arg(i).arg(j));
    }
    for (const char* command : {"RECYCLE", "RECYCLE ALL", "MARKASPLAYED", "SKIPTOHERE", "RECYCLEFROMHERE",
                                "MIXEDITOR SELECTION", "MIXEDITOR PREVIOUS", "MIXEDITOR NEXT"})
        ioList.Add(prefix + QLatin1String(command));
    // Automation itself is switched by the AUTOMATION commands.
    const QStringList options = TEnum<TPlaybackControlOption>::GetKeys().mid(1);
    for (const QString& option : options) {
        for (const char* state : {"ON", "OFF", "ON/OFF"})
            ioList.Add(prefix + QStringLiteral("OPTION %1 %2").arg(option, QLatin1String(state)));
    }
}

} // namespace

// call_once makes repeated and simultaneous calls register the names a single time; a caller that
// comes in meanwhile waits until the first has finished. If registering throws, the next call
// tries again.
void RegisterInstanceEnumerations()
{
    static std::once_flag once;
    std::call_once(once, [] {
        BuildEnumerationTables();
        RegisterEnum<TInstanceRunMode>(QStringLiteral("rm"));
        RegisterEnum<TInstanceConfigPart>(QStringLiteral("icp"));
    });
}

// The one shared set of service factories, handed out by reference so that it can be filled before
// an instance is constructed from it. A factory left empty leaves its service null.
TInstanceServices& ProgramInstanceServices()
{
    static TInstanceServices services;
    return services;
}

// The order follows the needs: the configuration before anything that reads it, the dispatcher
// before the queue built on it, the factory before the extra extensions are registered with it,
// and the logic engine before its parameters are declared. Service factories receive this while
// the object is still under construction and may rely only on members made above their own line.
TInstanceData::TInstanceData(const TInstanceSettings& iSettings, const TInstanceServices& iServices)
    : fSettings(iSettings)
{
    fSettings.RootFolder = IncludeTrailingPathDelimiterOrEmpty(fSettings.RootFolder);
    fConfigFolder = fSettings.RootFolder + QStringLiteral("config");

    CreateConfiguration();
    // A name in the settings wins over the configured one. GetInstanceName does not return this
    // value but fName, which ReadOptions takes from General/InstanceName.
    if (fSettings.InstanceName.isEmpty())
        fSettings.InstanceName = fConfig->ReadString(cMain, QStringLiteral("Instance"), QStringLiteral("Name"), {});
    if (fSettings.IconText.isEmpty())
        fSettings.IconText = fConfig->ReadString(cMain, QStringLiteral("Instance"), QStringLiteral("IconText"), {});

    // Made before the first service factory gets this, because the locking methods dereference
    // fMutex without a test.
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
    fLogicEngine = MakeOwnedInstanceObject<TLogicEngine>(this);
    RegisterExtraFileExtensions();
    fModules = MakeRef<TModuleList>();

    if (iServices.SystemLog)
        fSystemLog = iServices.SystemLog(this, fSettings.Config.SystemLogConfig);
    fFileManager = MakeInstanceObject<TFileManager>(this);
    fDatabases = MakeInstanceObject<TDatabaseList>(this, false);
    if (iServices.RecycleBin)
        fRecycleBin = iServices.RecycleBin(this);
    fStandardAttributes = MakeInstanceObject<TStandardAttributeList>(this, true);
    // The rules are not owned: the list neither frees nor switches them.
    fAutoMixRules = MakeInstanceObject<TAutoMixRuleList>(this);

    ReadRuntimeData();
    ReadRegions();
    if (iServices.RecordRouting)
        fRecordRouting = iServices.RecordRouting(this);
    if (iServices.Logger)
        fLogger = iServices.Logger(this);
    if (iServices.RemoteController)
        fRemoteController = iServices.RemoteController(this);
    if (iServices.SerialPortManager)
        fSerialPortManager = iServices.SerialPortManager(this);
    if (iServices.ActionCommandController)
        fActionCommandController = iServices.ActionCommandController(this);
    DeclareLogicParameters();

    if (fSystemLog)
        fSystemLog->LogFmt(lcInfo, Translated("%1 Version %2 is starting..."),
                           {GetProductName(), GetProgramVersion().ToString(true, true)});
}

// Finalize has to be called first, since it is what finalises the modules and ends the
// observations. By then the queue is already gone and the reset does nothing; the remaining
// members are destroyed in reverse order of their declaration.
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
    // The handler captures this, so the queue must be destroyed before the members that
    // DoProcessMessage uses; Finalize and the destructor both keep to that.
    fMessageQueue = std::make_unique<TSharedMessageQueue>(
        this, GetSharedMessageDispatcher(mqtDefault), QStringLiteral("TInstanceData"), false,
        [this](const TMessageRec& iMessage) { DoProcessMessage(iMessage); }, TMessageExEvent());
}

void TInstanceData::DoProcessMessage(const TMessageRec& iMessage)
{
    switch (iMessage.MessageType) {
    case MSG_EXECUTE: {
        // A command from outside the machine comes with its source's policy:
        // an action list it starts runs its commands under that policy.
        std::optional<TCommandPolicy> policy;
        if (const TRef<IDataWrapper<TCommandPolicy>> wrapper =
                Query<IDataWrapper<TCommandPolicy>>(iMessage.ExtData.Get()))
            policy = wrapper->GetData();
        // The scope must last until ExecuteCommand returns, as the policy applies while it exists.
        // A message without a policy wrapper passes an empty optional.
        const TCommandPolicyScope scope(policy);
        ExecuteCommand(iMessage.Data.value(0).toString());
        break;
    }
    case MSG_LOGICENGINE_UPDATEPARAMETER:
        ApplyParameterUpdate(iMessage);
        break;
    // mid(0, 3) passes on at most the first three values, the layout SendNetworkMessage uses: the
    // name, an empty string and the data object.
    case MSG_MESSAGE_RECEIVED:
        // Another instance's network message, from the network synchronisation.
        Broadcast(MSG_NETWORKMSG, iMessage.Data.mid(0, 3));
        break;
    default:
        break;
    }
}

// Compares with case: the three air commands must match as a whole, the others by their first word
// with an argument after it. A text that fits none of them is ignored without an error.
void TInstanceData::ExecuteCommand(const QString& iCommand)
{
    if (iCommand == QLatin1String("ON AIR")) {
        SetOnAir(true);
        return;
    }
    if (iCommand == QLatin1String("OFF AIR")) {
        SetOnAir(false);
        return;
    }
    if (iCommand == QLatin1String("ON/OFF AIR")) {
        SetOnAir(!GetOnAir());
        return;
    }
    // Compiled on first use and kept. The dot does not match a line break, so an argument ends
    // with its line; "SYSTEMLOG Line check" logs "Line check".
    static const QRegularExpression systemLog(QStringLiteral("^SYSTEMLOG\\s+(.*)"));
    static const QRegularExpression runActionList(QStringLiteral("^RUNACTIONLIST\\s+(.*)"));
    static const QRegularExpression freezeTimeout(QStringLiteral("^FREEZETIMEOUT\\s+(\\d+)"));
    if (const QRegularExpressionMatch match = systemLog.match(iCommand); match.hasMatch()) {
        if (fSystemLog)
            fSystemLog->Log(lcInfo, match.captured(1));
    } else if (const QRegularExpressionMatch match = runActionList.match(iCommand); match.hasMatch()) {
        RunActionListFile(match.captured(1).trimmed());
    } else if (const QRegularExpressionMatch match = freezeTimeout.match(iCommand); match.hasMatch()) {
        // There is no crash reporter with freeze detection on this platform.
        if (fSystemLog)
            fSystemLog->LogFmt(lcInfo, QStringLiteral("FreezeTimeout set to %1"), {match.captured(1).toInt()});
    }
}

// A text command may name any file; only action lists inside the root
// folder run, so a remote cannot start lists planted elsewhere on the
// machine. The check is on the canonical path, so neither "../" nor a
// symbolic link leads out.
void TInstanceData::RunActionListFile(const QString& iFilename)
{
    const QString filename = CommandFilePath(this, iFilename);
    // canonicalFilePath is empty for a file that does not exist, so a missing list is refused by
    // the same test as one outside the root folder.
    const QString canonical = QFileInfo(filename).canonicalFilePath();
    // The closing "/" keeps neighbours out: without it "/srv/radio2/a" would pass as lying inside
    // "/srv/radio".
    const QString root = QFileInfo(GetRootFolder()).canonicalFilePath() + QLatin1Char('/');
    if (canonical.isEmpty() || !canonical.startsWith(root)) {
        if (fSystemLog)
            fSystemLog->Log(lcError, QStringLiteral("Action list %1 not run: only action lists inside the root "
                                                    "folder can be run").arg(iFilename));
        return;
    }
    if (fSystemLog)
        fSystemLog->Log(lcInfo, QStringLiteral("Running action list %1").arg(canonical));
    const TRef<IActionList> actions = fFactory->CreateActionList();
    // The path that was tested is the one loaded; loading iFilename instead would bypass the test.
    actions->LoadFromFile(canonical);
    // Under the command policy of the command's source, when it has one.
    actions->Execute(0, 0);
}

void TInstanceData::ApplyParameterUpdate(const TMessageRec& iMessage)
{
    const TRef<IDataWrapper<TSetLogicParameterInfo>> payload =
        Query<IDataWrapper<TSetLogicParameterInfo>>(iMessage.ExtData.Get());
    if (!payload)
        return;
    const TSetLogicParameterInfo update = payload->GetData();
    // SetOnAirEx writes this same parameter. Should that write come back as an update, the state
    // is already equal and SetOnAirEx returns, so the two do not chase each other.
    if (update.ID == QLatin1String("State/On Air"))
        SetOnAir(update.Value.ToBoolean());
    // The parameter is written from outside (REST, control surfaces): its
    // text goes to every handler through the router, without the commands
    // that reach files, scripts or other hosts. Without a router the
    // instance runs the commands it knows itself.
    else if (update.ID == QLatin1String("Execute")) {
        if (fRemoteController)
            fRemoteController->ExecuteCommandWithPolicy(update.Value.ToString(),
                                                        TCommandPolicy{false, QStringLiteral("Execute")});
        else
            ExecuteCommand(update.Value.ToString());
    }
}

void TInstanceData::ApplyProcessPriority()
{
    const int priority = fConfig->ReadInteger(cMain, QStringLiteral("Options"), QStringLiteral("PriorityClass"),
                                              cNormalProcessPriority);
    if (priority == GetProcessPriority())
        return;
    // A priority the system refuses to raise to is no reason not to run.
    try {
        SetProcessPriority(priority);
    } catch (const EMessage& e) {
        // Goes to the Qt log because fSystemLog is created later in the constructor.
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
    // Configured in milliseconds, held in seconds: 1500 gives 1.5, as the divisor is a
    // floating-point number.
    fDefaultFadeDuration = fConfig->ReadInteger(cMain, options, QStringLiteral("FadeOutDuration"), 2000) / 1000.0;
    fTempDir = fConfig->ReadString(cMain, options, QStringLiteral("TempDir"), GetTempFolder());
    {
        std::lock_guard lock(fTimeCorrectionMutex);
        // Configured in seconds, held in days, the unit FakeNow adds to the time: 3600 becomes
        // 1/24.
        fTimeCorrection = fConfig->ReadFloat(cMain, options, QStringLiteral("TimeOffset"), 0) / 86400.0;
    }
    fRoutableItemTypes = TEnumSetConfig<TPlaylistItemTypes>::FromConfig(
        fConfig.Get(), cMain, QStringLiteral("RoutableItemTypes"), TPlaylistItemTypes(), {}, {});
    fOnAir = false;
}

// Filled in a local value and stored as a whole. Configured numbers are clamped, not refused: a
// PlaylistCount of 0 is allowed, a playlist has 1 to 8 players, and the cart wall is a grid, so 3
// by 1 gives 3 cart players. A disabled cart wall keeps the count that TPlayoutConfig starts with.
void TInstanceData::ReadPlayoutConfig()
{
    TPlayoutConfig config;
    config.PlaybackControlCount = std::clamp(
        fConfig->ReadInteger(cMain, QStringLiteral("General"), QStringLiteral("PlaylistCount"), 1), 0,
        cMaxPlaylistCount);
    // Sections count from 0 and commands from 1: the players of "PLAYLIST 1" are set in section
    // Playlist0. The clamp above keeps i below cMaxPlaylistCount.
    for (int i = 0; i < config.PlaybackControlCount; ++i)
        config.PlayerCount[i] = std::clamp(
            fConfig->ReadInteger(cMain, QStringLiteral("Playlist%1").arg(i), QStringLiteral("PlayerCount"), 2), 1, 8);
    const QString cartwall = QStringLiteral("Cartwall");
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
    for (const QString& extension : extensions.split(u' ', Qt::SkipEmptyParts))
        fFactory->RegisterAudioFileExtension(extension);
}

// Loads the starting values from the Init section. SetRuntimeData later changes this list in
// memory and does not write the configuration, so a new instance starts from the configured values
// again.
void TInstanceData::ReadRuntimeData()
{
    fRuntimeData = MakeRef<TStringsAdapter>();
    const TRef<IConfigValues> initial = fConfig->ReadSectionValues(QStringLiteral("runtimedata"), QStringLiteral("Init"));
    fRuntimeData->AddStrings(initial.Get());
}

void TInstanceData::ReadRegions()
{
    const QString regions = QStringLiteral("Regions");
    // Limits what GetEffectiveRegionNames returns, not what is read: the loop below loads all
    // cRegionCount regions.
    fActiveRegionCount =
        std::clamp(fConfig->ReadInteger(cMain, regions, QStringLiteral("ActiveCount"), 0), 0, cRegionCount);
    fRegionMapping = ParseByteMap(fConfig->ReadString(cMain, regions, QStringLiteral("Mapping"), {}));
    fRegionalizationOptions = TEnumSetConfig<TRegionalizationOptions>::FromConfig(
        fConfig.Get(), cMain, QStringLiteral("Regionalization"), TRegionalizationOptions{roAutoFile}, {}, {});
    // Entry 0 is the common region, so in this array the region number is the index, while
    // fRegionConfig starts with region 1: Code3 and Item3 go to fAllRegionConfig[3] and
    // fRegionConfig[2].
    fAllRegionConfig[0] = {QStringLiteral("COMMON"), Translated("Common")};
    for (int n = 1; n <= cRegionCount; ++n) {
        TRegionConfig& region = fRegionConfig[n - 1];
        region.Code = fConfig->ReadString(cMain, regions, QStringLiteral("Code%1").arg(n), {});
        region.Name = fConfig->ReadString(cMain, regions, QStringLiteral("Item%1").arg(n), {});
        fAllRegionConfig[n] = region;
    }
}

// The IDs are the link to the rest of the class: ApplyParameterUpdate compares updates with
// "State/On Air" and "Execute", and a parameter renamed only here would no longer reach it. The
// two PFL states are declared read-only, unlike the on-air state, which can also be set from
// outside.
void TInstanceData::DeclareLogicParameters()
{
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
    fLogicEngine->DeclareParameter(TParameterInfo::Create(QStringLiteral("Execute"), Translated("Execute command"), {},
                                                          TParameterValueDefinition::NewBoolean(), paWrite));
}

// The second phase after construction, for what needs the finished object. The modules are loaded
// before fMutex is taken, so their loading does not run under the lock; the lists and outputs are
// then configured under it.
void TInstanceData::Initialize()
{
    fModules->LoadModules(this, ModuleRegistry().Classes());

    TMutexLocker lock(*fMutex);
    fDatabases->SetConfig(
        fConfig->ReadMultiSectionValues(QStringLiteral("database"), QStringLiteral("Database")).Get());
    LoadInstanceStandardAttributes(this, fStandardAttributes.Get());
    fAutoMixRules->SetConfig(
        fConfig->ReadMultiSectionValues(QStringLiteral("automix"), QStringLiteral("Rule")).Get());
    fMessageQueue->BeginObserve(fLogicEngine.get());
    // Messages of other instances reach the instance's observers.
    if (const TRef<IObservable> sync = Query<IObservable>(fModules->Find<INetworkSyncModule>(false).Get())) {
        // Kept so that Finalize can end this observation without searching the modules again; it
        // stays null when there is no such module.
        fNetworkSync = sync;
        fMessageQueue->BeginObserve(sync.Get());
    }
    if (const TRef<IItemLogger> logger = Query<IItemLogger>(fLogger)) {
        const TRef<ILogInterfaceList> outputs = logger->GetLogInterfaces();
        outputs->SetConfig(fConfig->ReadMultiSectionValues(QStringLiteral("logging"), outputs->GetSectionPrefix()).Get());
        outputs->SetActive(true);
    }
    // The system log keeps its outputs' list active where it is persistent.
    if (const TRef<ISystemLogInterfaceList> outputs = fSystemLog ? fSystemLog->GetLogInterfaces() : nullptr)
        outputs->SetConfig(
            fConfig->ReadMultiSectionValues(QStringLiteral("systemlog"), outputs->GetSectionPrefix()).Get());
    // Without icpRemotes the configured remotes are left out, but the controller is still
    // observed, so commands it sends out are carried out here.
    if (fRemoteController) {
        if (fSettings.Config.ConfigParts.Contains(icpRemotes))
            fRemoteController->SetConfig(
                fConfig->ReadMultiSectionValues(QStringLiteral("remote"), QStringLiteral("Remote")).Get());
        // The instance's own commands come through the router like everyone's.
        fMessageQueue->BeginObserve(fRemoteController.Get());
    }
    LoadActionCommands();
}

void TInstanceData::LoadActionCommands()
{
    const QString filename = fConfigFolder + QStringLiteral("/ActionCommands.json");
    if (!fActionCommandController || !QFileInfo::exists(filename))
        return;
    // A broken file leaves the commands as far as they were read.
    try {
        fActionCommandController->GetCommands()->LoadFromFile(filename);
    } catch (const Exception&) {
    }
}

// Stops first and frees afterwards: outputs, databases, commands and remotes are switched off, the
// queue goes so that no message arrives any more, the modules are finalised, and the members are
// released last. Moving a release up would let a part that is still running meet a null service.
void TInstanceData::Finalize()
{
    // The item log outputs stop before anything they report on goes.
    if (const TRef<IItemLogger> logger = Query<IItemLogger>(fLogger))
        logger->GetLogInterfaces()->SetActive(false);
    if (const TRef<ISystemLogInterfaceList> outputs = fSystemLog ? fSystemLog->GetLogInterfaces() : nullptr) {
        outputs->SetActive(false);
        outputs->Clear();
    }
    if (fDatabases)
        fDatabases->SetActive(false);
    if (fActionCommandController)
        fActionCommandController->GetCommands()->SetActive(false);
    // The controller is switched off before the queue stops observing it, and its list is cleared
    // only after the queue is gone.
    if (fRemoteController) {
        fRemoteController->SetActive(false);
        fMessageQueue->EndObserve(fRemoteController.Get());
    }
    // exchange empties the member, while the temporary it returns keeps the module referenced
    // until EndObserve is done.
    if (fNetworkSync)
        fMessageQueue->EndObserve(std::exchange(fNetworkSync, {}).Get());
    fMessageQueue.reset();
    if (fRemoteController)
        fRemoteController->Clear();
    if (fDatabases)
        fDatabases->Clear();

    // Every module finalises and every member goes even when a module fails.
    std::exception_ptr moduleError;
    if (fModules) {
        try {
            fModules->FinalizeModules();
        } catch (...) {
            // Held until the clean-up is complete and rethrown at the end, after fMutex is
            // released.
            moduleError = std::current_exception();
        }
    }
    fMessageDispatcher->ClearDelayQueue();
    fModules.Reset();

    {
        // The getters for these services hand out plain pointers and take no lock, so whoever
        // still keeps one must stop using it before this point.
        TMutexLocker lock(*fMutex);
        fDatabases.Reset();
        fRecordRouting.Reset();
        fLogger.Reset();
        fActionCommandController.Reset();
        fRemoteController.Reset();
        // After the remotes: the ports close with it.
        fSerialPortManager.Reset();
        fRecycleBin.Reset();
        fStandardAttributes.Reset();
        fAutoMixRules.Reset();
        fFileManager.Reset();
        fFactory.reset();
        fLogicEngine.reset();
        // Configuration, system log and observe adapter come after the other services, which can
        // still use them while they are being released.
        fConfig.Reset();
        fSystemLog.Reset();
        fObserveAdapter.Reset();
    }
    if (moduleError)
        std::rethrow_exception(moduleError);
}

QString TInstanceData::GetProductName() const
{
    return QStringLiteral("Kestrova");
}

void TInstanceData::GetProductVersion(qint32& oMajor, qint32& oMinor, qint32& oRelease, qint32& oBuild,
                                      QString& oBetaName) const
{
    const TProgramVersion version = GetProgramVersion();
    oMajor = version.Major;
    oMinor = version.Minor;
    oRelease = version.Patch;
    oBuild = version.Build;
    oBetaName = version.BetaName;
}

QString TInstanceData::GetRootFolder() const
{
    return fSettings.RootFolder;
}

QString TInstanceData::GetConfigFolder() const
{
    return fConfigFolder;
}

QString TInstanceData::GetInstanceName() const
{
    TMutexLocker lock(*fMutex);
    return fName;
}

// Shared by name and description. An equal value returns before the broadcast, so observers are
// told only of real changes, and both fields are announced by the same message without saying
// which one changed.
void TInstanceData::SetText(QString& ioField, const QString& iValue)
{
    TMutexLocker lock(*fMutex);
    if (ioField == iValue)
        return;
    ioField = iValue;
    Broadcast(MSG_INSTANCE_CHANGE);
}

void TInstanceData::SetName(const QString& iValue)
{
    SetText(fName, iValue);
}

void TInstanceData::SetDescription(const QString& iValue)
{
    SetText(fDescription, iValue);
}

IConfiguration* TInstanceData::GetConfig() const
{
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
    return fMessageDispatcher.get();
}

// Null without a SystemLog factory and after Finalize, so the uses in this class test it first.
ISystemLog* TInstanceData::GetSystemLog() const
{
    return fSystemLog.Get();
}

IRemoteController* TInstanceData::GetRemoteController() const
{
    return fRemoteController.Get();
}

ISerialPortManager* TInstanceData::GetSerialPortManager() const
{
    return fSerialPortManager.Get();
}

IActionCommandController* TInstanceData::GetActionCommandController() const
{
    return fActionCommandController.Get();
}

IFileManager* TInstanceData::GetFileManager() const
{
    return fFileManager.Get();
}

IDatabaseList* TInstanceData::GetDatabases() const
{
    return fDatabases.Get();
}

IRecordAudioRouting* TInstanceData::GetRecordRouting() const
{
    return fRecordRouting.Get();
}

ILogger* TInstanceData::GetLogger() const
{
    return fLogger.Get();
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

// Takes no lock, since the value is set in the constructor and not changed here afterwards; the
// same holds for the sample rate, the routable types and the region data. A setter added for one
// of them would need fMutex on both sides.
TPlayoutConfig TInstanceData::GetPlayoutConfig() const
{
    return fPlayoutConfig;
}

TGlobalOptions TInstanceData::GetOptions() const
{
    TMutexLocker lock(*fMutex);
    return fOptions;
}

void TInstanceData::SetOptions(TGlobalOptions iValue)
{
    TMutexLocker lock(*fMutex);
    fOptions = iValue;
}

double TInstanceData::GetDefaultFadeDuration() const
{
    TMutexLocker lock(*fMutex);
    return fDefaultFadeDuration;
}

void TInstanceData::SetDefaultFadeDuration(double iSeconds)
{
    TMutexLocker lock(*fMutex);
    fDefaultFadeDuration = iSeconds;
}

double TInstanceData::GetEndMonDuration() const
{
    TMutexLocker lock(*fMutex);
    return fEndMonDuration;
}

void TInstanceData::SetEndMonDuration(double iSeconds)
{
    TMutexLocker lock(*fMutex);
    fEndMonDuration = iSeconds;
}

TRegionMappingArray TInstanceData::GetRegionMapping() const
{
    return fRegionMapping;
}

// Asks the factory for an item on each call. The result is null when no file is configured for
// iItem, and after Finalize, when configuration and factory are gone. The database lookup is taken
// out of a local copy of the import tasks, so other imports are not affected.
TRef<IPlaylistItem> TInstanceData::GetRepositoryItem(TRepositoryItem iItem) const
{
    if (!fConfig || !fFactory)
        return {};
    const QString filename =
        fConfig->ReadString(cMain, QStringLiteral("Repository"), TEnum<TRepositoryItem>::ToKey(iItem), {});
    if (filename.isEmpty())
        return {};
    TFileImportTasks tasks = fFactory->GetDefaultImportTasks();
    tasks.Exclude(fitDatabaseLookup);
    return fFactory->CreatePlaylistItemFromFile(filename, tasks, nullptr);
}

QString TInstanceData::GetTempDir() const
{
    TMutexLocker lock(*fMutex);
    return fTempDir;
}

QString TInstanceData::GetIconFolder() const
{
    TMutexLocker lock(*fMutex);
    return fIconFolder;
}

// Makes a name only; no file is created. A fresh UUID keeps the names apart. iExtension is
// appended as given and must bring its own dot: with ".wav" the name ends in "}.wav". An empty
// TempDir setting falls back to the system's temporary folder.
QString TInstanceData::GetTempFilename(const QString& iExtension) const
{
    QString folder = GetTempDir();
    if (folder.isEmpty())
        folder = GetTempFolder();
    return IncludeTrailingPathDelimiterOrEmpty(folder) + QStringLiteral("Kestrova-")
        + QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + iExtension;
}

double TInstanceData::GetTimeCorrection() const
{
    std::lock_guard lock(fTimeCorrectionMutex);
    return fTimeCorrection;
}

// iDays may be a fraction: 0.5 puts FakeNow twelve hours ahead. The message is sent even when the
// value is unchanged.
void TInstanceData::SetTimeCorrection(double iDays)
{
    std::lock_guard lock(fTimeCorrectionMutex);
    fTimeCorrection = iDays;
    Broadcast(MSG_INSTANCE_TIMECORRECTION_CHANGE);
}

IModuleList* TInstanceData::GetModules() const
{
    return fModules.Get();
}

TRegionConfigArray TInstanceData::GetRegionConfig() const
{
    TRegionConfigArray regions;
    // Leaves out the common entry, so region 1 is at index 0 here but at index 1 in
    // GetAllRegionConfig.
    std::copy(fAllRegionConfig.begin() + 1, fAllRegionConfig.end(), regions.begin());
    return regions;
}

TAllRegionConfigArray TInstanceData::GetAllRegionConfig() const
{
    return fAllRegionConfig;
}

TRegionalizationOptions TInstanceData::GetRegionalizationOptions() const
{
    return fRegionalizationOptions;
}

int TInstanceData::GetActiveRegionCount() const
{
    return fActiveRegionCount;
}

// fRuntimeData is null until ReadRuntimeData has run, and service factories called earlier in the
// constructor may already ask.
QString TInstanceData::GetRuntimeData(const QString& iKey) const
{
    TMutexLocker lock(*fMutex);
    return fRuntimeData ? fRuntimeData->GetValue(iKey) : QString();
}

void TInstanceData::SetRuntimeData(const QString& iKey, const QString& iValue)
{
    TMutexLocker lock(*fMutex);
    if (fRuntimeData->GetValue(iKey) == iValue)
        return;
    fRuntimeData->SetValue(iKey, iValue);
    Broadcast(MSG_RUNTIMEDATA_CHANGE, {iKey, iValue});
}

// The clock of the instance: system time plus the correction. Date and time placeholders show it
// unless their context sets a time.
TDateTime TInstanceData::FakeNow() const
{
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

IAutoMixRuleList* TInstanceData::GetAutoMixRules() const
{
    return fAutoMixRules.Get();
}

TRef<IStrings> TInstanceData::GetEffectiveRegionNames(bool iAll) const
{
    return RegionNames(fRegionConfig, iAll ? cRegionCount : fActiveRegionCount);
}

TRef<IStrings> TInstanceData::GetDefinedRegionNames() const
{
    // Counts up to the highest named region so that positions still match region numbers: with
    // only region 3 named the list has three entries, the first two being "Region 1" and "Region
    // 2". Without any name it is empty.
    int highest = 0;
    for (int n = 1; n <= cRegionCount; ++n) {
        if (!fRegionConfig[n - 1].Name.isEmpty())
            highest = n;
    }
    return RegionNames(fRegionConfig, highest);
}

// A message is dropped when there is no observe adapter, which is the case early in the
// constructor, after Finalize, or when no factory was given for it.
void TInstanceData::Broadcast(TMessageType iType, TVariantArray iData) const
{
    if (fObserveAdapter)
        fObserveAdapter->BroadcastMessage(TMessageRec::Create(0, iType, std::move(iData), {}));
}

void TInstanceData::SendNetworkMessage(const QString& iName, IPersistentObject* iData)
{
    // Local observers are told here, the other instances through the module below. The TRef in the
    // variant keeps iData referenced as long as the message exists.
    Broadcast(MSG_NETWORKMSG, TVariantArray{iName, QString(), QVariant::fromValue(TRef<IInterface>(iData))});
    if (fModules)
        if (const TRef<INetworkSyncModule> sync = fModules->Find<INetworkSyncModule>(false))
            sync->BroadcastMessage(iName, iData);
}

void TInstanceData::SetLogicParameter(const QString& iID, bool iValue)
{
    if (fLogicEngine)
        fLogicEngine->SetParameterValue(iID, TParameterValue(iValue));
}

bool TInstanceData::GetOnAir() const
{
    TMutexLocker lock(*fMutex);
    return fOnAir;
}

void TInstanceData::SetOnAir(bool iValue)
{
    SetOnAirEx(iValue, QString());
}

// An equal value returns early, so the on-air and off-air lists run once per change. The new state
// is stored before anything is announced, so whoever reacts by asking GetOnAir gets it. iSource
// travels only in the broadcast; SetOnAir leaves it empty.
void TInstanceData::SetOnAirEx(bool iValue, const QString& iSource)
{
    TMutexLocker lock(*fMutex);
    if (iValue == fOnAir)
        return;
    fOnAir = iValue;
    Broadcast(MSG_INSTANCE_ONAIRCHANGE, {iValue, iSource});
    SetLogicParameter(QStringLiteral("State/On Air"), iValue);
    RunStandardActionList(iValue ? salOnAir : salOffAir);
}

void TInstanceData::RunStandardActionList(TStandardActionList iKind)
{
    // ExecuteAsync rather than Execute: the callers hold fMutex, and a list run in place would
    // keep it locked until its last command.
    LoadStandardActionList(this, iKind)->ExecuteAsync(0, 0);
}

int TInstanceData::IncCounter(TPFLCounter& ioCounter)
{
    TMutexLocker lock(*fMutex);
    // Only the step from 0 to 1 announces the state. Two calls in a row return 1 and 2 but cause
    // one message, one parameter write and one run of the action list.
    if (ioCounter.Count++ == 0) {
        Broadcast(ioCounter.OnMessage);
        SetLogicParameter(QLatin1String(ioCounter.ParameterID), true);
        RunStandardActionList(ioCounter.OnActions);
    }
    return ioCounter.Count;
}

// The mirror of IncCounter: from a count of 2 the first call returns 1 silently, the second
// returns 0 and announces the end. A call without a matching increment raises before the count is
// touched.
int TInstanceData::DecCounter(TPFLCounter& ioCounter)
{
    TMutexLocker lock(*fMutex);
    if (ioCounter.Count < 1)
        RaiseAssertion(QStringLiteral("%1 count below zero").arg(QLatin1String(ioCounter.ParameterID)));
    if (--ioCounter.Count == 0) {
        Broadcast(ioCounter.OffMessage);
        SetLogicParameter(QLatin1String(ioCounter.ParameterID), false);
        RunStandardActionList(ioCounter.OffActions);
    }
    return ioCounter.Count;
}

int TInstanceData::IncPFLCount()
{
    return IncCounter(fPFL);
}

int TInstanceData::DecPFLCount()
{
    return DecCounter(fPFL);
}

int TInstanceData::GetPFLCount() const
{
    TMutexLocker lock(*fMutex);
    return fPFL.Count;
}

int TInstanceData::IncExtPFLCount()
{
    return IncCounter(fExtPFL);
}

int TInstanceData::DecExtPFLCount()
{
    return DecCounter(fExtPFL);
}

int TInstanceData::GetExtPFLCount() const
{
    TMutexLocker lock(*fMutex);
    return fExtPFL.Count;
}

TUserLevel TInstanceData::GetUserLevel() const
{
    TMutexLocker lock(*fMutex);
    return fUserLevel;
}

QString TInstanceData::GetUserName() const
{
    TMutexLocker lock(*fMutex);
    return fUserName;
}

QString TInstanceData::LocalPassword(TUserLevel iLevel) const
{
    return fConfig->ReadPassword(cPasswords, QStringLiteral("LocalPasswords"), TEnum<TUserLevel>::ToKey(iLevel), {});
}

// Takes no lock of its own: UserLogin and UserLogout already hold fMutex.
void TInstanceData::SetUser(TUserLevel iLevel, const QString& iName)
{
    fUserLevel = iLevel;
    fUserName = iName;
    Broadcast(MSG_INSTANCE_USERLOGIN, {static_cast<int>(iLevel), iName});
}

// iUser must be empty for a login to succeed, and the password alone decides the level. ulAdmin is
// tried first, so a password shared by both levels gives the higher one. A level without a
// configured password cannot be entered, not even with an empty one. A failed login throws and
// leaves the current user in place.
void TInstanceData::UserLogin(const QString& iUser, const QString& iPassword)
{
    TMutexLocker lock(*fMutex);
    if (iUser.isEmpty()) {
        for (const TUserLevel level : {ulAdmin, ulManager}) {
            const QString password = LocalPassword(level);
            if (!password.isEmpty() && password == iPassword) {
                SetUser(level, TEnum<TUserLevel>::ToCaption(level) + QStringLiteral(" (local)"));
                return;
            }
        }
    }
    throw EMessage(Translated("Access denied."));
}

void TInstanceData::UserLogout()
{
    TMutexLocker lock(*fMutex);
    SetUser(ulNone, QString());
}

bool TInstanceData::UserCanPerformTask(TUserTask iTask) const
{
    // utlAnyone is the default for a text that names no level, so a task stays open until a level
    // is configured for it. With a manager level set and nobody logged in, LevelAllows refuses.
    const QString text =
        fConfig->ReadString(cPasswords, QStringLiteral("UserTaskLevels"), TEnum<TUserTask>::ToKey(iTask), {});
    return LevelAllows(GetUserLevel(), TEnum<TUserTasklevel>::FromKeyDef(text, utlAnyone));
}

void TInstanceData::Startup()
{
    Broadcast(MSG_INSTANCE_STARTUP);
}

void TInstanceData::Shutdown()
{
    Broadcast(MSG_INSTANCE_SHUTDOWN);
}

TRef<IStrings> TInstanceData::GetCommandList() const
{
    // The user's own commands too, so that remotes and buttons can pick them;
    // read under the controller's lock before the instance's is taken.
    QStringList userCommands;
    if (fActionCommandController) {
        // The read scope ends with this block, so the controller's lock is given up before fMutex
        // is taken.
        TReadScope read(*fActionCommandController);
        const TRef<IActionCommandList> commands = fActionCommandController->GetCommands();
        for (int i = 0; i < commands->GetCount(); ++i)
            userCommands.append(commands->GetItem(i)->GetCommand());
    }
    TMutexLocker lock(*fMutex);
    TRef<IStrings> list = MakeRef<TStringsAdapter>();
    const int playlists = fPlayoutConfig.PlaybackControlCount;
    for (int p = 1; p <= playlists; ++p) {
        for (int n = 1; n <= fPlayoutConfig.PlayerCount[p - 1]; ++n)
            AddPlayerCommands(*list, p, n);
    }
    list->Add(QStringLiteral("ALL PLAYERS START"));
    list->Add(QStringLiteral("ALL PLAYERS STOP"));
    for (int p = 1; p <= playlists; ++p)
        AddAutomationCommands(*list, p);
    AddPFLCommands(*list);
    for (int p = 1; p <= playlists; ++p)
        AddPlaylistCommands(*list, p, fPlayoutConfig.PlayerCount[p - 1]);
    list->Add(QStringLiteral("ON AIR"));
    list->Add(QStringLiteral("OFF AIR"));
    list->Add(QStringLiteral("ON/OFF AIR"));
    if (fModules) {
        for (qint32 i = 0; i < fModules->GetCount(); ++i)
            list->AddStrings(fModules->GetItem(i)->GetCommandList().Get());
    }
    for (const QString& command : userCommands)
        list->Add(command);
    // Sorts the whole list, so the order of the blocks above does not show. Natural order compares
    // numbers by value: "PLAYLIST 2" comes before "PLAYLIST 10".
    list->SortNatural();
    return list;
}
