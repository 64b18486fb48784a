#include "NoAudioDevice.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/TickCount.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Mixers/BassMixer.h"

#include "AudioLayer/AlCapture.h"
#include "AudioLayer/AlSync.h"
#include "AudioLayer/AudioEndpoint.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString cCategory = QStringLiteral("bass");
const QString cSection = QStringLiteral("NoAudio");

// Two channels, like the mixer of a stereo device.
constexpr uint32_t cNoAudioChannels = 2;

// The system rate, or the layer's where the instance has none.
// control side
uint32_t NoAudioRate(int iSystemRate)
{
    return iSystemRate > 0 ? static_cast<uint32_t>(iSystemRate) : AlGetSampleRate();
}

// What the silent input keeps for a reader that lags: a second, as a card's
// capture buffer holds.
constexpr qint64 cSilentInputBacklogMs = 1000;

} // namespace

// ---- TSilentInputClock ----

// The pace of the silent input: the frames due are counted from the first
// read by the clock, not by the reads, so late reads catch up and the input
// never drifts from real time. Called from the stream's procedure, which the
// layer runs for one reader at a time, possibly on a render thread: no lock,
// no allocation.
class TSilentInputClock
{
public:
    // control side
    TSilentInputClock(TNoAudioClock iClock, uint32_t iRate) : fClock(std::move(iClock)), fRate(iRate) {}

    // Fills what is due of iFrames stereo frames with zeros; the frames given.
    // render path
    uint32_t Produce(float* oBuffer, uint32_t iFrames) noexcept
    {
        const quint64 now = fClock();
        if (!fStarted) {
            fStarted = true;
            fStartMs = now;
        }
        const qint64 due = static_cast<qint64>((now - fStartMs) * fRate / 1000);
        const qint64 backlog = cSilentInputBacklogMs * fRate / 1000;
        fDelivered = qMax(fDelivered, due - backlog);
        const uint32_t frames = static_cast<uint32_t>(qBound<qint64>(0, due - fDelivered, iFrames));
        std::memset(oBuffer, 0, size_t(frames) * cNoAudioChannels * sizeof(float));
        fDelivered += frames;
        return frames;
    }

    // render path
    static uint32_t StreamProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        return static_cast<TSilentInputClock*>(iUser)->Produce(oBuffer, iFrames);
    }

private:
    const TNoAudioClock fClock;
    const uint32_t fRate;
    bool fStarted = false;
    quint64 fStartMs = 0;
    qint64 fDelivered = 0;
};

// ---- TBassNoAudioSettings ----

// control side
TBassNoAudioSettings TBassNoAudioSettings::Read(IConfiguration* iConfig)
{
    TBassNoAudioSettings settings;
    if (!iConfig)
        return settings;
    const QString clock = iConfig->ReadString(cCategory, cSection, QStringLiteral("ClockSource"),
                                              QStringLiteral("GetTickCount64"));
    if (clock.compare(QLatin1String("BassDevice0"), Qt::CaseInsensitive) == 0)
        settings.ClockSource = bnacsBassDevice0;
    settings.BufferSize = iConfig->ReadInteger(cCategory, cSection, QStringLiteral("BufferSize"), settings.BufferSize);
    settings.UpdateInterval =
        iConfig->ReadInteger(cCategory, cSection, QStringLiteral("UpdateInterval"), settings.UpdateInterval);
    settings.BassDevice = iConfig->ReadInteger(cCategory, cSection, QStringLiteral("BassDevice"), settings.BassDevice);
    return settings;
}

// ---- TBassNoAudioDriver ----

// The output driver of the no-audio mixer: renders as much as the clock
// has advanced, at most one buffer a time, on the thread "NoAudioPullThread"
// (or on the caller's thread when it has none).
class TBassNoAudioDriver final : public TAlOutputDriver
{
public:
    // control side
    TBassNoAudioDriver(const TBassNoAudioSettings& iSettings, TNoAudioClock iClock, bool iPullThread)
        : fClock(std::move(iClock))
        , fBufferMs(static_cast<quint32>(qMax(1, iSettings.BufferSize)))
        , fIntervalMs(static_cast<quint32>(qMax(1, iSettings.UpdateInterval)))
        , fPullThread(iPullThread)
    {
    }

    // control side
    bool Start(TAlRenderer& iRenderer) override
    {
        fRenderer = &iRenderer;
        const size_t bufferFrames = qMax<size_t>(1, size_t(fBufferMs) * iRenderer.Rate() / 1000);
        fBuffer.assign(bufferFrames * iRenderer.Channels(), 0.0f);
        fStartMs = fClock();
        fPulled = 0;
        if (fPullThread) {
            // control side
            fThread = std::make_unique<TSimpleThread>(true, [this] { Run(); }, QStringLiteral("NoAudioPullThread"));
            fRunningThread = fThread.get();
            fThread->Start();
        }
        return true;
    }

    // The thread object goes while its body still tests it: the body uses
    // fRunningThread, valid until the destructor has joined it.
    // control side
    void Stop() override { fThread.reset(); }

    // control side
    bool HasPullThread() const { return fPullThread; }

    // One step; the frames rendered.
    // control side
    qint64 PullOnce() noexcept
    {
        const qint64 target = static_cast<qint64>((fClock() - fStartMs) * fRenderer->Rate() / 1000);
        const qint64 bufferFrames = static_cast<qint64>(fBuffer.size() / fRenderer->Channels());
        const qint64 wanted = qMin(target - fPulled, bufferFrames);
        if (wanted <= 0)
            return 0;
        fRenderer->Render(fBuffer.data(), static_cast<uint32_t>(wanted));
        fPulled += wanted;
        return wanted;
    }

private:
    // control side
    void Run()
    {
        // Best effort: without the right to real-time scheduling the thread
        // keeps its normal priority.
        AlRequestRealtimePriority(kAlPacerPriority);
        while (!fRunningThread->IsTerminated()) {
            PullOnce();
            fRunningThread->WaitForEvent(fIntervalMs);
        }
    }

    const TNoAudioClock fClock;
    const quint32 fBufferMs;
    const quint32 fIntervalMs;
    const bool fPullThread;
    TAlRenderer* fRenderer = nullptr;
    std::vector<float> fBuffer;
    quint64 fStartMs = 0;
    qint64 fPulled = 0;
    std::unique_ptr<TSimpleThread> fThread;
    TSimpleThread* fRunningThread = nullptr;
};

// ---- TBassNoAudioSinkProvider ----

// control side
KV_DEFINE_CLASS(TBassNoAudioSinkProvider, [](TClassInfoBuilder<TBassNoAudioSinkProvider>&) {})

// control side
TBassNoAudioSinkProvider::TBassNoAudioSinkProvider(IInstanceData* iInstance, TNoAudioPacing iPacing)
    : TInstanceObject(iInstance), fSettings(TBassNoAudioSettings::Read(iInstance->GetConfig()))
    , fMixerChannel(AlMixerCreate(NoAudioRate(iInstance->GetSystemSampleRate()), cNoAudioChannels, kAlMixerNonStop))
{
    BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fMixerChannel.Get() != 0);
    auto driver = std::make_unique<TBassNoAudioDriver>(
        // control side
        fSettings, iPacing.Clock ? std::move(iPacing.Clock) : [] { return TickCount64(); }, iPacing.PullThread);
    fDriver = driver.get();
    BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), AlEndpointCreate(fMixerChannel.Get(), std::move(driver)) != 0);
    fAudioSink = MakeInstanceObject<TBassMixer>(iInstance, fMixerChannel.Get(), 1);
}

TBassNoAudioSinkProvider::~TBassNoAudioSinkProvider() = default;

// control side
TRef<IAudioSink> TBassNoAudioSinkProvider::Open()
{
    return fAudioSink;
}

// control side
qint64 TBassNoAudioSinkProvider::Pull()
{
    if (fDriver->HasPullThread())
        return -1;
    // Pulled by its caller, not by a clock's thread: nothing plays in real
    // time, so sources wait for their decoders rather than play silence
    // (as the layer's own no-sound endpoint does when pulled).
    TAlOfflineRenderScope offline;
    return fDriver->PullOnce() * qint64(cNoAudioChannels * sizeof(float));
}

// ---- TBassNoRecordDeviceAccess ----

// control side
KV_DEFINE_CLASS(TBassNoRecordDeviceAccess, [](TClassInfoBuilder<TBassNoRecordDeviceAccess>&) {})

// control side
TBassNoRecordDeviceAccess::TBassNoRecordDeviceAccess(IInstanceData* iInstance, int iSampleRate, TNoAudioClock iClock)
    : TUpdateObject(iInstance)
    // control side
    , fClock(std::make_unique<TSilentInputClock>(iClock ? std::move(iClock) : [] { return TickCount64(); },
                                                 static_cast<uint32_t>(qMax(1, iSampleRate))))
    , fChannel(AlStreamCreate(static_cast<uint32_t>(qMax(1, iSampleRate)), cNoAudioChannels,
                              kAlStreamDecode | kAlSampleFloat, &TSilentInputClock::StreamProc, fClock.get()))
{
    BassCheck(QStringLiteral("BASS_StreamCreate"), fChannel.Get() != 0);
}

TBassNoRecordDeviceAccess::~TBassNoRecordDeviceAccess() = default;
