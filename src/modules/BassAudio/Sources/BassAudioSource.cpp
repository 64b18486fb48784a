/*
 * Plays an item's channel through a mixer sink, with gain, level metering, cue markers, loops,
 * fades and starts on an exact mixer frame. The layer's sync callbacks do little themselves: they
 * post a message, which DoProcessMessage turns into source events, or in cue mode set the position
 * back. A channel has to exist when InitChannel runs; that sets Ready, before which the cueable
 * class only stores its settings. Times in seconds become channel bytes, and for starts and ends
 * frames. The cueable class compares new settings with those last applied and touches only what
 * differs.
 */
#include "BassAudioSource.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/LevelTools.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Sources/BassCueData.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassTools.h"

#include "AudioLayer/AlTyped.h"

#include <cmath>
#include <vector>

namespace {

// The layer's render clock of a channel as the sources' rendered position.
class TChannelRenderedPosition final : public TRenderedPositionReader
{
public:
    explicit TChannelRenderedPosition(std::shared_ptr<const TAlRenderClock> iClock) : fClock(std::move(iClock)) {}

    // The fields come from one block, so frame, time and peaks belong together. When the clock has
    // none to give, oPosition stays as it was.
    bool Read(TRenderedPosition& oPosition) const noexcept override
    {
        TAlRenderedBlock block;
        if (!fClock->Read(block))
            return false;
        oPosition.Frame = block.Frame;
        oPosition.Frames = block.Frames;
        oPosition.TimeNs = block.TimeNs;
        oPosition.Rate = block.Rate;
        // A stereo pair is filled in any case: mono repeats its one peak on the right, and a block
        // without channels gives zeros. Further channels are left out.
        oPosition.Peaks = {block.Channels > 0 ? block.Peaks[0] : 0.0f,
                           block.Channels > 1 ? block.Peaks[1] : block.Channels > 0 ? block.Peaks[0] : 0.0f};
        return true;
    }

private:
    const std::shared_ptr<const TAlRenderClock> fClock;
};

// A channel without a render clock yields null, so fRendered can be null.
std::shared_ptr<const TRenderedPositionReader> MakeRenderedPositionReader(std::shared_ptr<const TAlRenderClock> iClock)
{
    if (!iClock)
        return nullptr;
    return std::make_shared<TChannelRenderedPosition>(std::move(iClock));
}

// How often a growing file's size is looked at, ms.
constexpr qint32 cFileSizeCheckInterval = 1000;

// Syncs run on the layer's dispatcher: they only post, and swallow
// everything (a queue that has gone drops the message).
void PostFromSync(TBassCallbackInfo& iInfo, TMessageType iMessageType, const TVariantArray& iData = {}) noexcept
{
    try {
        // Both values are read once into locals, so the check and the use agree even if
        // BeforeDestroy clears the handle in between.
        IInstanceData* instance = iInfo.Instance.load();
        const TMessageHandle handle = iInfo.MessageHandle.load();
        if (!instance || handle == 0)
            return;
        instance->GetMessageDispatcher()->PostMessage(handle, iInfo.Sender, iMessageType, iData, nullptr);
    } catch (...) {
    }
}

// True when the loop wraps at the cue-out or the channel's end, so that getting there is a new
// round and not an end.
bool LoopsWithoutLoopOut(const TBassCallbackInfo& iInfo)
{
    return iInfo.AutoLoop.load() && !iInfo.HasLoopOut.load();
}

void EndSyncProc(TAlHandle, TAlHandle, int64_t, void* iUser)
{
    auto& info = *static_cast<TBassCallbackInfo*>(iUser);
    if (!LoopsWithoutLoopOut(info))
        PostFromSync(info, MSG_BASS_EOF);
}

void FadeSyncProc(TAlHandle, TAlHandle, int64_t, void* iUser)
{
    PostFromSync(*static_cast<TBassCallbackInfo*>(iUser), MSG_BASS_ENDOFFADE);
}

// iUser points into the source's own marker array, so an entry must stay in place as long as its
// sync is set.
void MarkerSyncProc(TAlHandle, TAlHandle, int64_t, void* iUser)
{
    const auto& entry = *static_cast<const TBaseBassCueableSource::TMarkerSyncEntry*>(iUser);
    TBassCallbackInfo& info = *entry.CallbackInfo;
    // The layer's loop range jumps back at the cue-out; that is no marker.
    if (entry.PositionType == ptCueOut && LoopsWithoutLoopOut(info))
        return;
    PostFromSync(info, MSG_BASS_MARKERSYNC, {QVariant(static_cast<int>(entry.PositionType))});
}

float LinearGain(double iVolume, double iAmplification)
{
    // Adding decibels multiplies the gains: a volume of -6 dB with an amplification of +6 dB gives
    // 0 dB, a factor of 1.0.
    return DBToLinear(static_cast<float>(iVolume + iAmplification));
}

// Sends the channel back to the cue position as soon as it is reached. This happens right in the
// callback, without the detour through the message queue.
void CueModeSyncProc(TAlHandle, TAlHandle, int64_t, void* iUser)
{
    const auto& data = *static_cast<const TBassCueModeSyncData*>(iUser);
    AlChannelSetPosition(data.Channel, data.Position.load());
}

// Used for the syncs for the end and for a fade, whose loss is an error. Marker syncs are set
// without it, and a failure there just leaves the handle at 0.
TBassHandle SetSyncOrRaise(TBassHandle iChannel, uint32_t iType, int64_t iParam, TAlSyncProc iProc, void* iUser)
{
    const TBassHandle sync = AlChannelSetSync(iChannel, iType, iParam, iProc, iUser);
    if (sync == 0)
        throw EBassAudio(QStringLiteral("BASS_ChannelSetSync: error %1").arg(BassErrorToText(AlGetLastError())));
    return sync;
}

// Setting the handle to 0 makes a repeated call harmless, so callers need not check whether a sync
// was set.
void RemoveSync(TBassHandle iChannel, TBassHandle& ioSync)
{
    if (ioSync != 0)
        AlChannelRemoveSync(iChannel, ioSync);
    ioSync = 0;
}

void RemoveEnvelope(TBassHandle iChannel, TBassHandle& ioEnvelope)
{
    if (ioEnvelope != 0)
        AlChannelRemoveEnvelope(iChannel, ioEnvelope);
    ioEnvelope = 0;
}

} // namespace

// ---- TBaseBassAudioSource ----

KV_DEFINE_CLASS(TBaseBassAudioSource, [](TClassInfoBuilder<TBaseBassAudioSource>&) {})

TBaseBassAudioSource::TBaseBassAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem)
    : TBaseAudioSource(iInstance, std::move(iItem)), fModule(GetBassAudioModule(iInstance))
{
    // The message handle follows only in InitChannel; a sync that finds it at 0 posts nothing.
    fCallbackInfo.Instance = iInstance;
    fCallbackInfo.Sender = GetObjectID();
}

TBaseBassAudioSource::~TBaseBassAudioSource()
{
    // Freeing the channel removes its syncs before their data goes.
    if (fChannel != 0)
        AlStreamFree(fChannel);
    fChannel = 0;
    fCallbackInfo.Instance = nullptr;
    fCallbackInfo.MessageHandle = 0;
}

// Runs once the constructors are through, when a derived class has had its chance to create
// fChannel; InitChannel raises if there is none.
void TBaseBassAudioSource::AfterConstruction()
{
    TBaseAudioSource::AfterConstruction();
    InitChannel();
}

void TBaseBassAudioSource::BeforeDestroy()
{
    // A source that goes while playing gives its count back, and nothing
    // renders its channel any more.
    RunInUpdate([&] {
        Silence();
        if (fChannel != 0)
            AlMixerRemoveChannel(fChannel);
    });
    MarkDeleting();
    // Cleared before the base class tears down, so a sync that still fires meanwhile finds no
    // target and drops its message.
    fCallbackInfo.MessageHandle = 0;
    TBaseAudioSource::BeforeDestroy();
}

void TBaseBassAudioSource::InitChannel()
{
    if (fChannel == 0)
        throw EBassAudio(BassErrorToText(AlGetLastError()));
    BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(fChannel, fChannelInfo));
    // The handle has to be there before the end sync is set, otherwise an early end would be
    // dropped.
    fCallbackInfo.MessageHandle = GetMessageHandle();
    fCallbackInfo.Ready = true;
    SetSyncOrRaise(fChannel, alsEnd, 0, &EndSyncProc, &fCallbackInfo);
    // The gain runs before the level meter (higher priority first), which so
    // measures the amplified audio.
    fGain.Jump(LinearGain(Volume(), Amplification()));
    BassCheck(QStringLiteral("BASS_ChannelSetFX"), AlChannelSetDsp(fChannel, &TGainRamp::Dsp, &fGain, 0) != 0);
    InstallLevelMeter(fChannel, fLevelData, -999);
    fRendered = MakeRenderedPositionReader(AlChannelGetRenderClock(TAlChannelId(fChannel)));
    SetNotPlayingLevels(TLevelState::Silence(static_cast<int>(fChannelInfo.Channels)));
    // Comes last because it needs the channel info and Ready; the cueable class sets its first
    // marker syncs here.
    ItemChanged();
}

void TBaseBassAudioSource::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseAudioSource::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_BASS_MARKERSYNC:
        QueueMessage(MSG_AUDIOSOURCE_MARKER, iMessage.Data);
        break;
    case MSG_BASS_EOF:
        EndOfFile();
        break;
    case MSG_BASS_ENDOFFADE:
        EndOfFade();
        break;
    case MSG_BASS_CUESYNC:
        if (const TRef<IBassCueData> cueData = Query<IBassCueData>(CueData())) {
            // The message carries an ID and not the item, since the item may have gone between the
            // sync and this point; then nothing happens.
            if (const TRef<ICueDataItem> item = cueData->FindItem(iMessage.Data.value(0).toUInt()))
                CueDataItemReached(item.Get());
        }
        break;
    default:
        break;
    }
}

void TBaseBassAudioSource::EndOfFadeCallback()
{
    RunInUpdate([&] {
        if (AlChannelIsActive(fChannel) != alaPlaying)
            return;
        // Silenced before the volume returns to full level, otherwise the end of the fade would be
        // followed by a burst at full volume.
        Silence();
        AlChannelSetAttribute(fChannel, alaVolume, 1.0f);
        EndOfFade();
    });
}

void TBaseBassAudioSource::DoAttach(IAudioSink* iSink)
{
    // Added in the paused state, so nothing is heard until DoStart lifts the pause or a planned
    // start comes due.
    quint32 flags = kAlMixerChanPause;
    const TFloatArray matrix = BuildSinkMatrix(*iSink, fChannel, 0, flags);
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"), AlMixerAddChannel(iSink->GetHandle(), fChannel, flags));
    if ((flags & kAlMixerChanMatrix) != 0)
        BassCheck(QStringLiteral("BASS_Mixer_ChannelSetMatrix"), AlMixerSetMatrix(fChannel, matrix.data()));
    // A source that is already playing when it is attached goes on at once and is counted as
    // active on this sink.
    if (Playing())
        DoStart();
}

void TBaseBassAudioSource::DoDetach(IAudioSink* iSink)
{
    // The plan refers to a frame of the mixer being left, so it ends with the attachment.
    fStartPlanned = false;
    // The count goes back to the sink passed in, which is the one that was counted up.
    if (fCountedOnSink)
        iSink->DecActiveSourceCount(1);
    fCountedOnSink = false;
    AlMixerRemoveChannel(fChannel);
}

void TBaseBassAudioSource::DoStart()
{
    // An earlier fade-out may have left the channel volume at 0.
    AlChannelSetAttribute(fChannel, alaVolume, 1.0f);
    // A start planned for later, or held, happens now; one that happened
    // already is only confirmed, and so is one due in the block the mixer
    // may be rendering (the rules hear of the start-next point from that
    // block's render): it stays on its frame.
    if (fStartPlanned)
        (void)AlMixerChannelStartNow(TAlChannelId(fChannel));
    fStartPlanned = false;
    AlMixerChannelFlags(fChannel, 0, kAlMixerChanPause);
    IAudioSink* sink = AttachedSink();
    // DoStart can run again on a source that is already counted, for instance from CueModeOn; the
    // flag keeps the sink's count at one per source.
    if (sink && !fCountedOnSink) {
        sink->IncActiveSourceCount(1);
        fCountedOnSink = true;
    }
}

void TBaseBassAudioSource::DoPause()
{
    Silence();
}

void TBaseBassAudioSource::DoStop()
{
    Silence();
}

void TBaseBassAudioSource::Silence()
{
    // The pause flag alone does not take back a planned start, so that is held first.
    // fStartPlanned stays set, which lets DoStart release the held channel.
    if (fStartPlanned)
        (void)AlMixerChannelHold(TAlChannelId(fChannel));
    AlMixerChannelFlags(fChannel, kAlMixerChanPause, kAlMixerChanPause);
    IAudioSink* sink = AttachedSink();
    // Only a counted source gives its count back, so repeated calls do not drive the sink's number
    // below the truth.
    if (sink && fCountedOnSink)
        sink->DecActiveSourceCount(1);
    fCountedOnSink = false;
}

void TBaseBassAudioSource::DoFadeOut(double iDuration)
{
    // The sync is renewed before the slide begins, so even a slide of no length is reported, and a
    // second fade does not report twice. 2.5 seconds become 2500 ms; negative durations count as
    // 0.
    RemoveSync(fChannel, fEndOfFadeOutSync);
    fEndOfFadeOutSync = SetSyncOrRaise(fChannel, alsSlide | kAlSyncOnetime, 0, &FadeSyncProc, &fCallbackInfo);
    AlChannelSlideAttribute(fChannel, alaVolume, 0.0f, static_cast<uint32_t>(qMax(0.0, iDuration) * 1000.0));
}

// Volume and amplification share one gain ramp, so each setter passes on the other's current
// value.
void TBaseBassAudioSource::DoSetVolume(double iValue)
{
    ApplyAmplification(iValue, Amplification());
}

void TBaseBassAudioSource::DoSetAmplification(double iValue)
{
    ApplyAmplification(Volume(), iValue);
}

TLevelState TBaseBassAudioSource::DoGetLevels() const
{
    return fLevelData.Levels();
}

void TBaseBassAudioSource::ApplyAmplification(double iVolume, double iAmplification)
{
    // Nothing is heard before the start or while paused: no ramp then.
    if (Playing())
        fGain.SetTarget(LinearGain(iVolume, iAmplification));
    else
        fGain.Jump(LinearGain(iVolume, iAmplification));
}

// Bytes are those of float samples: one second of 48000 Hz stereo is 48000 * 2 * 4 = 384000 bytes.
qint64 TBaseBassAudioSource::SecondsToBytes(double iSeconds) const
{
    return AlChannelSecondsToBytes(fChannel, iSeconds);
}

double TBaseBassAudioSource::BytesToSeconds(qint64 iBytes) const
{
    return AlChannelBytesToSeconds(fChannel, iBytes);
}

// Extends the present pair of source and mixer frames by the ratio of their rates. With the source
// at frame 44100 of 44100 Hz and the mixer at frame 96000 of 48000 Hz, position 2.0 is source
// frame 88200 and so mixer frame 96000 + 44100 * 48000 / 44100 = 144000.
bool TBaseBassAudioSource::GetOutputFrameAt(double iPosition, TOutputFrame& oFrame) const
{
    const TAlValueResult<TAlMixerClock> clock = AlMixerChannelClock(TAlChannelId(fChannel));
    if (!clock || clock.Value.SourceRate == 0)
        return false;
    // At least one channel is assumed, since the frame size is a divisor below.
    const qint64 frameBytes = qint64(qMax<quint32>(1, fChannelInfo.Channels)) * qint64(sizeof(float));
    const qint64 sourceFrame = SecondsToBytes(iPosition) / frameBytes;
    oFrame.Mixer = clock.Value.Mixer.Handle();
    oFrame.Rate = clock.Value.MixerRate;
    oFrame.Frame = clock.Value.MixerFrame
                   + (sourceFrame - clock.Value.SourceFrame) * qint64(clock.Value.MixerRate)
                         / qint64(clock.Value.SourceRate);
    return true;
}

namespace {

// iFrame in frames of iMixer: another mixer's frame goes across through the
// frames both have rendered now (within a block where two outputs pull).
qint64 FrameOnMixer(const TOutputFrame& iFrame, TBassHandle iMixer)
{
    if (iFrame.Mixer == iMixer)
        return iFrame.Frame;
    // The distance from now is carried over and scaled: 4410 frames ahead on a 44100 Hz mixer are
    // 4800 frames ahead on a 48000 Hz one. On failure the result is -1, which callers test for.
    const TAlValueResult<TAlFrame> from = AlChannelFrame(TAlChannelId(iFrame.Mixer));
    const TAlValueResult<TAlFrame> to = AlChannelFrame(TAlChannelId(iMixer));
    TAlChannelInfo info;
    if (!from || !to || !AlChannelGetInfo(iMixer, info) || iFrame.Rate == 0)
        return -1;
    return to.Value + (iFrame.Frame - from.Value) * qint64(info.Rate) / qint64(iFrame.Rate);
}

} // namespace

bool TBaseBassAudioSource::GetOutputFrameAtTime(qint64 iSteadyNs, TOutputFrame& oFrame) const
{
    const TBassHandle mixer = AlMixerGetMixer(fChannel);
    if (mixer == 0)
        return false;
    const TAlValueResult<TAlOutputClock> clock = AlMixerOutputClock(TAlMixerId(mixer));
    if (!clock || clock.Value.Rate == 0)
        return false;
    // The latency is taken off because a frame is heard that much after it is rendered. For a time
    // 0.5 seconds after the clock reading, at 48000 Hz, mixer frame 96000 and a latency of 2400
    // frames, the result is 96000 + 24000 - 2400 = 117600.
    const double seconds = double(iSteadyNs - clock.Value.SteadyNs) / 1e9;
    oFrame.Mixer = mixer;
    oFrame.Rate = clock.Value.Rate;
    oFrame.Frame = clock.Value.MixerFrame + qint64(std::llround(seconds * clock.Value.Rate)) - clock.Value.LatencyFrames;
    return true;
}

// Gives the mixer's render position as it stands; unlike GetOutputFrameAtTime it leaves the output
// latency out.
bool TBaseBassAudioSource::GetNextOutputFrame(TOutputFrame& oFrame) const
{
    const TBassHandle mixer = AlMixerGetMixer(fChannel);
    if (mixer == 0)
        return false;
    const TAlValueResult<TAlFrame> position = AlChannelFrame(TAlChannelId(mixer));
    TAlChannelInfo info;
    if (!position || !AlChannelGetInfo(mixer, info) || info.Rate == 0)
        return false;
    oFrame.Mixer = mixer;
    oFrame.Rate = info.Rate;
    oFrame.Frame = position.Value;
    return true;
}

// The reverse of GetOutputFrameAt, which also accepts a frame of another mixer and converts it
// first.
bool TBaseBassAudioSource::GetPositionAtOutputFrame(const TOutputFrame& iFrame, double& oPosition) const
{
    const TAlValueResult<TAlMixerClock> clock = AlMixerChannelClock(TAlChannelId(fChannel));
    if (!clock || clock.Value.SourceRate == 0 || clock.Value.MixerRate == 0)
        return false;
    const qint64 frame = FrameOnMixer(iFrame, clock.Value.Mixer.Handle());
    if (frame < 0)
        return false;
    const qint64 sourceFrame = clock.Value.SourceFrame
                               + (frame - clock.Value.MixerFrame) * qint64(clock.Value.SourceRate)
                                     / qint64(clock.Value.MixerRate);
    const qint64 frameBytes = qint64(qMax<quint32>(1, fChannelInfo.Channels)) * qint64(sizeof(float));
    // A mixer frame before the source's beginning gives position 0.
    oPosition = BytesToSeconds(qMax<qint64>(0, sourceFrame) * frameBytes);
    return true;
}

// Works only for an attached source that is not playing yet; in other cases it returns false and
// changes nothing.
bool TBaseBassAudioSource::PlanStart(const TOutputFrame& iFrame)
{
    bool planned = false;
    RunInUpdate([&] {
        const TBassHandle mixer = AlMixerGetMixer(fChannel);
        if (Playing() || !AttachedSink() || mixer == 0)
            return;
        const qint64 frame = FrameOnMixer(iFrame, mixer);
        if (frame < 0)
            return;
        // The mixer starts the channel on its own, without DoStart, so the volume a fade may have
        // lowered has to be restored now.
        AlChannelSetAttribute(fChannel, alaVolume, 1.0f);
        planned = bool(AlMixerChannelStartAt(TAlChannelId(fChannel), frame));
        // A failed attempt does not clear the flag of an earlier plan, which then still has to be
        // held or started.
        fStartPlanned = fStartPlanned || planned;
    });
    return planned;
}

bool TBaseBassAudioSource::CancelPlannedStart()
{
    // True also covers the cases with nothing to take back; false means that the channel had
    // already started when it was to be held.
    bool cancelled = true;
    RunInUpdate([&] {
        if (!fStartPlanned || Playing())
            return;
        cancelled = bool(AlMixerChannelHold(TAlChannelId(fChannel)));
        if (cancelled)
            return;
        // Started on its frame but no longer wanted: silent again, and from
        // its beginning when it is started after all.
        Silence();
        Reset();
    });
    return cancelled;
}

// ---- TBaseBassCueableSource ----

KV_DEFINE_CLASS(TBaseBassCueableSource, [](TClassInfoBuilder<TBaseBassCueableSource>&) {})

TBaseBassCueableSource::~TBaseBassCueableSource()
{
    // Their data goes before the base frees the channel.
    for (TMarkerSyncEntry& entry : fMarkerSyncInfo)
        RemoveSync(fChannel, entry.Sync);
    RemoveSync(fChannel, fCueModeSync);
}

TAudioSourceCapabilities TBaseBassCueableSource::GetCapabilities() const
{
    return {ascCueable, ascCueMode, ascLoop};
}

TRef<ICueData> TBaseBassCueableSource::CreateCueData()
{
    return MakeInstanceObject<TBassCueData>(Instance(), ObjectLock().Get());
}

void TBaseBassCueableSource::InitChannel()
{
    // The marker entries, cue mode data and cue data are filled in before the base call, because
    // that ends in ItemChanged, which sets syncs pointing to them.
    for (int type = 0; type < cCuePositionCount; ++type) {
        fMarkerSyncInfo[type].PositionType = static_cast<TCuePositionType>(type);
        fMarkerSyncInfo[type].CallbackInfo = &CallbackInfo();
    }
    fCueModeSyncData.Channel = fChannel;
    if (const TRef<IBassCueData> cueData = Query<IBassCueData>(CueData())) {
        cueData->SetCallbackInfo(&CallbackInfo());
        cueData->SetChannel(fChannel);
    }
    TBaseBassAudioSource::InitChannel();
    if (fFileSizeFilename.isEmpty() || !Instance()->GetOptions().Contains(goHandleGrowingFiles))
        return;
    // Without a first size there is nothing to compare with, and the periodic check is not
    // started.
    fFileSizeChecked = TryGetFileSize(fFileSizeFilename, fFileSize);
    if (fFileSizeChecked)
        PostMessageDelayedEx(GetMessageHandle(), cFileSizeCheckInterval, MSG_AUDIOSOURCE_CHECK_FILESIZE, {}, nullptr);
}

void TBaseBassCueableSource::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseBassAudioSource::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_AUDIOSOURCE_CHECK_FILESIZE:
        CheckFileSize();
        break;
    case MSG_FILEDATA_FILECHANGE:
        // The flag is not cleared here, so further file changes do not notify the observers again.
        if (!fContentChangeNotified) {
            fContentChangeNotified = true;
            NotifyObservers(MSG_AUDIOSOURCE_CONTENTCHANGE, nullptr);
        }
        break;
    default:
        break;
    }
}

void TBaseBassCueableSource::CheckFileSize()
{
    // Any difference from the size taken in InitChannel, smaller or larger, marks the file as
    // growing, and the mark is not taken back here.
    qint64 size = 0;
    if (!IsGrowing() && fFileSizeChecked && TryGetFileSize(fFileSizeFilename, size) && size != fFileSize)
        SetIsGrowing(true);
    // The duration can only rise: it becomes the greatest of the item's own, the channel's length
    // and the position reached.
    if (IsGrowing() && Item())
        Item()->SetDuration(qMax(Item()->GetDuration(), qMax(DoGetDuration(), DoGetPosition())));
    // The watch runs for the life of the source.
    PostMessageDelayedEx(GetMessageHandle(), cFileSizeCheckInterval, MSG_AUDIOSOURCE_CHECK_FILESIZE, {}, nullptr);
}

// Brings the channel in line with the item's cue positions. A call before Ready does nothing,
// which loses nothing, as InitChannel makes the call again once the channel is set up.
void TBaseBassCueableSource::ItemChanged()
{
    if (!CallbackInfo().Ready || !Item())
        return;
    const TCuePositions positions = Item()->GetEffectiveCuePositions();
    // A new offset moves the place of each marker in the channel although the item's positions are
    // the same, so all syncs are set anew.
    const bool offsetChanged = fCueOffset != fLastCueOffset;
    for (TMarkerSyncEntry& entry : fMarkerSyncInfo) {
        const double position = positions[entry.PositionType];
        if (fHasLastCuePositions && position == entry.Position && !offsetChanged)
            continue;
        RemoveSync(fChannel, entry.Sync);
        // Stored even when no sync follows, because ApplyLoop and ApplyEndFrame take the loop-out
        // and cue-out from here.
        entry.Position = position;
        // A position of 0 or below gets no sync. The offset turns item time into channel time: a
        // marker at 12.5 with an offset of 2.5 fires at 10.0 seconds of the channel.
        if (position > 0)
            entry.Sync = AlChannelSetSync(fChannel, alsPos, SecondsToBytes(position - fCueOffset), &MarkerSyncProc,
                                          &entry);
    }
    CallbackInfo().HasLoopOut = positions[ptLoopOut] > 0;
    fLoopStart = SecondsToBytes(positions[ptLoopIn] > 0 ? positions[ptLoopIn] : qMax(0.0, positions[ptCueIn]));
    if (!fHasLastCuePositions || positions[ptCueIn] != fLastCuePositions[ptCueIn]
        || positions[ptFadeIn] != fLastCuePositions[ptFadeIn])
        UpdateFadeInEnvelope(positions);
    // The automatic fade belongs to SetAutoFadeOut and not to the item; here it is only built when
    // still missing or when the offset has moved.
    if (fAutoFadeTo > fAutoFadeFrom && (fAutoFadeEnvelope == 0 || fAppliedAutoFadeOffset != fCueOffset))
        UpdateAutoFadeEnvelope();
    fLastCuePositions = positions;
    fLastCueOffset = fCueOffset;
    fHasLastCuePositions = true;
    // These two read the marker entries and fLoopStart, so they come after both are up to date.
    ApplyLoop();
    ApplyEndFrame();
    SetTempo(Item()->GetTempo());
    SetPitch(Item()->GetPitch());
    // A marker that moved in the item's list changes nothing in the own
    // list's structure: the forced change refreshes its syncs. An owner's
    // list stays; the owner places it again after the edit.
    FollowItemCueData(Item()->GetCueData().Get());
    CueData()->Invalidate();
}

void TBaseBassCueableSource::UpdateFadeInEnvelope(const TCuePositions& iPositions)
{
    // Removed before the check, so that a fade-in taken from the item leaves no old ramp behind.
    // With a cue-in at 2 and a fade-in at 5 seconds the gain is 0 until 2, 0.5 at 3.5 and 1 from 5
    // on.
    RemoveEnvelope(fChannel, fFadeInEnvelope);
    const double fadeIn = iPositions[ptFadeIn];
    const double start = qMax(iPositions[ptCueIn], 0.0);
    if (fadeIn <= 0 || start >= fadeIn)
        return;
    // Silent up to the cue-in, then a linear rise to full level at the fade-in.
    const std::vector<TAlEnvelopeNode> nodes{{0, 0.0f}, {SecondsToBytes(start), 0.0f}, {SecondsToBytes(fadeIn), 1.0f}};
    fFadeInEnvelope = AlChannelSetEnvelope(fChannel, nodes.data(), uint32_t(nodes.size()), true);
}

void TBaseBassCueableSource::ApplyLoop()
{
    TLoopRange loop;
    loop.On = CallbackInfo().AutoLoop;
    if (loop.On) {
        const TMarkerSyncEntry& loopOut = fMarkerSyncInfo[ptLoopOut];
        const TMarkerSyncEntry& cueOut = fMarkerSyncInfo[ptCueOut];
        loop.Start = fLoopStart;
        // The loop-out takes precedence over the cue-out; with neither, End keeps its initial
        // value.
        if (loopOut.Position > 0)
            loop.End = SecondsToBytes(loopOut.Position - fCueOffset);
        else if (cueOut.Position > 0)
            loop.End = SecondsToBytes(cueOut.Position - fCueOffset);
    }
    // ItemChanged calls this on each item change; the comparison keeps an unchanged loop from
    // being set again.
    if (loop == fAppliedLoop)
        return;
    // The range is set before the flag, so looping does not begin with an outdated range.
    if (loop.On)
        AlChannelSetLoop(fChannel, loop.Start, loop.End);
    AlChannelSetFlags(fChannel, loop.On ? kAlStreamLoop : 0, kAlStreamLoop);
    fAppliedLoop = loop;
}

void TBaseBassCueableSource::DoSetOptions(TAudioSourceOptions iValue)
{
    TBaseBassAudioSource::DoSetOptions(iValue);
    // Kept even before the channel is ready; the ItemChanged call at the end of InitChannel then
    // applies it. The end frame is renewed as well, since a looping source has none.
    CallbackInfo().AutoLoop = iValue.Contains(asoLoop);
    if (CallbackInfo().Ready) {
        ApplyLoop();
        ApplyEndFrame();
    }
}

void TBaseBassCueableSource::SetStopAtCueOut(bool iValue)
{
    RunInUpdate([&] {
        fStopAtCueOut = iValue;
        ApplyEndFrame();
    });
}

void TBaseBassCueableSource::SetAutoFadeOut(double iFrom, double iTo)
{
    RunInUpdate([&] {
        // An empty or reversed range means no fade and is stored as 0 to 0, so 10 to 8 switches an
        // existing fade off and does nothing when there is none.
        if (iTo <= iFrom)
            iFrom = iTo = 0.0;
        if (iFrom == fAutoFadeFrom && iTo == fAutoFadeTo)
            return;
        fAutoFadeFrom = iFrom;
        fAutoFadeTo = iTo;
        UpdateAutoFadeEnvelope();
        ApplyEndFrame();
    });
}

void TBaseBassCueableSource::UpdateAutoFadeEnvelope()
{
    // Until then only the two times are kept; InitChannel's ItemChanged finds the envelope missing
    // and builds it.
    if (!CallbackInfo().Ready)
        return;
    RemoveEnvelope(fChannel, fAutoFadeEnvelope);
    fAppliedAutoFadeOffset = fCueOffset;
    if (fAutoFadeTo <= fAutoFadeFrom)
        return;
    const qint64 from = qMax<qint64>(0, SecondsToBytes(fAutoFadeFrom - fCueOffset));
    // The end lies at least one byte after the start, which keeps the nodes in rising order. A
    // fade from 5 to 8 with an offset of 10 lies before the channel's start: the nodes become 0
    // and 1, and the channel is silent almost at once.
    const qint64 to = qMax<qint64>(from + 1, SecondsToBytes(fAutoFadeTo - fCueOffset));
    const std::vector<TAlEnvelopeNode> nodes{{0, 1.0f}, {from, 1.0f}, {to, 0.0f}};
    fAutoFadeEnvelope = AlChannelSetEnvelope(fChannel, nodes.data(), uint32_t(nodes.size()), true);
}

void TBaseBassCueableSource::DoAttach(IAudioSink* iSink)
{
    TBaseBassAudioSource::DoAttach(iSink);
    // Without a mixer ApplyEndFrame returns early, so the end has to be set after each attach.
    ApplyEndFrame();
}

void TBaseBassCueableSource::ApplyEndFrame()
{
    const double cueOut = fMarkerSyncInfo[ptCueOut].Position;
    if (!CallbackInfo().Ready || AlMixerGetMixer(fChannel) == 0)
        return;
    // -1 is passed on when the source is not to stop early, replacing an end set before.
    TAlFrame end = -1;
    if (fStopAtCueOut && !CallbackInfo().AutoLoop) {
        // The cue-out, or the end of an automatic fade before it.
        double stop = cueOut;
        // The earlier of the two wins: a cue-out at 30 and a fade ending at 25 stop at 25, as does
        // the fade without a cue-out. With an offset of 5 that is second 20 of the channel, frame
        // 960000 at 48000 Hz.
        if (fAutoFadeTo > fAutoFadeFrom && (stop <= 0 || fAutoFadeTo < stop))
            stop = fAutoFadeTo;
        if (stop > 0) {
            const qint64 frameBytes = qint64(qMax<quint32>(1, fChannelInfo.Channels)) * qint64(sizeof(float));
            end = qMax<qint64>(0, SecondsToBytes(stop - fCueOffset) / frameBytes);
        }
    }
    (void)AlMixerChannelSetEnd(TAlChannelId(fChannel), end);
}

double TBaseBassCueableSource::DoGetDuration() const
{
    return BytesToSeconds(AlChannelGetLength(fChannel));
}

double TBaseBassCueableSource::DoGetPosition() const
{
    // In cue mode the channel keeps running and being set back, so the fixed cue position is
    // reported instead.
    return BytesToSeconds(fCueMode ? fCueModeSyncData.Position.load() : AlChannelGetPosition(fChannel));
}

void TBaseBassCueableSource::DoSetPosition(double iValue)
{
    // In cue mode the position belongs to CueModeOn, and other attempts to move it are ignored.
    if (fCueMode)
        return;
    AlChannelSetPosition(fChannel, SecondsToBytes(iValue));
}

void TBaseBassCueableSource::DoSetVolumeEnvelope(IEnvelope* iEnvelope)
{
    TTimeValueArray positions;
    TEnvelopeValueArray values;
    if (iEnvelope)
        iEnvelope->GetSortedPoints(positions, values);
    if (positions.isEmpty()) {
        RemoveEnvelope(fChannel, fVolumeEnvelope);
        return;
    }
    // A failure is logged and goes no further, so the source remains usable when its envelope
    // cannot be set.
    try {
        const double length = DoGetDuration();
        // The item's points are framed by full level at the start and at the end. Points beyond
        // the channel's length move to its end, and a value of -20 dB becomes a gain of 0.1.
        std::vector<TAlEnvelopeNode> nodes{{0, 1.0f}};
        for (qsizetype i = 0; i < positions.size(); ++i)
            nodes.push_back({SecondsToBytes(qMin(double(positions[i]), length)), DBToLinear(float(values[i]))});
        nodes.push_back({SecondsToBytes(length), 1.0f});
        // An existing envelope only has its nodes exchanged and keeps its handle.
        if (fVolumeEnvelope == 0) {
            fVolumeEnvelope = AlChannelSetEnvelope(fChannel, nodes.data(), uint32_t(nodes.size()), true);
            BassCheck(QStringLiteral("BASS_FX_SetParameters"), fVolumeEnvelope != 0);
        } else {
            BassCheck(QStringLiteral("BASS_FX_SetParameters"),
                      AlEnvelopeSetNodes(fVolumeEnvelope, nodes.data(), uint32_t(nodes.size())));
        }
    } catch (const Exception& e) {
        Instance()->GetSystemLog()->Log(
            lcError, QStringLiteral("Error setting volume envelope for %1: %2").arg(Item()->GetSummary(), e.Message()));
    }
}

void TBaseBassCueableSource::CueModeOn(double iPosition)
{
    RunInUpdate([&] {
        RemoveSync(fChannel, fCueModeSync);
        SetPosition(iPosition);
        // Stored before the sync is set, because the callback jumps to this value.
        fCueModeSyncData.Position = SecondsToBytes(iPosition);
        fCueModeSync = AlChannelSetSync(fChannel, alsPos, fCueModeSyncData.Position.load(), &CueModeSyncProc,
                                        &fCueModeSyncData);
        // When cue mode is already on, the SetPosition call above has no effect on the channel, so
        // it is moved directly here.
        AlChannelSetPosition(fChannel, fCueModeSyncData.Position.load());
        DoStart();
        // Set last, since from then on DoSetPosition ignores calls and DoGetPosition reports the
        // cue position.
        fCueMode = true;
    });
}

// Only ends the jumping back; the channel is not paused here, and its real position is reported
// again.
void TBaseBassCueableSource::CueModeOff()
{
    RunInUpdate([&] {
        RemoveSync(fChannel, fCueModeSync);
        fCueMode = false;
    });
}

// The offset is what is subtracted from the markers' times to place them in the channel;
// ItemChanged then sets the syncs again and adapts loop, automatic fade and end frame.
void TBaseBassCueableSource::SetCueOffset(double iOffset)
{
    RunInUpdate([&] {
        fCueOffset = iOffset;
        ItemChanged();
    });
}
