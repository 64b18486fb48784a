/*
 * Mixes players and record inputs into a master signal and hands it to the encoder connections
 * through buses. Audio runs from emPlayerLine through emPlayerLineMic and emMasterPreDSP to
 * emMaster, and the inputs join at different stages of that chain. The engine's no-audio mixer
 * pulls the master and the buses, so the graph runs without a sound card or a connection.
 * AfterConstruction builds everything in a fixed order; BeforeDestroy ends the connections and
 * sources before the destructor frees the graph under them. State changes go through RunInUpdate,
 * while the render callback shares nothing but atomics with them.
 */
#include "modules/Encoder/BassStreamingEncoder.h"

#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/LevelTools.h"
#include "Foundation/TickCount.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Devices/PhysicalDeviceIntf.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"
#include "modules/BassAudio/Mixers/BassMixer.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

// control side
KV_DEFINE_CLASS(TBassStreamingEncoder, [](TClassInfoBuilder<TBassStreamingEncoder>& b) {
    b.Implements<IBassStreamingEncoder, IEncoder>();
    b.Attribute(ClassIDAttribute(QStringLiteral("BassStreamingEncoder")));
    b.Attribute(ChangeMessageAttribute(MSG_ENCODER_CHANGE));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

namespace {

const QString cCategory = QStringLiteral("encoder");
const QString cGeneral = QStringLiteral("General");
const QString cOptions = QStringLiteral("Options");
const QString cListenersParameter = QStringLiteral("Encoder/Listeners");

// The inputs whose volume ducking changes. The high priority input is left out and keeps its level
// while the microphone is on.
constexpr TEncoderInput cPlayerInputs[] = {eiPlayer, eiSecondary, eiPlayer3, eiPlayer4};

// control side
bool HasMixer(TEncoderInput iInput)
{
    // Relies on the order of the enum: BuildGraph makes input mixers from eiPlayer up to
    // eiHighPriority. For a value behind that, GetInputMixer and GetInputAudioSinkProvider return
    // null.
    return iInput <= eiHighPriority;
}

// Exposes one input mixer of the encoder as the parent of its playback devices.
class TEncoderAudioSinkProvider final : public TRefCounted, public virtual IAudioSinkProvider
{
public:
    // control side
    TEncoderAudioSinkProvider(TBassStreamingEncoder* iEncoder, TEncoderInput iInput) : fEncoder(iEncoder), fInput(iInput) {}
    // control side
    TRef<IAudioSink> Open() override { return fEncoder->GetInputMixer(fInput); }
    // control side
    bool IsMuted() const override { return fEncoder->IsInputMuted(fInput); }

private:
    ~TEncoderAudioSinkProvider() override = default;
    // The encoder owns the provider and outlives it.
    TBassStreamingEncoder* fEncoder;
    TEncoderInput fInput;
};

// Exposes one mixer of the encoder as the physical channel of its record device.
class TEncoderRecordDeviceAccess final : public TRefCounted, public virtual IRecordDeviceAccess
{
public:
    // control side
    TEncoderRecordDeviceAccess(TBassStreamingEncoder* iEncoder, TEncoderMixer iMixer) : fEncoder(iEncoder), fMixer(iMixer) {}
    // control side
    TBassHandle AcquireRecordDevice() override { return fEncoder->GetMixerChannel(fMixer); }
    // control side
    void ReleaseRecordDevice() override {}

private:
    ~TEncoderRecordDeviceAccess() override = default;
    // The encoder owns the access and outlives it.
    TBassStreamingEncoder* fEncoder;
    TEncoderMixer fMixer;
};

constexpr int cLevelMeterPriority = -999;

} // namespace

// control side
TBassStreamingEncoder::TBassStreamingEncoder(IInstanceData* iInstance) : TUpdateObject(iInstance)
{
    // The rate is settled in steps: the instance's system rate, or the engine's when that is not
    // positive, then the configured value over it. A result outside the permitted range falls back
    // to the engine's rate below.
    fSamplerate = iInstance->GetSystemSampleRate() > 0 ? iInstance->GetSystemSampleRate() : int(AlGetSampleRate());
    if (IConfiguration* config = iInstance->GetConfig()) {
        fSamplerate = config->ReadInteger(cCategory, cGeneral, QStringLiteral("SampleRate"), fSamplerate);
        // Channels of one region, not of the whole mixer; the mixers get this number times the
        // effective region count.
        fChannelCount = qBound(1, config->ReadInteger(cCategory, cGeneral, QStringLiteral("ChannelCount"), 2), 8);
        fDuckLevel = config->ReadInteger(cCategory, cGeneral, QStringLiteral("DuckLevel"), fDuckLevel);
        fDuckSpeed = config->ReadInteger(cCategory, cGeneral, QStringLiteral("DuckSpeed"), fDuckSpeed);
        fHighPriorityFadeDuration =
            config->ReadInteger(cCategory, cGeneral, QStringLiteral("HighPriorityFadeDuration"), fHighPriorityFadeDuration);
        fSilenceLevel = config->ReadInteger(cCategory, cGeneral, QStringLiteral("SilenceLevel"), fSilenceLevel);
        fRegionCount = qBound(0, config->ReadInteger(cCategory, cGeneral, QStringLiteral("RegionCount"), 0), 255);
        // Each option is stored under its enum key, and a missing key counts as off. Renaming a
        // key would therefore silently switch off the stored option.
        for (int option = 0; option < TEnum<TEncoderOption>::Table().Count(); ++option) {
            const auto value = static_cast<TEncoderOption>(option);
            if (config->ReadOnOff(cCategory, cOptions, TEnum<TEncoderOption>::ToKey(value), false))
                fOptions.Include(value);
        }
    }
    // Bounded before any mixer is made of it.
    if (fSamplerate < cMinSamplerate || fSamplerate > cMaxSamplerate)
        fSamplerate = int(AlGetSampleRate());
    // There is one region more than configured, so a RegionCount of 0 still gives one region and
    // the mixers never end up with zero channels.
    fEffectiveRegionCount = fRegionCount + 1;
    // Copied once here. SetOptions does not touch the copy, so a later change of
    // eoLineHighPriority does not move the line input to another mixer.
    fLineIsHighPriority = fOptions.Contains(eoLineHighPriority);
    // The level is in decibels but the render callback compares sample values, so it is converted
    // ahead of time: -20 dB becomes 0.1.
    fSilenceThreshold = DBToLinear(float(fSilenceLevel));
    // Silence is counted from now on. Left at zero, the first GetSilenceDuration would report the
    // whole tick count.
    fLastOverTickCount = qint64(TickCount64());
}

// control side
TBassStreamingEncoder::~TBassStreamingEncoder()
{
    FreeGraph();
}

// control side
void TBassStreamingEncoder::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // One lock for the encoder, its list and the connections.
    fLock = MakeRef<TMutex>();
    // The lock is shared before the child lists exist, so they can be given the same one. With
    // separate locks, a call from a connection into the encoder and one the other way could block
    // each other.
    SetSharedLock(fLock);
    fConnections = MakeInstanceObject<TEncoderConnectionList>(Instance(), true);
    fConnections->SetSharedLock(fLock);
    // The order matters: BuildGraph attaches these chains to its channels, and RegisterLevelInfos
    // takes pointers to the meters that BuildGraph creates.
    CreateDSPPlugins();
    BuildGraph();
    RegisterLevelInfos();
    if (IConfiguration* config = Instance()->GetConfig())
        fConnections->SetConfig(config->ReadMultiSectionValues(cCategory, QStringLiteral("Connection")).Get());
    // The buses exist by now, so the connections can be given their sinks, indexed by TEncoderBus.
    TEncoderBusAudioSinks sinks;
    for (size_t bus = 0; bus < fBusInfo.size(); ++bus)
        sinks[bus] = fBusInfo[bus].AudioSink;
    fConnections->SetBusAudioSinks(sinks);
    fConnections->AddObserver(GetMessageHandle());
    // The high priority mixer reports when it becomes active or inactive; DoProcessMessage fades
    // the other inputs out and in on these messages.
    fInputInfo[eiHighPriority].AudioSink->AddObserver(GetMessageHandle());
    if (auto instance = Query<IObservable>(Instance()))
        instance->AddObserver(GetMessageHandle());
    fRemoteController = Query<IObservable>(Instance()->GetRemoteController());
    if (fRemoteController)
        fRemoteController->AddObserver(GetMessageHandle());
    fRecordRouting = Query<IObservable>(GetBassAudioModule(Instance())->GetRecordRouting().Get());
    if (fRecordRouting)
        fRecordRouting->AddObserver(GetMessageHandle());
    if (IFactory* factory = Instance()->GetFactory()) {
        try {
            fPlaybackMixer = Query<IAudioSink>(factory->CreatePlaybackSink(QStringLiteral("Encoder")));
        } catch (const Exception& e) {
            // Without the node the encoder still streams; only local playback is missing.
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, QCoreApplication::translate("Kestrova", "Encoder local playback unavailable: %1")
                                      .arg(e.Message()));
        }
    }
    // control side
    RunInUpdate([&] { UpdatePlaybackChannel(true); });
    // Has to follow BuildGraph, because the record sources attach to its mixers. Later calls come
    // with MSG_AUDIOROUTING_CHANGE.
    UpdateRecordInputs();
    if (ILogicEngine* engine = Instance()->GetLogicEngine()) {
        // The logic engine may already know the parameter. It is then not declared a second time,
        // and its value goes back to 0 so that no old listener count remains.
        bool declared = false;
        for (const TParameterInfo& info : engine->GetParameters())
            declared = declared || info.ID == cListenersParameter;
        if (!declared)
            engine->DeclareParameterWithValue(TParameterInfo::Create(cListenersParameter, QStringLiteral("Total Listeners"),
                                                                     {}, TParameterValueDefinition::NewInteger(), paRead),
                                              TParameterValue(qint32(0)));
        else
            engine->SetParameterValue(cListenersParameter, TParameterValue(qint32(0)));
    }
}

// control side
TRef<IAudioSink> TBassStreamingEncoder::GetPlaybackMixer() const
{
    return fPlaybackMixer;
}

// control side
void TBassStreamingEncoder::FreePlaybackChannel()
{
    // Clearing the handle makes a second call harmless and tells SetLocalOutputEnabled that there
    // is no channel to set a volume on.
    if (fPlaybackChannel != 0)
        AlStreamFree(fPlaybackChannel);
    fPlaybackChannel = 0;
}

// control side
void TBassStreamingEncoder::UpdatePlaybackChannel(bool iForce)
{
    // Just these two options decide where local playback is taken from. Other option changes
    // return here, so the playback is not interrupted by a rebuild. The first call is forced
    // because no channel exists yet.
    if (!iForce && fOptions.Contains(eoNoMicPlayback) == fLastPlaybackOptions.Contains(eoNoMicPlayback) &&
        fOptions.Contains(eoPreDSPPlayback) == fLastPlaybackOptions.Contains(eoPreDSPPlayback))
        return;
    FreePlaybackChannel();
    fLastPlaybackOptions = fOptions;
    if (!fPlaybackMixer)
        return;
    // When both options are set, eoNoMicPlayback wins. The microphone joins at emPlayerLineMic, so
    // emPlayerLine is the stage that does not contain it; high priority audio joins later still
    // and is missing there too.
    const TEncoderMixer chosen = fOptions.Contains(eoNoMicPlayback)   ? emPlayerLine
                                 : fOptions.Contains(eoPreDSPPlayback) ? emMasterPreDSP
                                                                       : emMaster;
    // A slave split takes just the data that another split of the same source has already fetched.
    // The chosen mixer is thus driven by the playback channel, and its pull channel follows that
    // pace. The flag is cleared on the other two, so a mixer chosen earlier goes back to being
    // pulled by the chain.
    for (TEncoderMixer candidate : {emPlayerLine, emMasterPreDSP, emMaster})
        AlChannelSetFlags(fMixers[candidate].PullChannel, candidate == chosen ? kAlSplitSlave : 0, kAlSplitSlave);
    fPlaybackChannel = AlSplitCreate(fMixers[chosen].Channel, 0, nullptr);
    BassCheck(QStringLiteral("BASS_Split_StreamCreate"), fPlaybackChannel != 0);
    // Switching local output off mutes the channel but leaves it in the playback mixer. It has to
    // go on pulling, because the chosen mixer's pull channel is now its slave.
    AlChannelSetAttribute(fPlaybackChannel, alaVolume, fLocalOutputEnabled ? 1.0f : 0.0f);
    // The encoder's mixers can carry several regions, so the signal is downmixed to what the
    // playback mixer has.
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
              AlMixerAddChannel(fPlaybackMixer->GetHandle(), fPlaybackChannel, kAlMixerChanDownmix));
}

// control side
void TBassStreamingEncoder::UpdateRecordInputs()
{
    // control side
    RunInUpdate([&] {
        const TRef<IRecordAudioRouting> routing = GetBassAudioModule(Instance())->GetRecordRouting();
        IFactory* factory = Instance()->GetFactory();
        for (TEncoderInput input : {eiMic, eiLine, eiAux}) {
            TInputInfo& info = fInputInfo[input];
            // The routing knows the input by this node name, built from the enum key; an unknown
            // name raises and is treated as having no device.
            const QString node = QStringLiteral("Encoder_") + TEnum<TEncoderInput>::ToKey(input);
            TRef<IRecordDevice> device;
            try {
                device = routing ? routing->GetRecordDevice(node) : TRef<IRecordDevice>();
            } catch (const Exception&) {
                // A node the routing does not know: no device.
            }
            // Devices are compared by their base interface. A routing change that leaves this
            // input on the same device ends here, so its recording runs on without a gap.
            const TRef<IInterface> identity(static_cast<IInterface*>(device.Get()));
            if (identity == info.LastDevice)
                continue;
            // The old source is dropped before a new one is made. The device is remembered even if
            // starting it fails below, so a broken device is not tried and logged again on each
            // routing change, but when the input gets a different device.
            info.Source = nullptr;
            info.LastDevice = identity;
            const TRef<IAudioDevice> named = Query<IAudioDevice>(device.Get());
            const QString id = named ? named->GetID() : QString();
            if (!device || id == QLatin1String("NOAUDIO") || !factory)
                continue;
            try {
                const TRef<IPlaylistItem> item = factory->CreateDummyPlaylistItem();
                TRef<IAudioSource> source = factory->CreateRecordDeviceAudioSource(item.Get(), device.Get(), 0, 0, 0, 0);
                const TEncoderMixer target =
                    input == eiLine && fLineIsHighPriority ? emMasterPreDSP : GetInputTargetMixer(input);
                // A high priority line plays into the eiHighPriority input mixer rather than
                // straight into a stage. That mixer is the one being observed, so the line can
                // fade out the players and the microphone.
                if (input == eiLine && fLineIsHighPriority)
                    source->Attach(fInputInfo[eiHighPriority].AudioSink.Get());
                else
                    source->Attach(fMixers[target].AudioSink.Get());
                // A disabled input keeps an attached but stopped source, which SetInputEnabled
                // starts later.
                if (info.Enabled)
                    source->Start();
                // Stored last: if creating, attaching or starting raises, the input stays without
                // a source and the loop goes on with the next one.
                info.Source = source;
            } catch (const Exception& e) {
                if (ISystemLog* log = Instance()->GetSystemLog())
                    log->Log(lcError, QCoreApplication::translate("Kestrova", "Unable to start recording on %1: %2")
                                          .arg(id, e.Message()));
            }
        }
    });
}

// control side
void TBassStreamingEncoder::CreateDSPPlugins()
{
    IConfiguration* config = Instance()->GetConfig();
    // control side
    const auto make = [&](const QString& iPrefix) {
        // The list is returned even when its configuration cannot be read, so BuildGraph can
        // attach it without a null check.
        auto list = MakeInstanceObject<TBassStreamDSPPluginList>(Instance(), false);
        list->SetSharedLock(fLock);
        // A chain that cannot load costs the stage nothing: it runs unprocessed.
        try {
            if (config)
                list->SetConfig(config->ReadMultiSectionValues(cCategory, iPrefix).Get());
        } catch (const Exception& e) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, QStringLiteral("%1 (%2)").arg(e.Message(), iPrefix));
        }
        return list;
    };
    // The suffix differs for mixers, buses and inputs, which keeps their configuration sections
    // apart even where two enums share a key.
    for (int mixer = 0; mixer < int(fMixers.size()); ++mixer)
        fMixers[size_t(mixer)].DSPPlugins =
            make(TEnum<TEncoderMixer>::ToKey(static_cast<TEncoderMixer>(mixer)) + QStringLiteral("DSPPlugin"));
    for (int bus = 0; bus < int(fBusInfo.size()); ++bus)
        fBusInfo[size_t(bus)].DSPPlugins =
            make(TEnum<TEncoderBus>::ToKey(static_cast<TEncoderBus>(bus)) + QStringLiteral("BusDSPPlugin"));
    // Inputs without a mixer get a list as well, so GetInputDSPPlugins has one to return for them.
    // BuildGraph attaches the lists up to eiHighPriority.
    for (int input = 0; input < int(fInputInfo.size()); ++input)
        fInputInfo[size_t(input)].DSPPlugins =
            make(TEnum<TEncoderInput>::ToKey(static_cast<TEncoderInput>(input)) + QStringLiteral("InputDSPPlugin"));
}

// control side
TRef<IStreamDSPPluginList> TBassStreamingEncoder::GetMixerDSPPlugins(TEncoderMixer iMixer) const
{
    return TRef<IStreamDSPPluginList>(fMixers[iMixer].DSPPlugins);
}

// control side
TRef<IStreamDSPPluginList> TBassStreamingEncoder::GetBusDSPPlugins(TEncoderBus iBus) const
{
    return TRef<IStreamDSPPluginList>(fBusInfo[iBus].DSPPlugins);
}

// control side
TRef<IStreamDSPPluginList> TBassStreamingEncoder::GetInputDSPPlugins(TEncoderInput iInput) const
{
    return TRef<IStreamDSPPluginList>(fInputInfo[iInput].DSPPlugins);
}

// control side
TRef<IRecordDeviceAccess> TBassStreamingEncoder::GetMixerRecordDeviceAccess(TEncoderMixer iMixer) const
{
    return fMixers[iMixer].RecordDeviceAccess;
}

// control side
void TBassStreamingEncoder::RegisterLevelInfos()
{
    const TRef<ILevelDistributor> distributor = GetBassAudioModule(Instance())->GetLevelDistributor();
    if (!distributor)
        return;
    // Unregistered in BeforeDestroy, before the meters go with the graph.
    for (int mixer = 0; mixer < int(fMixers.size()); ++mixer) {
        // The callback captures a plain pointer and does not keep the meter alive. The encoder is
        // passed along as the owner, by which the entry is removed later.
        ILevelInfo* info = fMixers[size_t(mixer)].LevelInfo.Get();
        distributor->RegisterLevelInfo(QStringLiteral("Encoder_") + TEnum<TEncoderMixer>::ToKey(static_cast<TEncoderMixer>(mixer)),
                                       // control side
                                       {[info] { return info->GetLevels(); }, this});
    }
    // Stops at eiHighPriority because the inputs behind it have no mixer and therefore no meter;
    // their pointer would be null.
    for (int input = eiPlayer; input <= eiHighPriority; ++input) {
        ILevelInfo* info = fInputInfo[size_t(input)].LevelInfo.Get();
        distributor->RegisterLevelInfo(QStringLiteral("Encoder_") + TEnum<TEncoderInput>::ToKey(static_cast<TEncoderInput>(input)),
                                       // control side
                                       {[info] { return info->GetLevels(); }, this});
    }
}

// control side
void TBassStreamingEncoder::UnregisterLevelInfos()
{
    // Module list, engine and distributor are each checked for null, so the encoder can still be
    // destroyed when one of them is gone.
    const IModuleList* modules = Instance()->GetModules();
    const TRef<IBassAudioModule> engine = modules ? modules->Find<IBassAudioModule>(false) : TRef<IBassAudioModule>();
    const TRef<ILevelDistributor> distributor = engine ? engine->GetLevelDistributor() : TRef<ILevelDistributor>();
    if (!distributor)
        return;
    // Names and owner must match those used in RegisterLevelInfos; the callback is left empty. A
    // name changed in one place alone would leave an entry behind that points to a freed meter.
    for (int mixer = 0; mixer < int(fMixers.size()); ++mixer)
        distributor->UnregisterLevelSource(
            QStringLiteral("Encoder_") + TEnum<TEncoderMixer>::ToKey(static_cast<TEncoderMixer>(mixer)), {{}, this});
    for (int input = eiPlayer; input <= eiHighPriority; ++input)
        distributor->UnregisterLevelSource(
            QStringLiteral("Encoder_") + TEnum<TEncoderInput>::ToKey(static_cast<TEncoderInput>(input)), {{}, this});
}

// control side
void TBassStreamingEncoder::BeforeDestroy()
{
    // The steps go from outside to inside: first the meters leave the distributor, then the
    // connections stop, then the record sources go. The mixers they use are freed later, in the
    // destructor.
    UnregisterLevelInfos();
    Disconnect();
    if (fRecordRouting)
        fRecordRouting->RemoveObserver(GetMessageHandle());
    // control side
    RunInUpdate([&] {
        // The sources are attached to the encoder's mixers, so they have to be released before
        // FreeGraph frees those channels.
        for (TInputInfo& info : fInputInfo)
            info.Source = nullptr;
    });
    if (fRemoteController)
        fRemoteController->RemoveObserver(GetMessageHandle());
    if (auto instance = Query<IObservable>(Instance()))
        instance->RemoveObserver(GetMessageHandle());
    if (fConnections) {
        fConnections->RemoveObserver(GetMessageHandle());
        // The connections' audio goes before the buses it reads.
        fConnections->Clear();
    }
    TUpdateObject::BeforeDestroy();
}

// control side
TEncoderMixer TBassStreamingEncoder::GetInputTargetMixer(TEncoderInput iInput) const
{
    // An input's stage decides what affects it. High priority audio joins behind emPlayerLineMic
    // and so survives the fade of that stage; the microphone joins behind emPlayerLine, which
    // keeps that stage free of it for local playback.
    switch (iInput) {
    case eiHighPriority:
        return emMasterPreDSP;
    case eiMic:
        return emPlayerLineMic;
    default:
        return emPlayerLine;
    }
}

// control side
void TBassStreamingEncoder::BuildGraph()
{
    const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
    fNoAudioSink = engine->GetNoAudioMixer();
    const uint32_t rate = uint32_t(fSamplerate);
    // The regions lie side by side in one stream: a RegionCount of 2 with 2 channels gives 3
    // effective regions and 6 channels.
    const uint32_t channels = uint32_t(fEffectiveRegionCount * fChannelCount);
    // control side
    const auto mixer = [&](uint32_t iChannels) {
        // The non-stop flag makes a mixer deliver silence while it has no playing source. Without
        // it the chain would stall as soon as nothing plays.
        const TBassHandle handle = AlMixerCreate(rate, iChannels, kAlMixerNonStop);
        BassCheck(QStringLiteral("BASS_MixerStreamCreate"), handle != 0);
        return handle;
    };
    // control side
    const auto splitter = [&](TBassHandle iSource) {
        // A decoding channel's data can be read just once. A split gives each reader its own copy,
        // which is needed where the next stage, the buses and local playback read the same mixer.
        const TBassHandle handle = AlSplitCreate(iSource, 0, nullptr);
        BassCheck(QStringLiteral("BASS_Split_StreamCreate"), handle != 0);
        return handle;
    };
    for (size_t index = 0; index < fMixers.size(); ++index) {
        TMixerInfo& info = fMixers[index];
        info.Channel = mixer(channels);
        info.PullChannel = splitter(info.Channel);
        info.AudioSink = MakeInstanceObject<TBassMixer>(Instance(), info.Channel, fEffectiveRegionCount);
        info.RecordDeviceAccess = TRef<IRecordDeviceAccess>::Adopt(
            new TEncoderRecordDeviceAccess(this, static_cast<TEncoderMixer>(index)));
        info.LevelInfo = MakeRef<TBassChannelLevelInfo>(info.Channel, cLevelMeterPriority);
        // The chain sits on the mixer channel itself, ahead of its splits, so each reader of this
        // mixer gets the processed sound. emMasterPreDSP is therefore the last stage without the
        // master's own chain.
        info.DSPPlugins->Attach(info.Channel);
    }
    // The chain: each stage's pull channel into the next, the master's into the silent mixer.
    AlChannelSetAttribute(fMixers[emMaster].PullChannel, alaVolume, 0.0f);
    // The master's pull channel is muted but still pulled. This pull reaches back through the
    // links made below and keeps the stages running.
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
              AlMixerAddChannel(fNoAudioSink->GetHandle(), fMixers[emMaster].PullChannel, 0));
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
              AlMixerAddChannel(fMixers[emMaster].Channel, fMixers[emMasterPreDSP].PullChannel, 0));
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
              AlMixerAddChannel(fMixers[emMasterPreDSP].Channel, fMixers[emPlayerLineMic].PullChannel, 0));
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
              AlMixerAddChannel(fMixers[emPlayerLineMic].Channel, fMixers[emPlayerLine].PullChannel, 0));
    for (size_t bus = 0; bus < fBusInfo.size(); ++bus) {
        TBusInfo& info = fBusInfo[bus];
        // The main bus keeps the channels of the regions apart. The other buses are downmixed to
        // two channels and so count as a single region.
        info.IsStereo = bus != ebMain;
        info.Channel = mixer(info.IsStereo ? 2 : channels);
        BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                  AlMixerAddChannel(info.Channel, splitter(fMixers[emMaster].Channel), info.IsStereo ? kAlMixerChanDownmix : 0));
        info.PullChannel = splitter(info.Channel);
        // Muted like the master's pull channel, and for the same reason: the bus keeps running
        // while no connection reads it.
        AlChannelSetAttribute(info.PullChannel, alaVolume, 0.0f);
        BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                  AlMixerAddChannel(fNoAudioSink->GetHandle(), info.PullChannel, 0));
        info.AudioSink = MakeInstanceObject<TBassMixer>(Instance(), info.Channel, info.IsStereo ? 1 : fEffectiveRegionCount);
        info.DSPPlugins->Attach(info.Channel);
    }
    // An input mixer has its stage as its one reader, so it is added directly, without a split.
    for (int input = eiPlayer; input <= eiHighPriority; ++input) {
        TInputInfo& info = fInputInfo[size_t(input)];
        info.Channel = mixer(channels);
        const TEncoderMixer target = GetInputTargetMixer(static_cast<TEncoderInput>(input));
        BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"), AlMixerAddChannel(fMixers[target].Channel, info.Channel, 0));
        info.AudioSink = MakeInstanceObject<TBassMixer>(Instance(), info.Channel, fEffectiveRegionCount);
        info.AudioSinkProvider = TRef<IAudioSinkProvider>::Adopt(
            new TEncoderAudioSinkProvider(this, static_cast<TEncoderInput>(input)));
        info.LevelInfo = MakeRef<TBassChannelLevelInfo>(info.Channel, cLevelMeterPriority);
        info.DSPPlugins->Attach(info.Channel);
    }
    // Watches the finished master mix. The callback receives this object as a bare pointer, so
    // FreeGraph has to remove it before the object goes.
    fSilenceDsp = AlChannelSetDsp(fMixers[emMaster].Channel, &TBassStreamingEncoder::SilenceProc, this, -999);
}

// control side
void TBassStreamingEncoder::FreeGraph()
{
    // Also handles a graph that was left unfinished when a build step raised: null lists and zero
    // handles are skipped. Playback goes first because its split reads one of the mixers.
    FreePlaybackChannel();
    fPlaybackMixer = nullptr;
    if (fSilenceDsp != 0)
        AlChannelRemoveDsp(fMixers[emMaster].Channel, fSilenceDsp);
    fSilenceDsp = 0;
    // The inputs feed the stages, so they go before the mixers they were added to.
    for (TInputInfo& info : fInputInfo) {
        if (info.DSPPlugins)
            info.DSPPlugins->Detach();
        info.LevelInfo = nullptr;
        info.AudioSinkProvider = nullptr;
        info.AudioSink = nullptr;
        if (info.Channel != 0)
            AlStreamFree(info.Channel);
        info.Channel = 0;
    }
    // Buses and mixers alike: their chain, then a pull stream and the channel behind it.
    // control side
    const auto freePulled = [](auto& iInfo) {
        // The chain is detached while its channel still exists; after AlStreamFree the handle
        // would no longer be valid.
        if (iInfo.DSPPlugins)
            iInfo.DSPPlugins->Detach();
        iInfo.AudioSink = nullptr;
        // The pull stream is a split of the channel, so the reader is freed before its source.
        if (iInfo.PullChannel != 0)
            AlStreamFree(iInfo.PullChannel);
        if (iInfo.Channel != 0)
            AlStreamFree(iInfo.Channel);
        iInfo.PullChannel = iInfo.Channel = 0;
    };
    for (TBusInfo& info : fBusInfo)
        freePulled(info);
    for (TMixerInfo& info : fMixers) {
        // The meter and the record access refer to the mixer's channel and are dropped before
        // freePulled frees it.
        info.LevelInfo = nullptr;
        info.RecordDeviceAccess = nullptr;
        freePulled(info);
    }
}

// render path
void TBassStreamingEncoder::SilenceProc(TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels,
                                        void* iUser)
{
    // Runs on the audio thread, so it takes no lock and allocates nothing. It reads the threshold
    // and writes the tick count as atomics; relaxed order is enough because neither value guards
    // other data.
    auto* self = static_cast<TBassStreamingEncoder*>(iUser);
    const size_t count = size_t(iFrames) * iChannels;
    if (count == 0)
        return;
    // The peak is taken over the samples of all channels in the block, so sound in a single region
    // is enough to end the silence.
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(ioSamples[i]));
    // The comparison is strict. With a threshold of 0.1, a block peaking at 0.2 restarts the
    // silence count, while one peaking at 0.05 lets it run on.
    if (peak > self->fSilenceThreshold.load(std::memory_order_relaxed))
        self->fLastOverTickCount.store(qint64(TickCount64()), std::memory_order_relaxed);
}

// control side
double TBassStreamingEncoder::GetSilenceDuration() const
{
    // Ticks are milliseconds: a last loud block at 60000 and a current count of 65000 give 5.0
    // seconds.
    return double(qint64(TickCount64()) - fLastOverTickCount.load()) / 1000.0;
}

// control side
TBassHandle TBassStreamingEncoder::GetMixerChannel(TEncoderMixer iMixer) const
{
    return fMixers[iMixer].Channel;
}

// control side
TRef<IAudioSink> TBassStreamingEncoder::GetMixerAudioSink(TEncoderMixer iMixer) const
{
    return fMixers[iMixer].AudioSink;
}

// control side
TRef<IAudioSink> TBassStreamingEncoder::GetBusAudioSink(TEncoderBus iBus) const
{
    return fBusInfo[iBus].AudioSink;
}

// control side
TRef<IAudioSink> TBassStreamingEncoder::GetInputMixer(TEncoderInput iInput) const
{
    return HasMixer(iInput) ? TRef<IAudioSink>(fInputInfo[iInput].AudioSink) : TRef<IAudioSink>();
}

// control side
TRef<IAudioSinkProvider> TBassStreamingEncoder::GetInputAudioSinkProvider(TEncoderInput iInput) const
{
    return HasMixer(iInput) ? fInputInfo[iInput].AudioSinkProvider : TRef<IAudioSinkProvider>();
}

// control side
bool TBassStreamingEncoder::IsInputMuted(TEncoderInput iInput) const
{
    // The three inputs listed report false in any case. The others follow the flag that
    // DoProcessMessage sets while the high priority mixer is active; it is atomic, so no lock is
    // needed to read it.
    switch (iInput) {
    case eiPlayer3:
    case eiPlayer4:
    case eiHighPriority:
        return false;
    default:
        return fPlayerLineMicMuted.load(std::memory_order_relaxed);
    }
}

// control side
void TBassStreamingEncoder::SetPlayerInputVolume(float iValue, quint32 iMilliseconds)
{
    // A duration of 0 sets the volume at once; otherwise it slides there from its present value.
    for (TEncoderInput input : cPlayerInputs) {
        const TBassHandle channel = fInputInfo[input].Channel;
        if (iMilliseconds == 0)
            AlChannelSetAttribute(channel, alaVolume, iValue);
        else
            AlChannelSlideAttribute(channel, alaVolume, iValue, iMilliseconds);
    }
}

// control side
void TBassStreamingEncoder::SetSamplerate(qint32 iValue)
{
    // A value out of range is ignored without an error. A valid one is stored and announced, but
    // the mixers keep the rate with which BuildGraph made them.
    if (iValue >= cMinSamplerate && iValue <= cMaxSamplerate)
        LockedWrite(fSamplerate, iValue, 1);
}

// control side
void TBassStreamingEncoder::SetDuckLevel(qint32 iValue)
{
    // control side
    RunInUpdate([&] {
        if (fDuckLevel == iValue)
            return;
        fDuckLevel = iValue;
        MarkChanged(1);
        // The new level is audible at once if the players are ducked right now; otherwise it waits
        // until the microphone is switched on.
        if (fInputInfo[eiMic].Enabled && fOptions.Contains(eoDuckPlayerVolumeMic))
            SetPlayerInputVolume(DBToLinear(float(fDuckLevel)), 0);
    });
}

// control side
void TBassStreamingEncoder::SetSilenceLevel(qint32 iValue)
{
    // control side
    RunInUpdate([&] {
        if (fSilenceLevel == iValue)
            return;
        fSilenceLevel = iValue;
        // The render callback reads this converted copy, so the new level applies from its next
        // block on.
        fSilenceThreshold = DBToLinear(float(iValue));
        MarkChanged(1);
    });
}

// control side
bool TBassStreamingEncoder::GetInputEnabled(TEncoderInput iInput) const
{
    // control side
    return RunInRead([&] { return fInputInfo[iInput].Enabled; });
}

// control side
void TBassStreamingEncoder::SetInputEnabled(TEncoderInput iInput, bool iValue)
{
    // control side
    RunInUpdate([&] {
        TInputInfo& info = fInputInfo[iInput];
        if (info.Enabled == iValue)
            return;
        // The flag is kept even when the input has no source; UpdateRecordInputs looks at it when
        // a device turns up later.
        info.Enabled = iValue;
        if (info.Source) {
            if (iValue)
                info.Source->Start();
            else
                info.Source->Stop();
        }
        // Switching the microphone on slides the players down to the duck level, switching it off
        // brings them back to 1.0. A negative duck speed is clamped to 0, which makes the change
        // immediate instead of wrapping to a huge unsigned duration.
        if (iInput == eiMic && fOptions.Contains(eoDuckPlayerVolumeMic))
            SetPlayerInputVolume(iValue ? DBToLinear(float(fDuckLevel)) : 1.0f, quint32(qMax(0, fDuckSpeed)));
        MarkChanged(1);
        NotifyObservers(MSG_ENCODER_INPUTTOGGLE, TVariantArray{qint32(iInput), iValue}, TRef<IInterface>());
    });
}

// control side
void TBassStreamingEncoder::SetLocalOutputEnabled(bool iValue)
{
    // control side
    RunInUpdate([&] {
        if (fLocalOutputEnabled == iValue)
            return;
        fLocalOutputEnabled = iValue;
        if (fPlaybackChannel != 0)
            AlChannelSetAttribute(fPlaybackChannel, alaVolume, iValue ? 1.0f : 0.0f);
        MarkChanged(1);
    });
}

// control side
void TBassStreamingEncoder::SetOptions(TEncoderOptions iValue)
{
    // control side
    RunInUpdate([&] {
        if (fOptions == iValue)
            return;
        // Compares the old options with the new ones, so it has to run before fOptions is
        // overwritten. If ducking is switched while the microphone is on, the players move to the
        // matching level straight away.
        if (fInputInfo[eiMic].Enabled && fOptions.Contains(eoDuckPlayerVolumeMic) != iValue.Contains(eoDuckPlayerVolumeMic))
            SetPlayerInputVolume(iValue.Contains(eoDuckPlayerVolumeMic) ? DBToLinear(float(fDuckLevel)) : 1.0f, 0);
        fOptions = iValue;
        // Reads fOptions, so it comes after the assignment; it returns early if the playback
        // options are unchanged.
        UpdatePlaybackChannel(false);
        MarkChanged(1);
    });
}

// control side
void TBassStreamingEncoder::Connect(bool)
{
    // control side
    RunInUpdate([&] {
        // Makes a repeated call harmless. With both on-air links set, SetOnAir below can lead to
        // an on-air message that calls Connect again, and that call ends here because the state
        // was set first.
        if (fState != esDisconnected)
            return;
        fConnections->SetActive(true);
        fState = esConnected;
        MarkChanged(0x20);
        if (fOptions.Contains(eoLinkOnAirReverse))
            Instance()->SetOnAir(true);
    });
}

// control side
void TBassStreamingEncoder::Disconnect()
{
    // control side
    RunInUpdate([&] {
        // Shutdown, the on-air link and BeforeDestroy can each ask for this; whichever comes
        // second finds the state changed and does nothing.
        if (fState != esConnected)
            return;
        if (fConnections)
            fConnections->SetActive(false);
        fState = esDisconnected;
        MarkChanged(0x20);
        if (fOptions.Contains(eoLinkOnAirReverse))
            Instance()->SetOnAir(false);
    });
}

// control side
int TBassStreamingEncoder::GetListeners() const
{
    // control side
    return RunInRead([&] {
        // Sums the connections afresh on each call instead of using fCurrentListeners, which is as
        // old as the last UpdateListeners.
        qint32 total = 0;
        for (int index = 0; index < fConnections->GetCount(); ++index)
            total += fConnections->GetItem(index)->GetListeners();
        return total;
    });
}

// control side
void TBassStreamingEncoder::UpdateListeners()
{
    // control side
    RunInUpdate([&] {
        qint32 total = 0;
        for (int index = 0; index < fConnections->GetCount(); ++index)
            total += fConnections->GetItem(index)->GetListeners();
        // Connection messages arrive for many reasons. Comparing first means that observers and
        // the logic engine hear of it just when the total differs, for example when it goes from 8
        // to 9.
        if (total != fCurrentListeners) {
            fCurrentListeners = total;
            MarkChanged(1);
            if (ILogicEngine* engine = Instance()->GetLogicEngine())
                engine->SetParameterValue(cListenersParameter, TParameterValue(total));
        }
    });
}

// control side
bool TBassStreamingEncoder::ExecuteCommand(const QString& iCommand)
{
    // Commands are compared exactly and in upper case. The result tells whether the text was taken
    // as an encoder command, not whether it changed something.
    if (iCommand == QLatin1String("ENCODER CONNECT")) {
        Connect(true);
        return true;
    }
    if (iCommand == QLatin1String("ENCODER DISCONNECT")) {
        Disconnect();
        return true;
    }
    if (iCommand == QLatin1String("ENCODER CONNECT/DISCONNECT")) {
        if (GetState() == esDisconnected)
            Connect(true);
        else
            Disconnect();
        return true;
    }
    if (iCommand == QLatin1String("ENCODER LOCALOUTPUT ON")) {
        SetLocalOutputEnabled(true);
        return true;
    }
    if (iCommand == QLatin1String("ENCODER LOCALOUTPUT OFF")) {
        SetLocalOutputEnabled(false);
        return true;
    }
    if (iCommand == QLatin1String("ENCODER LOCALOUTPUT ON/OFF")) {
        SetLocalOutputEnabled(!GetLocalOutputEnabled());
        return true;
    }
    if (iCommand.startsWith(QLatin1String("ENCODER INPUT"))) {
        for (int input = 0; input < TEnum<TEncoderInput>::Table().Count(); ++input) {
            const auto value = static_cast<TEncoderInput>(input);
            // The enum key is raised to upper case to match the spelling of the commands.
            const QString key = TEnum<TEncoderInput>::ToKey(value).toUpper();
            if (iCommand == QStringLiteral("ENCODER INPUT %1 ON").arg(key))
                SetInputEnabled(value, true);
            else if (iCommand == QStringLiteral("ENCODER INPUT %1 OFF").arg(key))
                SetInputEnabled(value, false);
            else if (iCommand == QStringLiteral("ENCODER INPUT %1 ON/OFF").arg(key))
                SetInputEnabled(value, !GetInputEnabled(value));
            else
                continue;
            return true;
        }
        // An input command with an unknown name or state changes nothing but still counts as
        // handled, so it is not tried against the connection pattern.
        return true;
    }
    static const QRegularExpression cConnection(QStringLiteral("^ENCODER CONNECTION (\\d+) (ON|OFF|ON/OFF)$"));
    const QRegularExpressionMatch match = cConnection.match(iCommand);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // Connections are numbered from 1 in commands, so "ENCODER CONNECTION 2 ON" addresses index 1.
    // Number 0 and a number too large for an int both become index -1, which raises.
    const int number = match.captured(1).toInt(&ok);
    // GetItem raises for a number outside the list.
    const TRef<IEncoderConnection> connection = fConnections->GetItem(ok ? number - 1 : -1);
    const QString state = match.captured(2);
    connection->SetEnabled(state == QLatin1String("ON/OFF") ? !connection->GetEnabled() : state == QLatin1String("ON"));
    return true;
}

// control side
void TBassStreamingEncoder::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_INSTANCE_ONAIRCHANGE:
        // The first data value is the new on-air state. A message without data is ignored instead
        // of being read as off air.
        if (GetOptions().Contains(eoLinkOnAir) && !iMessage.Data.isEmpty()) {
            if (iMessage.Data.value(0).toBool())
                Connect(true);
            else
                Disconnect();
        }
        break;
    case MSG_INSTANCE_SHUTDOWN:
        Disconnect();
        break;
    case MSG_INSTANCE_PFLON:
        if (GetOptions().Contains(eoPFLMute))
            SetLocalOutputEnabled(false);
        break;
    case MSG_INSTANCE_PFLOFF:
        if (GetOptions().Contains(eoPFLMute))
            SetLocalOutputEnabled(true);
        break;
    case MSG_EXECUTE:
        if (!iMessage.Data.isEmpty())
            ExecuteCommand(iMessage.Data.value(0).toString());
        break;
    case MSG_MIXER_ACTIVE:
    case MSG_MIXER_INACTIVE: {
        const bool active = iMessage.MessageType == MSG_MIXER_ACTIVE;
        // control side
        RunInUpdate([&] {
            // The fade acts on the pull channel, the link into emMasterPreDSP. High priority audio
            // enters behind it and stays audible, and local playback taken from emPlayerLine is
            // not faded.
            AlChannelSlideAttribute(fMixers[emPlayerLineMic].PullChannel, alaVolume, active ? 0.0f : 1.0f,
                                    quint32(qMax(0, fHighPriorityFadeDuration)));
            // Set as soon as the fade starts, not when it ends, so IsInputMuted already reports
            // true while the sound is still going down.
            fPlayerLineMicMuted.store(active, std::memory_order_relaxed);
            MarkChanged(1);
        });
        break;
    }
    case MSG_AUDIOROUTING_CHANGE:
        UpdateRecordInputs();
        break;
    case MSG_ENCODERCONNECTIONLIST_CHANGE:
        // Each connection's own change comes here too: a change made right
        // after it joined the list is not missed while the list forwards.
        if (MessageQueue())
            for (int index = 0; index < fConnections->GetCount(); ++index)
                MessageQueue()->BeginObserve(Query<IObservable>(fConnections->GetItem(index).Get()).Get());
        // Adding or removing a connection changes the total even if no remaining connection
        // reports a new count.
        UpdateListeners();
        break;
    case MSG_ENCODERCONNECTIONLIST_ITEMCHANGE:
    case MSG_ENCODERCONNECTION_CHANGE:
        UpdateListeners();
        break;
    default:
        break;
    }
}
