/*
 * Builds and rebuilds the audio of each encoder connection, runs its transport's state changes and
 * turns play-log events into metadata hooks. The list hands the bus sinks to its items; a changed
 * sink, bus or region set marks cdECBusAudioSink, and IncrementUpdateState answers with
 * SetupBusAudio. That stops a running transport, frees the old streams, chains splitter, downmix
 * and DSP plugins anew and restarts the transport. Log events arrive as messages, are filtered by
 * item type and region, and a sequence number decides whether a delayed "not playing" message
 * still holds.
 */
#include "modules/Encoder/EncoderConnection.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/RegionsConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Classes/Persistence/Serializer.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TickCount.h"
#include "Foundation/UpdateScope.h"
#include "logging/LoggingTicketListIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Mixers/BassMatrix.h"

KV_DEFINE_CLASS(TBaseEncoderConnection, [](TClassInfoBuilder<TBaseEncoderConnection>& b) {
    b.Attribute(FactoryClassGUIDAttribute(IEncoderConnection::InterfaceID()));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Encoder connection")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("EncoderConnection")));
    b.Attribute(ChangeMessageAttribute(MSG_ENCODERCONNECTION_CHANGE));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Implements<IEncoderConnection>();
    b.Field("fBus", &TBaseEncoderConnection::fBus, PersistentEnumAttribute(QStringLiteral("Bus"), QStringLiteral("Main")));
    // 0 means that SetupBusAudio takes the sample rate of the bus.
    b.Field("fSampleRate", &TBaseEncoderConnection::fSampleRate,
            PersistentIntegerAttribute(QStringLiteral("Samplerate"), 0));
    // In seconds: HandleLogEvent multiplies by 1000, so 10 becomes a delay of 10000 ms, and a
    // negative value counts as 0.
    b.Field("fNotPlayingDelay", &TBaseEncoderConnection::fNotPlayingDelay,
            PersistentIntegerAttribute(QStringLiteral("NotPlayingDelay"), 10));
})

KV_DEFINE_CLASS(TEncoderConnectionList, [](TClassInfoBuilder<TEncoderConnectionList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("EncoderConnections")));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("Connection")));
    b.Attribute(ListGUIDAttribute(IEncoderConnectionList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IEncoderConnection::InterfaceID()));
    b.Attribute(ChangeMessageAttribute(MSG_ENCODERCONNECTIONLIST_CHANGE));
    b.Implements<IEncoderConnectionList>();
})

namespace {

const QString cCustomCaptionKey = QStringLiteral("CustomCaption");
const QString cDSPPluginSection = QStringLiteral("DSPPlugin");

} // namespace

// ---------------------------------------------------------------- connection

TBaseEncoderConnection::TBaseEncoderConnection(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fRegions(CommonRegionOnly())
    , fDSPPlugins(MakeInstanceObject<TBassStreamDSPPluginList>(iInstance, false))
{
}

TBaseEncoderConnection::~TBaseEncoderConnection()
{
    FreeBusAudio();
}

TRef<IStreamDSPPluginList> TBaseEncoderConnection::GetDSPPlugins() const
{
    return TRef<IStreamDSPPluginList>(fDSPPlugins);
}

void TBaseEncoderConnection::AfterConstruction()
{
    TConfigObject::AfterConstruction();
    // Without a module list or an audio engine fPlaybackMixer stays null, and SetupBusAudio then
    // builds the downmix without adding it to a mixer.
    if (IModuleList* modules = Instance()->GetModules())
        if (const TRef<IBassAudioModule> engine = modules->Find<IBassAudioModule>(false))
            fPlaybackMixer = engine->GetNoAudioMixer();
    fLogger = Query<IObservable>(Instance()->GetLogger());
    if (fLogger)
        fLogger->AddObserver(GetMessageHandle());
}

void TBaseEncoderConnection::BeforeDestroy()
{
    // Undoes the registration of AfterConstruction before the base class tears down, while the
    // message handle is still the one that was registered.
    if (fLogger)
        fLogger->RemoveObserver(GetMessageHandle());
    TConfigObject::BeforeDestroy();
}

TEncoderBusAudioSinks TBaseEncoderConnection::GetBusAudioSinks() const
{
    return LockedRead(fBusAudioSinks);
}

void TBaseEncoderConnection::SetBusAudioSinks(const TEncoderBusAudioSinks& iValue)
{
    RunInUpdate([&] {
        // An equal set leaves cdECBusAudioSink unmarked, so handing out the same sinks again does
        // not by itself interrupt a running transport.
        if (fBusAudioSinks == iValue)
            return;
        fBusAudioSinks = iValue;
        MarkChanged(cdECBusAudioSink);
    });
}

qint32 TBaseEncoderConnection::GetListeners() const
{
    // Both numbers are read under one lock. With 12 reported listeners and an offset of 5 the
    // result is 17.
    return RunInRead([&] { return fListeners + fListenersOffset; });
}

QString TBaseEncoderConnection::GetCaption() const
{
    return RunInRead([&] { return fCustomCaption.isEmpty() ? GetDefaultCaption() : fCustomCaption; });
}

TRef<IConfigValues> TBaseEncoderConnection::DoGetConfig() const
{
    // Unlike other configuration objects, a connection's section holds only
    // the settings that differ from their defaults.
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    SaveChangedFieldsToConfigValues(config.Get(), AddressOf(*this), PersistentFields());
    config->WriteString(cCustomCaptionKey, fCustomCaption);
    WriteRegionsConfig(config.Get(), fRegions);
    // An empty chain writes no sub-section.
    if (fDSPPlugins->GetCount() > 0)
        config->WriteSubSection(cDSPPluginSection, fDSPPlugins->GetConfig().Get());
    return config;
}

void TBaseEncoderConnection::DoSetConfig(const IConfigValues* iConfig)
{
    TConfigObject::DoSetConfig(iConfig);
    // The current caption is the fallback, so a configuration without this key leaves it as it is.
    fCustomCaption = iConfig->ReadString(cCustomCaptionKey, fCustomCaption);
    fRegions = ReadRegionsConfig(iConfig);
    // A chain that cannot load leaves the connection unprocessed, not unusable.
    try {
        fDSPPlugins->SetConfig(iConfig->ReadSubSection(cDSPPluginSection).Get());
    } catch (const Exception& e) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("%1: %2").arg(GetCaption(), e.Message()));
    }
}

void TBaseEncoderConnection::DoTurnOn()
{
    // A connection whose last start failed may start again.
    if (fState != ecsDisconnected && fState != ecsError)
        return;
    // Set before DoConnect, so that a state the transport sets from inside DoConnect is not
    // overwritten afterwards. Success is not recorded here: the transport reports it through
    // SetState.
    SetState(ecsConnecting);
    try {
        DoConnect();
    } catch (...) {
        // Not left "connecting" for ever: the switch stays off, so nothing would end it.
        SetState(ecsError);
        // The caller still learns of the failure; SetupBusAudio, for one, catches it and logs it.
        throw;
    }
}

void TBaseEncoderConnection::DoTurnOff()
{
    if (fState == ecsDisconnected)
        return;
    // The transport stops first, so "disconnected" is announced only once DoDisconnect has
    // returned.
    DoDisconnect();
    SetState(ecsDisconnected);
    // Only the reported count is cleared. The offset stays, so GetListeners returns 5 for an
    // offset of 5 even while disconnected.
    if (fListeners != 0) {
        fListeners = 0;
        MarkChanged(cdECListeners);
    }
}

void TBaseEncoderConnection::SetState(TEncoderConnectionState iState)
{
    if (fState == iState)
        return;
    const TEncoderConnectionState old = fState;
    // Sent before fState is written. The message carries both states, so a receiver can take the
    // new one from it and need not ask the connection.
    NotifyObservers(MSG_ENCODERCONNECTION_STATECHANGE,
                    TVariantArray{QVariant::fromValue(static_cast<qint32>(old)), QVariant::fromValue(static_cast<qint32>(iState))},
                    TRef<IInterface>(static_cast<IEncoderConnection*>(this)));
    fState = iState;
    MarkChanged(cdECState);
}

void TBaseEncoderConnection::SetListeners(qint32 iValue)
{
    if (fListeners == iValue)
        return;
    fListeners = iValue;
    MarkChanged(cdECListeners);
}

qint64 TBaseEncoderConnection::PositionToTimestamp(qint64 iBytes) const
{
    // Without a byte rate there is nothing to divide by, so each position maps to the start time.
    // At 352800 bytes per second, position 176400 lies 500 ms after the start.
    if (fDownmixBytesPerSecond <= 0)
        return fDownmixStartTime;
    return fDownmixStartTime + qint64(double(iBytes) / double(fDownmixBytesPerSecond) * 1000.0);
}

void TBaseEncoderConnection::IncrementUpdateState()
{
    // The rebuild comes before the base class's step, so that the state and listener changes it
    // causes are already marked when that step runs.
    if (Changes() & cdECBusAudioSink)
        SetupBusAudio();
    TConfigObject::IncrementUpdateState();
}

// Also serves the destructor and a setup that failed half way: each handle is tested on its own,
// and a second call finds both at 0 and returns.
void TBaseEncoderConnection::FreeBusAudio()
{
    if (fSplitter == 0 && fDownmix == 0)
        return;
    // The plugins come off while the downmix still exists; after AlStreamFree its handle is no
    // longer valid.
    if (fDSPPlugins)
        fDSPPlugins->Detach();
    if (fDownmix != 0)
        AlStreamFree(fDownmix);
    if (fSplitter != 0)
        AlStreamFree(fSplitter);
    fDownmix = 0;
    fSplitter = 0;
}

void TBaseEncoderConnection::SetupBusAudio()
{
    RunInUpdate([&] {
        const TRef<IAudioSink> bus = fBusAudioSinks[static_cast<size_t>(fBus)];
        // Read before DoTurnOff, which resets the state. The error state counts as running too, so
        // new bus audio gives a failed connection another start.
        const bool running = GetActive() && GetEnabled() && fState != ecsDisconnected;
        // The transport reads the downmix: it goes with the old audio.
        if (running && fDownmix != 0)
            DoTurnOff();
        FreeBusAudio();
        fCurrentBusAudioSink = bus;
        // Without a sink the connection is left with no streams, and a transport stopped above
        // stays disconnected.
        if (!bus)
            return;
        // The handles are stored before they are checked: if a later step throws, the next
        // FreeBusAudio still finds and frees what was created.
        fSplitter = AlSplitCreate(bus->GetHandle(), kAlSplitSlave, nullptr);
        BassCheck(QStringLiteral("BASS_Split_StreamCreate"), fSplitter != 0);
        const int regions = qMax(1, bus->GetRegionCount());
        // The bus carries its regions side by side, so 8 channels in 4 regions give a downmix of 2
        // channels unless a subclass forces another count.
        fEffectiveChannelCount = fForcedChannelCount >= 1 ? fForcedChannelCount : qMax(1, bus->GetChannelCount() / regions);
        const int rate = fSampleRate > 0 ? fSampleRate : bus->GetSamplerate();
        // The non-stop flag keeps the mixer delivering, with silence where needed, when its source
        // has no data.
        fDownmix = AlMixerCreate(uint32_t(rate), uint32_t(fEffectiveChannelCount), kAlMixerNonStop);
        BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fDownmix != 0);
        // The matrix flag is what allows UpdateChannelMatrix to set a matrix on the splitter, so
        // the channel must be added first.
        BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"), AlMixerAddChannel(fDownmix, fSplitter, kAlMixerChanMatrix));
        // 4 bytes for each float sample: 44100 Hz with 2 channels makes 352800 bytes per second.
        fDownmixBytesPerSecond = qint64(rate) * fEffectiveChannelCount * 4;
        UpdateChannelMatrix();
        fDSPPlugins->Attach(fDownmix);
        // Muting is done by volume, not by leaving the mixer out, so the downmix goes on being
        // pulled. It is set before the downmix joins the mixer, so nothing is heard in between.
        if (fMuteChannel)
            AlChannelSetAttribute(fDownmix, alaVolume, 0.0f);
        if (fPlaybackMixer)
            BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                      AlMixerAddChannel(fPlaybackMixer->GetHandle(), fDownmix, 0));
        // Time zero for PositionToTimestamp, taken anew with each downmix because byte positions
        // start again at 0.
        fDownmixStartTime = qint64(TickCount64());
        if (!running)
            return;
        // The new audio is in place whatever the transport's restart does.
        try {
            DoTurnOn();
        } catch (const Exception& e) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcError, QStringLiteral("%1: %2").arg(GetCaption(), e.Message()));
        }
    });
}

// Builds one matrix of output rows and bus columns from a mix for a single region, copied once for
// each chosen region. The regions are thereby summed into the same outputs; the columns of the
// others stay 0 and are silent.
void TBaseEncoderConnection::UpdateChannelMatrix()
{
    const int regions = qMax(1, fCurrentBusAudioSink->GetRegionCount());
    const int perRegion = qMax(1, fCurrentBusAudioSink->GetChannelCount() / regions);
    const int outputs = fEffectiveChannelCount;
    TFloatArray base(size_t(perRegion) * size_t(outputs), 0.0f);
    BuildChannelMatrix(perRegion, outputs, 0, base);
    const int columns = regions * perRegion;
    std::vector<float> matrix(size_t(outputs) * size_t(columns), 0.0f);
    for (int r = 0; r < regions; ++r) {
        if (!fRegions.test(size_t(r)))
            continue;
        // With 2 regions of 2 channels and 2 outputs there are 4 columns: for region 1, output 1,
        // input 0 the target is 1 * 4 + 1 * 2 + 0 = 6, and the source is 1 * 2 + 0 = 2.
        for (int e = 0; e < outputs; ++e)
            for (int i = 0; i < perRegion; ++i)
                matrix[size_t(e) * size_t(columns) + size_t(r * perRegion + i)] = base[size_t(e) * size_t(perRegion) + size_t(i)];
    }
    BassCheck(QStringLiteral("BASS_Mixer_ChannelSetMatrix"), AlMixerSetMatrix(fSplitter, matrix.data()));
}

void TBaseEncoderConnection::DoProcessMessage(const TMessageRec& iMessage)
{
    TConfigObject::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_LOG_EVENT && iMessage.MessageType != MSG_NOTPLAYING)
        return;
    const TRef<IDataWrapper<TLoggingEventAndStats>> wrapper =
        Query<IDataWrapper<TLoggingEventAndStats>>(iMessage.ExtData.Get());
    // A message of either type without the expected record is ignored.
    if (!wrapper)
        return;
    if (iMessage.MessageType == MSG_LOG_EVENT) {
        HandleLogEvent(wrapper->GetData());
        return;
    }
    // The delayed not-playing post: only when no start came in between.
    if (wrapper->GetData().Event.NotPlayingSeq == fNotPlayingSeq)
        NotPlaying(wrapper->GetData());
}

// True when the statistics count at least one playing item of a type this connection follows in a
// region it takes. A title still running in an unselected region does not count.
bool TBaseEncoderConnection::AnythingPlaying(const TLoggingStats& iStats) const
{
    const TPlaylistItemTypes types = GetMetadataItemTypes();
    for (int type = 0; type < cPlaylistItemTypeCount; ++type) {
        if (!types.Contains(static_cast<TPlaylistItemType>(type)))
            continue;
        for (int region = 0; region < cLoggingRegionCount; ++region)
            if (iStats[size_t(type)][size_t(region)] > 0 && fRegions.test(size_t(region)))
                return true;
    }
    return false;
}

// Takes the record by value, because a stop stamps it with the sequence number and then moves it
// into the delayed message.
void TBaseEncoderConnection::HandleLogEvent(TLoggingEventAndStats iRecord)
{
    const TLoggingEvent& event = iRecord.Event;
    if (!GetEnabled() || !GetActive())
        return;
    // An event without an item is treated as pitUnknown and passes only if the subclass lists that
    // type.
    const TPlaylistItemType type = event.Item ? event.Item->GetItemType() : pitUnknown;
    if (!GetMetadataItemTypes().Contains(type) || !fRegions.test(event.Region))
        return;
    switch (event.Scope) {
    case lsoOnStart:
        ItemStarted(iRecord);
        fWasActive = true;
        // Makes each pending not-playing message stale. If a stop was stamped with 1 and a start
        // raises the number to 2 within the delay, DoProcessMessage finds 1 against 2 and drops
        // the message.
        ++fNotPlayingSeq;
        break;
    case lsoOnStop:
        // fWasActive lets one active spell post a single message: further stops post nothing until
        // another start. With overlapping items, only the stop that leaves nothing playing gets
        // this far.
        if (fWasActive && !AnythingPlaying(iRecord.Stats)) {
            fWasActive = false;
            iRecord.Event.NotPlayingSeq = fNotPlayingSeq;
            PostMessageDelayedIntf(GetMessageHandle(), qMax(0, fNotPlayingDelay) * 1000, MSG_NOTPLAYING,
                                   TDataWrapper<TLoggingEventAndStats>::Create(std::move(iRecord)));
        }
        break;
    case lsoCurrentTitle:
        CurrentTitleChanged(iRecord);
        break;
    case lsoNotPlaying:
        break;
    }
}

// ---------------------------------------------------------------- list

TEncoderConnectionList::~TEncoderConnectionList() = default;

TRef<IEncoderConnection> TEncoderConnectionList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IEncoderConnection>(TConfigObjectList::GetItem(iIndex).Get()); });
}

TEncoderBusAudioSinks TEncoderConnectionList::GetBusAudioSinks() const
{
    return LockedRead(fBusAudioSinks);
}

void TEncoderConnectionList::SetBusAudioSinks(const TEncoderBusAudioSinks& iValue)
{
    RunInUpdate([&] {
        // Kept as well as passed on, because ItemAdded gives these sinks to items that join later.
        fBusAudioSinks = iValue;
        for (int index = 0; index < ItemCount(); ++index)
            QueryForced<IEncoderConnection>(ItemAt(index))->SetBusAudioSinks(iValue);
        MarkChanged(cAllChanges);
    });
}

void TEncoderConnectionList::SetStreamTitle(const QString& iTitle, bool iImmediately)
{
    RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index)
            QueryForced<IEncoderConnection>(ItemAt(index))->SetStreamTitle(iTitle, iImmediately);
    });
}

void TEncoderConnectionList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // The result is not used; the call is made so that an item which is no encoder connection is
    // refused before it enters the list. The other methods rely on this when they convert items.
    QueryForced<IEncoderConnection>(iItem);
}

void TEncoderConnectionList::ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // The item has its sinks before the base class handles the addition. Items of a passive list
    // get none from here.
    if (!IsPassive())
        QueryForced<IEncoderConnection>(iItem)->SetBusAudioSinks(fBusAudioSinks);
    TConfigObjectList::ItemAdded(iItem, iMetadata, iIndex);
}
