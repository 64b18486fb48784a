/*
 * Brings the audio engine up and down and hands its shared objects to the rest of the program.
 * Initialize checks the layer's version, starts the layer and reads the settings, then builds the
 * no-audio objects, the device lists with their routings and, given a configuration, the device
 * managers. Later steps use what earlier ones made, so the order matters. ModulesLoaded then logs
 * assignments that matched nothing, and Finalize stops the analyses before it releases the
 * devices. The getters read the fields that Initialize fills and Finalize clears, so the device
 * references are null outside that span.
 */
#include "BassAudioModule.h"

#include "modules/BassAudio/Analysis/AutoCueAnalysisPool.h"
#include "modules/BassAudio/Routing/AudioRoutingActions.h"

#include "AudioLayer/AudioLayer.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "logging/SystemLogIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/ASIO/ASIODevices.h"
#include "modules/BassAudio/Analysis/AudioAnalysisClasses.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"
#include "modules/BassAudio/DSP/BuiltInDSPPlugins.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Routing/AudioRouting.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Analysis/BassPeakAnalyzer.h"
#include "modules/BassAudio/Mixers/LevelDistributor.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"
#include "modules/BassAudio/NativeAudio/NativeDevices.h"
#include "modules/BassAudio/Devices/NoAudioDevice.h"
#include "modules/BassAudio/WASAPI/WASAPIDevices.h"

#include <QCoreApplication>

#include <array>

namespace {

// The configuration category and its two sections: numbers are read from "General", on/off
// switches from "Options".
const QString cCategory = QStringLiteral("bass");
const QString cGeneral = QStringLiteral("General");
const QString cOptions = QStringLiteral("Options");

// Pairs a configuration key with the layer setting it feeds. The key is a plain char pointer so
// that the table can be constexpr; it is read as Latin-1.
struct TLibraryOption
{
    const char* Key;
    TAlConfig Option;
};

// In the order they are applied.
constexpr std::array<TLibraryOption, 9> cLibraryOptions{{
    {"NetworkBuffer", alcNetBuffer},
    {"NetworkPreBuffer", alcNetPrebuffer},
    {"NetworkConnectionTimeout", alcNetTimeout},
    {"NetworkReadTimeout", alcNetReadTimeout},
    {"UpdatePeriod", alcUpdatePeriod},
    {"UpdateThreads", alcUpdateThreads},
    {"AsyncFileBuffer", alcAsyncFileBuffer},
    {"DeviceBuffer", alcDeviceBuffer},
    {"DeviceUpdatePeriod", alcDevicePeriod},
}};

// The option keys are the value names without "bo".
QString OptionKey(TBassOption iOption)
{
    // For example, boPitching is looked up as "Pitching".
    return EnumName(iOption).mid(2);
}

// The library's option values are unsigned: a negative or non-integer text
// keeps the library's default.
bool TryReadLibraryOption(IConfiguration* iConfig, const char* iKey, qint64& oValue)
{
    // Without a configuration oValue stays untouched, so callers should give it a starting value.
    if (!iConfig)
        return false;
    bool ok = false;
    // Surrounding blanks are dropped: " 250 " reads as 250. oValue is written even when the result
    // is false: "abc" leaves 0 and "-5" leaves -5, so it counts only after a true result.
    oValue = iConfig->ReadString(cCategory, cGeneral, QString::fromLatin1(iKey), QString()).trimmed().toLongLong(&ok);
    return ok && oValue >= 0;
}

} // namespace

// Compares just the upper 16 bits, so builds that differ in the lower half are accepted. If
// kAlVersion were 0x02041100, expected would be 0x0204: 0x02040000 passes and 0x02030F00 throws.
// The message shows the expected upper half in four hex places but the whole found version in
// eight, both padded with blanks.
void CheckAudioLayerVersion(quint32 iVersion)
{
    const quint32 expected = kAlVersion >> 16;
    if (iVersion >> 16 == expected)
        return;
    throw EMessage(QStringLiteral("Invalid BASS version: expected %1, got %2")
                       .arg(expected, 4, 16, QLatin1Char(' '))
                       .arg(iVersion, 8, 16, QLatin1Char(' ')));
}

// Extensions are given in lower case and without a dot. RegisterAudioFileExtensions passes them to
// the factory in this order.
QStringList BuiltInAudioFileExtensions()
{
    return {QStringLiteral("mp3"), QStringLiteral("mp2"), QStringLiteral("mus"), QStringLiteral("00"),
            QStringLiteral("01"),  QStringLiteral("02"),  QStringLiteral("03"),  QStringLiteral("mpa"),
            QStringLiteral("ogg"), QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff"),
            QStringLiteral("m4a"), QStringLiteral("m4b"), QStringLiteral("aac"), QStringLiteral("3gp"),
            QStringLiteral("wma"), QStringLiteral("flac"), QStringLiteral("opus")};
}

// iInstance must not be null, as it is used without a check. An instance without a module list
// raises the error here; looking for the module within an existing list is left to Find.
TRef<IBassAudioModule> GetBassAudioModule(const IInstanceData* iInstance)
{
    const IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    return modules->Find<IBassAudioModule>(true);
}

// ---- TBassAudioModule ----

KV_DEFINE_CLASS(TBassAudioModule, [](TClassInfoBuilder<TBassAudioModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassAudio")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Audio engine")));
    // The analysis and DSP classes come from functions, so a class added to one of those lists is
    // declared here without a change to this block. The two routing actions are named one by one.
    for (const TClass analysisClass : AudioAnalysisClasses())
        b.Attribute(ProvidesClassAttribute(analysisClass, 0));
    for (const TClass pluginClass : BuiltInDSPPluginClasses())
        b.Attribute(ProvidesClassAttribute(pluginClass, 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TPlaybackAudioRoutingAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRecordAudioRoutingAction>(), 0));
})

TBassAudioModule::TBassAudioModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

// Defaulted here and not in the header, which only forward-declares the classes behind several
// TRef members; destroying those members needs the complete types.
TBassAudioModule::~TBassAudioModule() = default;

void TBassAudioModule::Initialize()
{
    TModule::Initialize();
    // Checked before the layer is started, so a mismatch leaves Initialize by exception with no
    // device or list created.
    CheckAudioLayerVersion(AlGetVersion());
    InitializeAudioLayer();
    ReadSettings();
    RegisterAudioFileExtensions();
    // The chain that runs file effects offline (the mix editor's "Effects"),
    // under its list interface only.
    if (IFactory* factory = Instance()->GetFactory())
        factory->RegisterClass(IFileDSPPluginList::InterfaceID(),
                               TInstanceObject::CreateAdapter(ClassOf<TBassFileDSPPluginList>()), 0);
    // Both objects are needed by CreateNoAudioDevices, which builds the "NOAUDIO" output on the
    // first and the silent input on the second.
    fNoAudioSinkProvider = MakeInstanceObject<TBassNoAudioSinkProvider>(Instance());
    fNoRecordPhysicalDevice = MakeInstanceObject<TBassNoRecordDeviceAccess>(Instance(), Instance()->GetSystemSampleRate());
    // The lists must exist before the next two calls: one adds the no-audio devices to them, the
    // other hands them to the managers.
    CreateDeviceLists();
    CreateNoAudioDevices();
    CreateDeviceManagers();
}

void TBassAudioModule::ModulesLoaded()
{
    // The log is the only output of this method, so without one the comparison is skipped
    // altogether.
    ISystemLog* log = Instance()->GetSystemLog();
    if (!log)
        return;
    // Handles both directions alike. A null routing, as before Initialize or after Finalize, is
    // passed over.
    const auto report = [&](const TAudioRouting* iRouting, const QString& iSection) {
        if (!iRouting)
            return;
        // The result has two groups: entries whose node is unknown and entries whose device is
        // unknown. They get different warnings because in the second case the node still plays on
        // its default.
        const TAudioRouting::TUnmatchedAssignments unmatched = iRouting->GetUnmatchedAssignments();
        for (const QString& entry : unmatched.NoNode)
            log->Log(lcWarning, QCoreApplication::translate("Kestrova", "Audio routing: the entry \"%1\" of section %2 in devices.ini names no routing "
                                   "node and routes nothing")
                                    .arg(entry, iSection));
        for (const QString& entry : unmatched.NoDevice)
            log->Log(lcWarning, QCoreApplication::translate("Kestrova", "Audio routing: the entry \"%1\" of section %2 in devices.ini names no device "
                                   "and routes nothing (its node plays on its default)")
                                    .arg(entry, iSection));
    };
    report(fPlaybackRouting.Get(), QStringLiteral("Playback"));
    report(fRecordRouting.Get(), QStringLiteral("Recording"));
}

void TBassAudioModule::Finalize()
{
    // Waveform analyses decode through the layer: they end first.
    StopPeakAnalysis();
    StopAutoCueAnalysis();
    // The devices go before the two objects below, on which the no-audio devices were built.
    FreeDevices();
    fNoRecordPhysicalDevice = nullptr;
    fNoAudioSinkProvider = nullptr;
    // The base class is finalized last, mirroring Initialize, where it comes first.
    TModule::Finalize();
}

void TBassAudioModule::CreateDeviceLists()
{
    IInstanceData* instance = Instance();
    // Stays empty without a configuration; the playback routing is then made with no region names.
    QStringList regions;
    if (IConfiguration* config = instance->GetConfig()) {
        // Clamped to 0 to 255, so a negative count gives no regions and 300 gives 255.
        const int active = qBound(0, config->ReadInteger(QStringLiteral("Kestrova"), QStringLiteral("Regions"),
                                                         QStringLiteral("ActiveCount"), 0),
                                  255);
        const TAllRegionConfigArray all = instance->GetAllRegionConfig();
        // Region numbers start at 1, so entry 0 of the array is skipped and region 1 lands at list
        // position 0. With a count of 2, a first name "North" and an empty second one, the list is
        // "North", "Region 2".
        for (int r = 1; r <= active; ++r)
            regions.append(all[size_t(r)].Name.isEmpty() ? QStringLiteral("Region %1").arg(r) : all[size_t(r)].Name);
    }
    fPlaybackDevices = MakeInstanceObject<TPlaybackDeviceList>(instance);
    fRecordDevices = MakeInstanceObject<TRecordDeviceList>(instance);
    fPlaybackRouting = MakeInstanceObject<TPlaybackAudioRouting>(instance, TRef<IPlaybackDeviceList>(fPlaybackDevices),
                                                                 regions, instance->GetRoutableItemTypes());
    fRecordRouting = MakeInstanceObject<TRecordAudioRouting>(instance, TRef<IRecordDeviceList>(fRecordDevices));
    // The default devices every node falls back to, the default PFL device
    // the listening nodes fall back to.
    const auto path = [](const char* iLevel) {
        // Joins the group and the device name with a backslash, each translated on its own.
        // Untranslated, the first node gets "Default devices\Default playback device".
        return QCoreApplication::translate("Kestrova", "Default devices") + u'\\' +
               QCoreApplication::translate("Kestrova", iLevel);
    };
    fPlaybackRouting->AddPlaybackNode(QStringLiteral("Default"), QString(), QString(), path("Default playback device"),
                                      0, ncDefaultPlayback, {});
    // Refers by name to the "Default" node registered just above, so the two strings must stay the
    // same.
    fPlaybackRouting->AddPlaybackNode(QStringLiteral("DefaultPFL"), QStringLiteral("Default"), QString(),
                                      path("Default PFL device"), 0, ncDefaultPFL, {});
    fRecordRouting->AddRecordNode(QStringLiteral("Default"), QString(), QString(), path("Default record device"), 0, {});
    fLevelDistributor = MakeInstanceObject<TLevelDistributor>(instance);
    // The user's assignments; the nodes are registered anew at every start.
    if (IConfiguration* config = instance->GetConfig()) {
        const TRef<IConfigValues> playback = config->ReadSectionValues(QStringLiteral("devices"), QStringLiteral("Playback"));
        const TRef<IConfigValues> record = config->ReadSectionValues(QStringLiteral("devices"), QStringLiteral("Recording"));
        // Other modules register their nodes later, so an entry that matches nothing at this point
        // is no error yet. ModulesLoaded reports those still unmatched once all nodes are there.
        fPlaybackRouting->SetAssignment(playback.Get());
        fRecordRouting->SetAssignment(record.Get());
    }
}

void TBassAudioModule::CreateNoAudioDevices()
{
    const auto translated = [](const char* iText) { return QCoreApplication::translate("Kestrova", iText); };
    // The class name "NOAUDIO" is also what FreeDevices deletes by, so the two must change
    // together.
    fNoPlaybackDevice = MakeInstanceObject<TBassPlaybackDevice>(
        Instance(), fNoAudioSinkProvider, 0, 2, 1, QStringLiteral("NOAUDIO"), QStringLiteral("NOAUDIO"),
        translated("No audio output"), QString(), 99999);
    fPlaybackDevices->Add(fNoPlaybackDevice.Get());
    // Only the playback device is also kept in a field, for GetNoPlaybackDevice; this one is
    // handed straight to the record list.
    fRecordDevices->Add(MakeInstanceObject<TBassRecordDevice>(Instance(), fNoRecordPhysicalDevice, 0, 2, 1, false,
                                                              QStringLiteral("NOAUDIO"), QStringLiteral("NOAUDIO"),
                                                              translated("No audio input"), QString(), 99999)
                            .Get());
}

void TBassAudioModule::CreateDeviceManagers()
{
    if (!Instance()->GetConfig())
        return;
    // All three managers get the same two list objects, the ones that already hold the no-audio
    // devices.
    const TRef<IPlaybackDeviceList> playback(fPlaybackDevices);
    const TRef<IRecordDeviceList> record(fRecordDevices);
    fWASAPIManager = MakeInstanceObject<TBassWASAPIManager>(Instance(), playback, record);
    fNativeAudioManager = MakeInstanceObject<TBassNativeAudioManager>(Instance(), playback, record);
    fASIOManager = MakeInstanceObject<TBassASIOManager>(Instance(), playback, record);
}

void TBassAudioModule::FreeDevices()
{
    // The lists are null when CreateDeviceLists never ran or when they have been freed already;
    // the deletion is then skipped.
    if (fPlaybackDevices) {
        fPlaybackDevices->DeleteByDeviceClass(QStringLiteral("NOAUDIO"));
        fRecordDevices->DeleteByDeviceClass(QStringLiteral("NOAUDIO"));
    }
    // Managers are released in the reverse order of their creation, while the lists they were
    // given are still held here.
    fASIOManager = nullptr;
    fNativeAudioManager = nullptr;
    fWASAPIManager = nullptr;
    fNoPlaybackDevice = nullptr;
    // Their queues go before the shared dispatchers do.
    RunInUpdate([&] {
        // The routings were made on top of the device lists, so they are dropped before them.
        fPlaybackRouting = nullptr;
        fRecordRouting = nullptr;
        fLevelDistributor = nullptr;
        fPlaybackDevices = nullptr;
        fRecordDevices = nullptr;
    });
}

void TBassAudioModule::InitializeAudioLayer()
{
    IConfiguration* config = Instance()->GetConfig();
    TAlInitOptions options;
    // Raised to at least 1 before the cast, since a negative rate would turn into a huge unsigned
    // number.
    options.SampleRate = static_cast<uint32_t>(qMax(1, Instance()->GetSystemSampleRate()));
    options.UpdatePeriodMs = 10;
    // The layer takes its worker count only when it starts.
    qint64 threads = 0;
    // A configured 0 counts as not set and leaves the layer's own worker count in place.
    if (TryReadLibraryOption(config, "UpdateThreads", threads) && threads > 0)
        options.DecodeThreads = static_cast<uint32_t>(threads);
    // A layer another instance of the process set up already is fine.
    AlInit(options);
    // Set again after AlInit, whose result is not looked at, so the period also applies when the
    // layer was already running. A configured "UpdatePeriod" then replaces the 10 in the loop
    // below.
    AlSetConfig(alcUpdatePeriod, 10);
    for (const TLibraryOption& option : cLibraryOptions) {
        qint64 value = 0;
        // The thread count is skipped because it was already passed to AlInit above.
        if (option.Option != alcUpdateThreads && TryReadLibraryOption(config, option.Key, value))
            AlSetConfig(option.Option, value);
    }
    // This setting, the agent and the floating-point one follow the loop and have no entry in the
    // table, so the configuration cannot change them.
    AlSetConfig(alcNetPlaylist, 1);
    AlSetConfigString(alcsNetAgent,
                      QStringLiteral("Kestrova/%1").arg(GetProgramVersion().ToString(true, false)).toStdString());
    AlSetConfig(alcFloatDsp, 1);
}

void TBassAudioModule::ReadSettings()
{
    IConfiguration* config = Instance()->GetConfig();
    // The fields then keep their initial values: no options, a prebuffer of 0 and a threshold of
    // -30.
    if (!config)
        return;
    // All values are read and stored within a single update. The options are gathered in a local
    // set first, so fOptions is replaced in one assignment.
    RunInUpdate([&] {
        TBassOptions options;
        for (const TBassOption option : {boPitching, boStreamPrescan, boCacheRemoteFiles, boAsyncFileReading}) {
            // A switch missing from the configuration counts as off.
            if (config->ReadOnOff(cCategory, cOptions, OptionKey(option), false))
                options.Include(option);
        }
        fOptions = options;
        fDefaultRecordingPrebufferLength =
            config->ReadInteger(cCategory, cGeneral, QStringLiteral("DefaultRecordingPrebufferLength"), 0);
        fSilenceDetectionThreshold =
            config->ReadInteger(cCategory, cGeneral, QStringLiteral("SilenceDetectionThreshold"), -30);
    });
}

void TBassAudioModule::RegisterAudioFileExtensions()
{
    IFactory* factory = Instance()->GetFactory();
    if (!factory)
        return;
    for (const QString& extension : BuiltInAudioFileExtensions())
        factory->RegisterAudioFileExtension(extension);
}

TBassOptions TBassAudioModule::GetOptions() const
{
    return LockedRead(fOptions);
}

void TBassAudioModule::SetOptions(TBassOptions iValue)
{
    LockedWrite(fOptions, iValue);
}

int TBassAudioModule::GetDefaultRecordingPrebufferLength() const
{
    return LockedRead(fDefaultRecordingPrebufferLength);
}

void TBassAudioModule::SetDefaultRecordingPrebufferLength(int iValue)
{
    LockedWrite(fDefaultRecordingPrebufferLength, iValue);
}

int TBassAudioModule::GetSilenceDetectionThreshold() const
{
    return LockedRead(fSilenceDetectionThreshold);
}

void TBassAudioModule::SetSilenceDetectionThreshold(int iValue)
{
    LockedWrite(fSilenceDetectionThreshold, iValue);
}

TRef<IStrings> TBassAudioModule::GetPlugins() const
{
    // Decoders are part of the audio layer: no plug-in files are loaded.
    return MakeRef<TStringsAdapter>();
}

TRef<IAudioSinkProvider> TBassAudioModule::GetNoAudioSinkProvider() const
{
    return LockedRead(fNoAudioSinkProvider);
}

TRef<IFileEncoderSettings> TBassAudioModule::GetDefaultFileEncoderSettings() const
{
    // Has its own mutex because this const getter creates the object on demand. The lock covers
    // both test and creation, so two simultaneous first callers get the same object. std::mutex is
    // not recursive: the settings' constructor must not call back into this getter.
    const std::lock_guard lock(fDefaultFileEncoderSettingsLock);
    if (!fDefaultFileEncoderSettings)
        fDefaultFileEncoderSettings = MakeInstanceObject<TBassFileEncoderSettings>(Instance());
    return fDefaultFileEncoderSettings;
}

TRef<IAudioSink> TBassAudioModule::GetNoAudioMixer() const
{
    // Gives a null sink while there is no provider, that is before Initialize and after Finalize.
    const TRef<IAudioSinkProvider> provider = GetNoAudioSinkProvider();
    return provider ? provider->Open() : TRef<IAudioSink>();
}

quint32 TBassAudioModule::GetCreateFlags(const IPlaylistItem* iItem) const
{
    const TBassOptions options = GetOptions();
    quint32 flags = 0;
    // Prescanning is turned on by either the engine option or the item's own pioVBR, so one VBR
    // item can have it while the option is off. Asynchronous reading depends on the engine option
    // alone.
    if (options.Contains(boStreamPrescan) || (iItem && iItem->GetOptions().Contains(pioVBR)))
        flags |= kAlStreamPrescan;
    if (options.Contains(boAsyncFileReading))
        flags |= kAlAsyncFile;
    return flags;
}

TRef<IPlaybackDevice> TBassAudioModule::GetNoPlaybackDevice() const
{
    return LockedRead(fNoPlaybackDevice);
}

TRef<IBassWASAPIManager> TBassAudioModule::GetWASAPIManager() const
{
    // The field holds the concrete class, so a reference to the interface is made from its
    // pointer; a null field gives a null reference. The getters below follow the same pattern.
    return RunInRead([&] { return TRef<IBassWASAPIManager>(fWASAPIManager.Get()); });
}

TRef<IBassNativeAudioManager> TBassAudioModule::GetNativeAudioManager() const
{
    return RunInRead([&] { return TRef<IBassNativeAudioManager>(fNativeAudioManager.Get()); });
}

TRef<IBassASIOManager> TBassAudioModule::GetASIOManager() const
{
    return RunInRead([&] { return TRef<IBassASIOManager>(fASIOManager.Get()); });
}

TRef<IPlaybackDeviceList> TBassAudioModule::GetPlaybackDevices() const
{
    return RunInRead([&] { return TRef<IPlaybackDeviceList>(fPlaybackDevices.Get()); });
}

TRef<IRecordDeviceList> TBassAudioModule::GetRecordDevices() const
{
    return RunInRead([&] { return TRef<IRecordDeviceList>(fRecordDevices.Get()); });
}

TRef<IPlaybackAudioRouting> TBassAudioModule::GetPlaybackRouting() const
{
    return RunInRead([&] { return TRef<IPlaybackAudioRouting>(fPlaybackRouting.Get()); });
}

TRef<IRecordAudioRouting> TBassAudioModule::GetRecordRouting() const
{
    return RunInRead([&] { return TRef<IRecordAudioRouting>(fRecordRouting.Get()); });
}

TRef<ILevelDistributor> TBassAudioModule::GetLevelDistributor() const
{
    return RunInRead([&] { return TRef<ILevelDistributor>(fLevelDistributor.Get()); });
}
