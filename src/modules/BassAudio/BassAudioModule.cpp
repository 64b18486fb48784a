#include "BassAudioModule.h"

#include "AudioLayer/AudioLayer.h"
#include "Classes/ConfigurationIntf.h"
#include "Classes/FactoryIntf.h"
#include "Classes/InstanceDataIntf.h"
#include "Classes/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/PlaylistItemIntf.h"
#include "modules/BassAudio/AudioSinkIntf.h"
#include "modules/BassAudio/NoAudioDevice.h"

#include <array>

namespace {

const QString cCategory = QStringLiteral("bass");
const QString cGeneral = QStringLiteral("General");
const QString cOptions = QStringLiteral("Options");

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
    return EnumName(iOption).mid(2);
}

// The library's option values are unsigned: a negative or non-integer text
// keeps the library's default.
bool TryReadLibraryOption(IConfiguration* iConfig, const char* iKey, qint64& oValue)
{
    if (!iConfig)
        return false;
    bool ok = false;
    oValue = iConfig->ReadString(cCategory, cGeneral, QString::fromLatin1(iKey), QString()).trimmed().toLongLong(&ok);
    return ok && oValue >= 0;
}

} // namespace

void CheckAudioLayerVersion(quint32 iVersion)
{
    const quint32 expected = kAlVersion >> 16;
    if (iVersion >> 16 == expected)
        return;
    throw EMessage(QStringLiteral("Invalid BASS version: expected %1, got %2")
                       .arg(expected, 4, 16, QLatin1Char(' '))
                       .arg(iVersion, 8, 16, QLatin1Char(' ')));
}

QStringList BuiltInAudioFileExtensions()
{
    return {QStringLiteral("mp3"), QStringLiteral("mp2"), QStringLiteral("mus"), QStringLiteral("00"),
            QStringLiteral("01"),  QStringLiteral("02"),  QStringLiteral("03"),  QStringLiteral("mpa"),
            QStringLiteral("ogg"), QStringLiteral("wav"), QStringLiteral("aif"), QStringLiteral("aiff"),
            QStringLiteral("m4a"), QStringLiteral("m4b"), QStringLiteral("aac"), QStringLiteral("3gp"),
            QStringLiteral("wma"), QStringLiteral("flac"), QStringLiteral("opus")};
}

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
})

TBassAudioModule::TBassAudioModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TBassAudioModule::~TBassAudioModule() = default;

void TBassAudioModule::Initialize()
{
    TModule::Initialize();
    CheckAudioLayerVersion(AlGetVersion());
    InitializeAudioLayer();
    ReadSettings();
    RegisterAudioFileExtensions();
    fNoAudioSinkProvider = MakeInstanceObject<TBassNoAudioSinkProvider>(Instance());
    fNoRecordPhysicalDevice = MakeInstanceObject<TBassNoRecordDeviceAccess>(Instance(), Instance()->GetSystemSampleRate());
}

void TBassAudioModule::Finalize()
{
    fNoRecordPhysicalDevice = nullptr;
    fNoAudioSinkProvider = nullptr;
    TModule::Finalize();
}

void TBassAudioModule::InitializeAudioLayer()
{
    IConfiguration* config = Instance()->GetConfig();
    TAlInitOptions options;
    options.SampleRate = static_cast<uint32_t>(qMax(1, Instance()->GetSystemSampleRate()));
    options.UpdatePeriodMs = 10;
    // The layer takes its worker count only when it starts.
    qint64 threads = 0;
    if (TryReadLibraryOption(config, "UpdateThreads", threads) && threads > 0)
        options.DecodeThreads = static_cast<uint32_t>(threads);
    // A layer another instance of the process set up already is fine.
    AlInit(options);
    AlSetConfig(alcUpdatePeriod, 10);
    for (const TLibraryOption& option : cLibraryOptions) {
        qint64 value = 0;
        if (option.Option != alcUpdateThreads && TryReadLibraryOption(config, option.Key, value))
            AlSetConfig(option.Option, value);
    }
    AlSetConfig(alcNetPlaylist, 1);
    AlSetConfigString(alcsNetAgent,
                      QStringLiteral("Kestrova/%1").arg(GetProgramVersion().ToString(true, false)).toStdString());
    AlSetConfig(alcFloatDsp, 1);
}

void TBassAudioModule::ReadSettings()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    RunInUpdate([&] {
        TBassOptions options;
        for (const TBassOption option : {boPitching, boStreamPrescan, boCacheRemoteFiles, boAsyncFileReading}) {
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

TRef<IAudioSink> TBassAudioModule::GetNoAudioMixer() const
{
    const TRef<IAudioSinkProvider> provider = GetNoAudioSinkProvider();
    return provider ? provider->Open() : TRef<IAudioSink>();
}

quint32 TBassAudioModule::GetCreateFlags(const IPlaylistItem* iItem) const
{
    const TBassOptions options = GetOptions();
    quint32 flags = 0;
    if (options.Contains(boStreamPrescan) || (iItem && iItem->GetOptions().Contains(pioVBR)))
        flags |= kAlStreamPrescan;
    if (options.Contains(boAsyncFileReading))
        flags |= kAlAsyncFile;
    return flags;
}
