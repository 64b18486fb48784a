/*
 * Plays a client stream of shared stream data through the attached sink, with an optional delay
 * line and silence detector. The stream starts muted in the no-audio mixer; DoAttach moves it to
 * the sink's mixer and DoDetach moves it back, while starting and pausing change only the volume,
 * the silence detector and the sink's count of active sources. fIsActive joins the two paths, so
 * the sink counts the source only while it is both attached and active. Messages from the stream
 * data and the silence detector reach DoProcessMessage, which may end playback.
 */
#include "BassStreamAudioSource.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ObservableIntf.h"
#include "logging/LoggingTicketListIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Analysis/BassSilenceDetector.h"
#include "modules/BassAudio/BassTools.h"

#include <algorithm>
#include <cmath>

// ---- TBassDelayLine ----

// control side
TBassDelayLine::TBassDelayLine(TBassHandle iChannel, double iDelay) : fChannel(iChannel)
{
    TAlChannelInfo info;
    BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(iChannel, info));
    // The delay is held between 0 and 60 seconds and turned into whole frames. At 48000 Hz stereo,
    // 0.5 s gives 24000 frames, that is 48000 floats of initial silence. The buffer has at least
    // one element, so Process always has a valid slot to index.
    const size_t frames = size_t(std::llround(qBound(0.0, iDelay, 60.0) * info.Rate));
    fBuffer.assign(std::max<size_t>(1, frames * info.Channels), 0.0f);
    // The buffer must be ready before this call, because the render path may enter Process as soon
    // as the DSP is set. The DSP keeps a raw pointer to this object, so the line has to outlive
    // it.
    fDsp = AlChannelSetDsp(iChannel, &Process, this, 0);
    BassCheck(QStringLiteral("BASS_ChannelSetFX"), fDsp != 0);
}

// control side
TBassDelayLine::~TBassDelayLine()
{
    if (fDsp != 0)
        AlChannelRemoveDsp(fChannel, fDsp);
}

// render path
void TBassDelayLine::Process(TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void* iUser)
{
    auto& line = *static_cast<TBassDelayLine*>(iUser);
    const size_t count = size_t(iFrames) * iChannels;
    const size_t size = line.fBuffer.size();
    for (size_t k = 0; k < count; ++k) {
        // The slot holds the sample stored one buffer length ago; the swap sends it out and keeps
        // the new one in its place. The delay thus equals the buffer size, whatever block sizes
        // the render path uses.
        std::swap(ioSamples[k], line.fBuffer[line.fPosition]);
        if (++line.fPosition == size)
            line.fPosition = 0;
    }
}

// ---- TBassStreamAudioSource ----

// control side
KV_DEFINE_CLASS(TBassStreamAudioSource, [](TClassInfoBuilder<TBassStreamAudioSource>&) {})

// control side
TBassStreamAudioSource::TBassStreamAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem,
                                               TRef<IStreamData> iStreamData, qint32 iTimeout, double iDelay,
                                               double iFadeIn, double iSilenceDetection)
    : TBaseBassAudioSource(iInstance, std::move(iItem))
    , fStreamData(std::move(iStreamData))
    , fTimeout(iTimeout)
    , fDelay(iDelay)
    , fFadeIn(iFadeIn)
    , fSilenceDetection(iSilenceDetection)
{
    fNoAudioSink = Module()->GetNoAudioMixer();
    fChannel = fStreamData->CreateClientStream();
    // Silent until started.
    AlChannelSetAttribute(fChannel, alaVolume, 0.0f);
    // When a constructor throws, its own destructor does not run, so the client stream is given
    // back here. The base part is already built and will be destroyed, hence the zeroed handle.
    try {
        if (fDelay > 0)
            fDelayLine = std::make_unique<TBassDelayLine>(fChannel, fDelay);
    } catch (...) {
        fStreamData->FreeClientStream(fChannel);
        fChannel = 0;
        throw;
    }
    if (fNoAudioSink)
        AlMixerAddChannel(fNoAudioSink->GetHandle(), fChannel, 0);
}

// control side
TBassStreamAudioSource::~TBassStreamAudioSource()
{
    // Both helpers work on fChannel, so they go before the stream is freed. The delay line removes
    // its DSP by that handle.
    fSilenceDetector.reset();
    fDelayLine.reset();
    if (fChannel != 0)
        fStreamData->FreeClientStream(fChannel);
    // The stream data freed it; the base must not free it again.
    fChannel = 0;
}

// control side
void TBassStreamAudioSource::AfterConstruction()
{
    TBaseBassAudioSource::AfterConstruction();
    // Stream data without IObservable is accepted; such a signal simply sends no connection or
    // title messages.
    if (const TRef<IObservable> observable = Query<IObservable>(fStreamData.Get()))
        observable->AddObserver(GetMessageHandle());
}

// control side
void TBassStreamAudioSource::BeforeDestroy()
{
    if (const TRef<IObservable> observable = Query<IObservable>(fStreamData.Get()))
        observable->RemoveObserver(GetMessageHandle());
    // control side
    RunInUpdate([&] {
        // Deactivating here takes an active source out of its sink's count before the base is torn
        // down.
        if (fIsActive)
            Deactivate();
    });
    TBaseBassAudioSource::BeforeDestroy();
}

// control side
TAudioSourceCapabilities TBassStreamAudioSource::GetCapabilities() const
{
    TAudioSourceCapabilities capabilities;
    if (fStreamData->HasDynamicTitle())
        capabilities.Include(ascDynamicTitle);
    return capabilities;
}

// control side
bool TBassStreamAudioSource::IsSilence() const
{
    return LockedRead(fIsSilence);
}

// control side
QString TBassStreamAudioSource::DoGetDynamicTitle() const
{
    return fStreamData->GetDynamicTitle();
}

// control side
void TBassStreamAudioSource::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseBassAudioSource::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_STREAMDATA_CONNECTIONLOST:
        // fTimeoutSent lets one start report the lost connection only once, however many messages
        // follow. DoStart clears it.
        if (fTimeoutSent || fTimeout == 0)
            break;
        // The message carries the time without a connection in milliseconds, while fTimeout is in
        // seconds: a timeout of 5 ends playback at 5000 or more. A negative timeout ends it at the
        // first message.
        if (fTimeout < 0 || iMessage.Data.value(0).toULongLong() >= quint64(fTimeout) * 1000u) {
            fTimeoutSent = true;
            EndOfFile();
        }
        break;
    case MSG_SILENCE_ALARM:
        // Alarms of an earlier start carry an older number.
        if (iMessage.Data.value(0).toUInt() != fSilenceSeq)
            break;
        fIsSilence = true;
        // The silence state is kept even when the source is not playing; only the end of playback
        // depends on Playing().
        if (Playing())
            EndOfFile();
        break;
    case MSG_SILENCE_OK:
        fIsSilence = false;
        break;
    case MSG_STREAMDATA_SONGTITLE:
        if (ILoggingTicket* ticket = LoggingTicket(); ticket && Playing())
            ticket->SetCurrentTitle(iMessage.Data.value(0).toString());
        break;
    default:
        break;
    }
}

// control side
void TBassStreamAudioSource::JoinMixer(IAudioSink* iSink)
{
    quint32 flags = 0;
    // BuildSinkMatrix also fills flags; they decide whether the channel needs a matrix of its own.
    const TFloatArray matrix = BuildSinkMatrix(*iSink, fChannel, 0, flags);
    if ((flags & kAlMixerChanMatrix) != 0) {
        // No sample plays before the matrix is in place.
        AlMixerAddChannel(iSink->GetHandle(), fChannel, flags | kAlMixerChanPause);
        AlMixerSetMatrix(fChannel, matrix.data());
        // New flags 0 under the pause mask clear the pause and leave the other flags alone.
        AlMixerChannelFlags(fChannel, 0, kAlMixerChanPause);
    } else {
        AlMixerAddChannel(iSink->GetHandle(), fChannel, flags);
    }
}

// control side
void TBassStreamAudioSource::DoAttach(IAudioSink* iSink)
{
    // The channel leaves the no-audio mixer before it joins the sink's.
    AlMixerRemoveChannel(fChannel);
    JoinMixer(iSink);
    if (fIsActive)
        iSink->IncActiveSourceCount(1);
}

// control side
void TBassStreamAudioSource::DoDetach(IAudioSink* iSink)
{
    if (fIsActive)
        iSink->DecActiveSourceCount(1);
    AlMixerRemoveChannel(fChannel);
    // Keeps flowing while no sink takes it.
    if (fNoAudioSink)
        AlMixerAddChannel(fNoAudioSink->GetHandle(), fChannel, 0);
}

// control side
void TBassStreamAudioSource::DoStart()
{
    // A second start must not count the source twice in the sink.
    if (fIsActive)
        return;
    fTimeoutSent = false;
    if (fSilenceDetection > 0) {
        // The new number is handed to the detector and comes back in its alarms, so one still
        // queued from before a restart is told apart in DoProcessMessage.
        ++fSilenceSeq;
        TBassSilenceDetectorSettings settings;
        settings.ThresholdLevel = float(Module()->GetSilenceDetectionThreshold());
        settings.AlarmDuration = fSilenceDetection;
        settings.AlarmMessageHandle = GetMessageHandle();
        settings.AlarmParameter = fSilenceSeq;
        fSilenceDetector = std::make_unique<TBassSilenceDetector>(Instance(), fChannel, settings);
    }
    // The slide time is in milliseconds: a fade-in of 1.5 becomes 1500, and a negative one becomes
    // 0.
    AlChannelSlideAttribute(fChannel, alaVolume, 1.0f, uint32_t(qMax(0.0, fFadeIn) * 1000.0));
    if (IAudioSink* sink = AttachedSink())
        sink->IncActiveSourceCount(1);
    fIsActive = true;
}

// control side
void TBassStreamAudioSource::DoPause()
{
    if (fIsActive)
        Deactivate();
}

// control side
void TBassStreamAudioSource::DoStop()
{
    if (fIsActive)
        Deactivate();
}

// control side
void TBassStreamAudioSource::Deactivate()
{
    // The detector goes before the mute, so it does not take the muted stream for silence in the
    // signal.
    fSilenceDetector.reset();
    // A set cuts a running slide short.
    AlChannelSetAttribute(fChannel, alaVolume, 0.0f);
    if (IAudioSink* sink = AttachedSink())
        sink->DecActiveSourceCount(1);
    fIsActive = false;
}
