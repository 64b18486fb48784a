/*
 * Provides playback and recording endpoints that work without sound hardware. The sink provider
 * reads its settings, creates a channel that has no device behind it and wraps it in one mixer,
 * which Open hands out on each call. The channel gets no thread of its own: it is pulled by the
 * provider's thread or, when the pacing asks for none, by whoever calls Pull. It reads the time
 * through a static callback that leads back to the provider, so a caller can supply its own clock.
 * The recording side is a decode stream that delivers silence.
 */
#include "NoAudioDevice.h"

#include "Classes/ConfigurationIntf.h"
#include "Classes/InstanceDataIntf.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/TickCount.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassMixer.h"

#include <pthread.h>
#include <sched.h>

#include <cstring>
#include <utility>

namespace {

const QString cCategory = QStringLiteral("bass");
const QString cSection = QStringLiteral("NoAudio");

// Best effort: without the right to real-time scheduling the thread keeps
// its normal priority.
void RaiseToTimeCriticalPriority()
{
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

uint32_t SilenceProc(TAlHandle, float* oBuffer, uint32_t iFrames, void*)
{
    // A frame holds two float samples, matching the two channels the stream is created with: 480
    // frames clear 480 * 2 * 4 = 3840 bytes.
    std::memset(oBuffer, 0, size_t(iFrames) * 2 * sizeof(float));
    return iFrames;
}

} // namespace

// ---- TBassNoAudioSettings ----

TBassNoAudioSettings TBassNoAudioSettings::Read(IConfiguration* iConfig)
{
    TBassNoAudioSettings settings;
    if (!iConfig)
        return settings;
    const QString clock = iConfig->ReadString(cCategory, cSection, QStringLiteral("ClockSource"),
                                              QStringLiteral("GetTickCount64"));
    // Only this name, in any letter case, switches the clock source; any other text leaves the
    // initial value of the settings in place.
    if (clock.compare(QLatin1String("BassDevice0"), Qt::CaseInsensitive) == 0)
        settings.ClockSource = bnacsBassDevice0;
    // The initial values of the settings double as the fallbacks for the integer keys.
    settings.BufferSize = iConfig->ReadInteger(cCategory, cSection, QStringLiteral("BufferSize"), settings.BufferSize);
    settings.UpdateInterval =
        iConfig->ReadInteger(cCategory, cSection, QStringLiteral("UpdateInterval"), settings.UpdateInterval);
    settings.BassDevice = iConfig->ReadInteger(cCategory, cSection, QStringLiteral("BassDevice"), settings.BassDevice);
    return settings;
}

// ---- TBassNoAudioSinkProvider ----

KV_DEFINE_CLASS(TBassNoAudioSinkProvider, [](TClassInfoBuilder<TBassNoAudioSinkProvider>&) {})

TBassNoAudioSinkProvider::TBassNoAudioSinkProvider(IInstanceData* iInstance, TNoAudioPacing iPacing)
    : TInstanceObject(iInstance), fSettings(TBassNoAudioSettings::Read(iInstance->GetConfig()))
    , fClock(iPacing.Clock ? std::move(iPacing.Clock) : [] { return TickCount64(); })
    , fMixerChannel(AlNoSoundCreate(NoSoundOptions(iInstance->GetSystemSampleRate(), fSettings, this)))
{
    BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fMixerChannel.Get() != 0);
    fAudioSink = MakeInstanceObject<TBassMixer>(iInstance, fMixerChannel.Get(), 1);
    if (!iPacing.PullThread)
        return;
    // The thread is started only after fPullThread is assigned, because PullLoop reads that
    // pointer in its loop condition.
    fPullThread = std::make_unique<TSimpleThread>(true, [this] { PullLoop(); }, QStringLiteral("NoAudioPullThread"));
    fPullThread->Start();
}

TAlNoSoundOptions TBassNoAudioSinkProvider::NoSoundOptions(int iSampleRate, const TBassNoAudioSettings& iSettings,
                                                           TBassNoAudioSinkProvider* iProvider)
{
    TAlNoSoundOptions options;
    // The clamps come before the casts: a negative number cast to uint32_t would turn into a huge
    // one. A buffer size or interval of 0 or -5 becomes 1 ms.
    options.Rate = static_cast<uint32_t>(qMax(0, iSampleRate));
    options.Channels = 2;
    options.BufferMs = static_cast<uint32_t>(qMax(1, iSettings.BufferSize));
    options.UpdateIntervalMs = static_cast<uint32_t>(qMax(1, iSettings.UpdateInterval));
    options.Clock = &TBassNoAudioSinkProvider::ReadClock;
    options.ClockUser = iProvider;
    // Our own thread pulls, so it carries the engine's name and priority.
    options.OwnThread = false;
    return options;
}

TBassNoAudioSinkProvider::~TBassNoAudioSinkProvider() = default;

TRef<IAudioSink> TBassNoAudioSinkProvider::Open()
{
    return fAudioSink;
}

qint64 TBassNoAudioSinkProvider::Pull()
{
    return AlNoSoundPull(fMixerChannel.Get());
}

// The callback is a plain function without an object, so the provider travels in ClockUser and is
// cast back here. The provider must therefore outlive the channel's use of the clock.
uint64_t TBassNoAudioSinkProvider::ReadClock(void* iUser)
{
    return static_cast<TBassNoAudioSinkProvider*>(iUser)->fClock();
}

void TBassNoAudioSinkProvider::PullLoop()
{
    RaiseToTimeCriticalPriority();
    // Clamped as in NoSoundOptions, so the thread waits as long as the interval the channel was
    // told, and a setting of 0 cannot make the loop spin without a pause.
    const quint32 interval = static_cast<quint32>(qMax(1, fSettings.UpdateInterval));
    while (!fPullThread->IsTerminated()) {
        // A failed pull is skipped; the next one catches up.
        Pull();
        fPullThread->WaitForEvent(interval);
    }
}

// ---- TBassNoRecordDeviceAccess ----

KV_DEFINE_CLASS(TBassNoRecordDeviceAccess, [](TClassInfoBuilder<TBassNoRecordDeviceAccess>&) {})

TBassNoRecordDeviceAccess::TBassNoRecordDeviceAccess(IInstanceData* iInstance, int iSampleRate)
    : TUpdateObject(iInstance)
    , fChannel(AlStreamCreate(static_cast<uint32_t>(qMax(1, iSampleRate)), 2, kAlStreamDecode | kAlSampleFloat,
                              &SilenceProc, nullptr))
{
    BassCheck(QStringLiteral("BASS_StreamCreate"), fChannel.Get() != 0);
}

TBassNoRecordDeviceAccess::~TBassNoRecordDeviceAccess() = default;
