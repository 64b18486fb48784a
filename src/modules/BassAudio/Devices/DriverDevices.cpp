/*
 * Runs physical outputs and inputs on exchangeable drivers and keeps their audio flowing when a
 * driver fails or its device vanishes. The first acquire opens the channels, starts the driver and
 * makes the watchdog if there is none yet; the release that brings the use count to zero closes
 * them. An output's mixer is pulled by its driver endpoint or, while that is down, by the no-audio
 * mixer; an input's driver writes into a capture buffer whose channel stays open across driver
 * restarts. Device notifications and the watchdog's Watch both stop and restart the driver, so
 * each does its work inside RunInUpdate and first checks what is open.
 */
#include "DriverDevices.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TickCount.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Gives null instead of passing on a module exception, because MoveToNoAudio runs inside catch
// blocks and in the middle of a failover. Callers test the result.
TRef<IAudioSink> NoAudioMixerOf(IInstanceData* iInstance)
{
    try {
        return GetBassAudioModule(iInstance)->GetNoAudioMixer();
    } catch (const Exception&) {
        return {};
    }
}

void Log(IInstanceData* iInstance, TLogCategory iCategory, const QString& iText)
{
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(iCategory, iText);
}

} // namespace

// ---- TBaseBassWASAPIPhysicalDevice ----

KV_DEFINE_CLASS(TBaseBassWASAPIPhysicalDevice, [](TClassInfoBuilder<TBaseBassWASAPIPhysicalDevice>&) {})

TBaseBassWASAPIPhysicalDevice::TBaseBassWASAPIPhysicalDevice(IInstanceData* iInstance, const QString& iName,
                                                             int iSampleRate, int iChannels, TDriverDeviceNames iNames)
    : TUpdateObject(iInstance), fName(iName), fSampleRate(iSampleRate), fChannels(iChannels), fNames(std::move(iNames))
{
}

int TBaseBassWASAPIPhysicalDevice::GetUseCount() const
{
    return LockedRead(fUseCount);
}

void TBaseBassWASAPIPhysicalDevice::LogDisappeared() const
{
    Log(Instance(), lcError, Tr("%1 disappeared, audio is disabled").arg(LogName()));
}

void TBaseBassWASAPIPhysicalDevice::LogReappeared() const
{
    Log(Instance(), lcInfo, Tr("%1 reappeared").arg(LogName()));
}

void TBaseBassWASAPIPhysicalDevice::LogRestartFailed(const QString& iReason) const
{
    Log(Instance(), lcError, Tr("%1 reappeared, but restart failed: %2").arg(LogName(), iReason));
}

void TBaseBassWASAPIPhysicalDevice::LogReopenFailed(const QString& iReason, int iPauseMs) const
{
    Log(Instance(), lcWarning,
        Tr("%1 could not be reopened (%2), trying again in %3 ms").arg(LogName(), iReason).arg(iPauseMs));
}

// ---- TDriverPlaybackDevice ----

KV_DEFINE_CLASS(TDriverPlaybackDevice, [](TClassInfoBuilder<TDriverPlaybackDevice>&) {})

TDriverPlaybackDevice::TDriverPlaybackDevice(IInstanceData* iInstance, const QString& iName, int iSampleRate,
                                             int iChannels, TMakeOutputDriver iMakeDriver, TDriverDeviceNames iNames,
                                             TOutputWatchdogTiming iWatchdogTiming)
    : TBaseBassWASAPIPhysicalDevice(iInstance, iName, iSampleRate, iChannels, std::move(iNames))
    , fMakeDriver(std::move(iMakeDriver))
    , fWatched(iWatchdogTiming)
{
}

TDriverPlaybackDevice::~TDriverPlaybackDevice()
{
    // The watchdog goes first: its callback holds a bare this pointer and uses the mixer and
    // driver that CloseMixer takes down.
    fWatchdog.reset();
    CloseMixer();
}

void TDriverPlaybackDevice::BeforeDestroy()
{
    // Ended here already, before the base class begins its own teardown; the reset in the
    // destructor then finds nothing left.
    fWatchdog.reset();
    TBaseBassWASAPIPhysicalDevice::BeforeDestroy();
}

int TDriverPlaybackDevice::GetFailoverCount() const
{
    return LockedRead(fWatched.Failovers);
}

int TDriverPlaybackDevice::GetReopenCount() const
{
    return LockedRead(fWatched.Reopens);
}

// Tells whether the driver runs, not whether the device is in use: false while an open mixer plays
// into the no-audio mixer.
bool TDriverPlaybackDevice::IsStarted() const
{
    return RunInRead([&] { return fEndpoint != 0; });
}

// The endpoint owns the driver, so the pointer is good only until StopDevice frees that endpoint.
TAlOutputDriver* TDriverPlaybackDevice::CurrentDriver() const
{
    return RunInRead([&] { return fDriver; });
}

// Each successful call needs one ReleasePlaybackDevice. The count rises only after the opening
// succeeded, so a call that raises must not be released.
TBassHandle TDriverPlaybackDevice::AcquirePlaybackDevice()
{
    TBassHandle mixer = 0;
    RunInUpdate([&] {
        if (fMixerChannel == 0) {
            // A decode mixer makes no sound by itself; something has to pull it, which is what
            // allows moving it between the endpoint and the no-audio mixer. A rate or channel
            // count below 1 is raised to 1.
            fMixerChannel = AlMixerCreate(uint32_t(qMax(1, fSampleRate)), uint32_t(qMax(1, fChannels)),
                                          kAlSampleFloat | kAlStreamDecode | kAlMixerNonStop);
            BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fMixerChannel != 0);
            try {
                fAudioSink = MakeInstanceObject<TBassMixer>(Instance(), fMixerChannel, 1);
                StartDevice();
                // Made once and kept when the mixer closes, so a later opening finds it in place.
                // Watch does nothing while no mixer is open.
                if (!fWatchdog)
                    fWatchdog = std::make_unique<TOutputWatchdog>(fName, fWatched.Timing.PollMs, [this] { Watch(); });
            } catch (...) {
                // fMixerChannel is already set here. Left so, the next call would take the device
                // for open and hand out a mixer without a driver.
                CloseMixer();
                throw;
            }
        }
        ++fUseCount;
        mixer = fMixerChannel;
    });
    return mixer;
}

void TDriverPlaybackDevice::ReleasePlaybackDevice()
{
    RunInUpdate([&] {
        if (fUseCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        // With two users the first release leaves 1 and changes nothing; the second reaches 0 and
        // closes the mixer.
        if (--fUseCount == 0)
            CloseMixer();
    });
}

TRef<IAudioSink> TDriverPlaybackDevice::Open()
{
    TRef<IAudioSink> sink;
    RunInUpdate([&] { sink = OpenMixerSink(Instance(), this, fAudioSink); });
    return sink;
}

TRef<ILevelInfo> TDriverPlaybackDevice::GetLevelInfo()
{
    TRef<ILevelInfo> info;
    RunInUpdate([&] { info = ChannelLevelInfo(fLevelInfo, fMixerChannel); });
    return info;
}

// Needs an open mixer that nothing else pulls, so callers take it off the no-audio mixer first.
// The fields are set only after the endpoint exists; a failed start leaves the device marked as
// stopped.
void TDriverPlaybackDevice::StartDevice()
{
    std::unique_ptr<TAlOutputDriver> driver = fMakeDriver();
    if (!driver)
        RaiseBassError(fNames.StartCall, aleDriver);
    // Taken before the move, which leaves the unique_ptr empty.
    TAlOutputDriver* raw = driver.get();
    const TBassHandle endpoint = AlEndpointCreate(fMixerChannel, std::move(driver));
    BassCheck(fNames.StartCall, endpoint != 0);
    fEndpoint = endpoint;
    fDriver = raw;
    fProgress = AlEndpointGetProgress(endpoint);
    // Hands over the present time and frame count, so the watch on progress begins at this start
    // and not at an earlier one.
    fWatched.Started(TickCount64(), fProgress ? fProgress->Frames.load(std::memory_order_acquire) : 0,
                     quint32(qMax(1, fSampleRate)));
}

// May be called when already stopped, which CloseMixer needs for a mixer that is half open or on
// the no-audio mixer.
void TDriverPlaybackDevice::StopDevice()
{
    if (fEndpoint == 0)
        return;
    // The mixer leaves the driver at once; the driver stops without the
    // layer lock.
    AlEndpointFree(fEndpoint);
    fEndpoint = 0;
    // The driver belonged to the endpoint just freed, so the pointer must not outlive it.
    fDriver = nullptr;
    fProgress.reset();
}

// Also cleans up after a failed opening, so each step copes with parts never made. The endpoint
// goes before the mixer it pulls, and the level info and sink are let go before the channel they
// were made for.
void TDriverPlaybackDevice::CloseMixer()
{
    StopDevice();
    fLevelInfo = nullptr;
    fAudioSink = nullptr;
    if (fMixerChannel != 0)
        AlStreamFree(fMixerChannel);
    fMixerChannel = 0;
    fNoAudioMixer = nullptr;
    fWatched.Forget();
}

// Keeps the mixer pulled while there is no endpoint, otherwise the sources playing into it would
// stand still. Call it only with the endpoint stopped. The reference in fNoAudioMixer is held for
// as long as the mixer hangs there.
void TDriverPlaybackDevice::MoveToNoAudio()
{
    fNoAudioMixer = NoAudioMixerOf(Instance());
    if (fNoAudioMixer)
        AlMixerAddChannel(fNoAudioMixer->GetHandle(), fMixerChannel, 0);
}

void TDriverPlaybackDevice::DeviceDisabled()
{
    RunInUpdate([&] {
        if (fMixerChannel == 0)
            return;
        if (fEndpoint == 0) {
            // Taken off by the watchdog already: no reopen until it is back.
            if (fWatched.Stopped)
                LogDisappeared();
            fWatched.Stopped = false;
            return;
        }
        // Unlike OutputFailed, this path does not call TakenOff: the device is gone, so the way
        // back is DeviceEnabled and not the watchdog's timer.
        StopDevice();
        MoveToNoAudio();
        LogDisappeared();
    });
}

void TDriverPlaybackDevice::DeviceEnabled()
{
    RunInUpdate([&] {
        // With an endpoint already running there is nothing to bring back, and a second one would
        // pull the same mixer.
        if (fMixerChannel == 0 || fEndpoint != 0)
            return;
        // Off the no-audio mixer before the endpoint starts, as two pullers would each take a part
        // of the audio.
        AlMixerRemoveChannel(fMixerChannel);
        try {
            StartDevice();
            fNoAudioMixer = nullptr;
            fWatched.RetryMs = 0;
            LogReappeared();
        } catch (const Exception& e) {
            // The start failed after the mixer had left the no-audio mixer, so it goes back there
            // to keep running.
            MoveToNoAudio();
            LogRestartFailed(e.Message());
        }
    });
}

// A running driver is left alone. One that has failed is first taken off through OutputFailed, and
// an output the watchdog had stopped is used as it is; both are then reopened at once without
// waiting for the pause.
void TDriverPlaybackDevice::ServerReturned()
{
    RunInUpdate([&] {
        if (fMixerChannel == 0)
            return;
        const qint64 now = qint64(TickCount64());
        if (fEndpoint != 0) {
            // Still playing on the old server's connection, unless its driver died with it.
            if (!fDriver || !fDriver->Failed())
                return;
            // The reason is copied into a string before the call, because OutputFailed drops the
            // driver it comes from.
            OutputFailed(QString::fromStdString(fDriver->FailureReason()), now);
        } else if (!fWatched.Stopped) {
            // Closed, or its endpoint is gone from the server: DeviceEnabled brings it back.
            return;
        }
        fWatched.RetryMs = 0;
        TryReopen(now);
    });
}

// The watchdog's callback, made to run every PollMs. Exceptions end here in the log, so that one
// bad round does not leave the callback.
void TDriverPlaybackDevice::Watch()
{
    try {
        RunInUpdate([&] {
            if (fMixerChannel == 0)
                return;
            const qint64 now = qint64(TickCount64());
            if (fEndpoint != 0 && fDriver && fProgress) {
                const bool failed = fDriver->Failed();
                // The check weighs the driver's own failure flag and the frames played so far; an
                // empty reason means the output is healthy.
                const QString reason =
                    fWatched.Health.Check(now, fProgress->Frames.load(std::memory_order_acquire), failed,
                                          failed ? QString::fromStdString(fDriver->FailureReason()) : QString());
                if (!reason.isEmpty())
                    OutputFailed(reason, now);
                else
                    fWatched.Running(now);
            } else if (fWatched.ReopenDue(now)) {
                // No endpoint on an open mixer, and the pause set by TakenOff or ReopenFailed is
                // over.
                TryReopen(now);
            }
        });
    } catch (const Exception& e) {
        Log(Instance(), lcError, Tr("%1: %2").arg(fNames.LogPrefix.arg(fName), e.Message()));
    }
}

// The order matters: the endpoint must let go of the mixer before the no-audio mixer pulls it.
// TakenOff then notes the time for ReopenDue and returns the pause that the log line names.
void TDriverPlaybackDevice::OutputFailed(const QString& iReason, qint64 iNowMs)
{
    StopDevice();
    MoveToNoAudio();
    const int pause = fWatched.TakenOff(iNowMs);
    Log(Instance(), lcError,
        Tr("%1 failed (%2): its audio goes on without the device, reopening in %3 ms")
            .arg(fNames.LogPrefix.arg(fName), iReason)
            .arg(pause));
}

// Takes the same steps as DeviceEnabled, but keeps the watchdog's books: success is noted with
// Reopened, and failure sets the next pause through ReopenFailed.
void TDriverPlaybackDevice::TryReopen(qint64 iNowMs)
{
    if (fMixerChannel == 0)
        return;
    AlMixerRemoveChannel(fMixerChannel);
    try {
        StartDevice();
        fNoAudioMixer = nullptr;
        fWatched.Reopened();
        Log(Instance(), lcInfo, Tr("%1 reopened").arg(fNames.LogPrefix.arg(fName)));
    } catch (const Exception& e) {
        MoveToNoAudio();
        LogReopenFailed(e.Message(), fWatched.ReopenFailed(iNowMs));
    }
}

// ---- TDriverRecordDevice ----

KV_DEFINE_CLASS(TDriverRecordDevice, [](TClassInfoBuilder<TDriverRecordDevice>&) {})

TDriverRecordDevice::TDriverRecordDevice(IInstanceData* iInstance, const QString& iName, int iSampleRate,
                                         int iChannels, TMakeInputDriver iMakeDriver, TDriverDeviceNames iNames,
                                         TOutputWatchdogTiming iWatchdogTiming)
    : TBaseBassWASAPIPhysicalDevice(iInstance, iName, iSampleRate, iChannels, std::move(iNames))
    , fMakeDriver(std::move(iMakeDriver))
    , fWatched(iWatchdogTiming, true)
{
}

TDriverRecordDevice::~TDriverRecordDevice()
{
    // As with the output, the watchdog ends before the buffer and driver its callback uses.
    fWatchdog.reset();
    CloseDevice();
}

void TDriverRecordDevice::BeforeDestroy()
{
    fWatchdog.reset();
    TBaseBassWASAPIPhysicalDevice::BeforeDestroy();
}

int TDriverRecordDevice::GetFailoverCount() const
{
    return LockedRead(fWatched.Failovers);
}

int TDriverRecordDevice::GetReopenCount() const
{
    return LockedRead(fWatched.Reopens);
}

// The driver is held directly here, without an endpoint; false while an open channel delivers
// silence.
bool TDriverRecordDevice::IsStarted() const
{
    return RunInRead([&] { return fDriver != nullptr; });
}

// The count lives in the buffer, so it carries on across a driver restart and falls back to 0 when
// the device closes.
quint64 TDriverRecordDevice::FramesCaptured() const
{
    return RunInRead([&] { return fBuffer ? quint64(fBuffer->Written()) : quint64(0); });
}

// Builds a chain: the driver fills the buffer, the record channel reads the buffer, and a split of
// that channel runs into the no-audio mixer. Each successful call needs one ReleaseRecordDevice.
TBassHandle TDriverRecordDevice::AcquireRecordDevice()
{
    TBassHandle channel = 0;
    RunInUpdate([&] {
        if (fRecordChannel == 0) {
            try {
                // Has to exist before StartDevice, which hands it to the driver to write into.
                fBuffer = std::make_unique<TAlCaptureBuffer>(uint32_t(qMax(1, fSampleRate)),
                                                             uint32_t(qMax(1, fChannels)));
                fRecordChannel = fBuffer->CreateStream();
                BassCheck(QStringLiteral("BASS_StreamCreate"), fRecordChannel != 0);
                // The split has a read position of its own, so the no-audio mixer's pulling takes
                // nothing away from other splits of the record channel.
                fSplitChannel = AlSplitCreate(fRecordChannel, kAlStreamDecode, nullptr);
                BassCheck(QStringLiteral("BASS_Split_StreamCreate"), fSplitChannel != 0);
                // Keeps the record channel flowing in real time, with or without users.
                fNoAudioMixer = NoAudioMixerOf(Instance());
                // Without a no-audio mixer the device still opens; the channel then moves only
                // when its users read it.
                if (fNoAudioMixer)
                    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                              AlMixerAddChannel(fNoAudioMixer->GetHandle(), fSplitChannel, 0));
                StartDevice();
                if (!fWatchdog)
                    fWatchdog = std::make_unique<TOutputWatchdog>(fName, fWatched.Timing.PollMs, [this] { Watch(); },
                                                                  QStringLiteral("InputWatchdog"));
            } catch (...) {
                // Frees whatever part was made, so that fRecordChannel is 0 again and the next
                // call starts afresh.
                CloseDevice();
                throw;
            }
        }
        ++fUseCount;
        channel = fRecordChannel;
    });
    return channel;
}

void TDriverRecordDevice::ReleaseRecordDevice()
{
    RunInUpdate([&] {
        if (fUseCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        if (--fUseCount == 0)
            CloseDevice();
    });
}

void TDriverRecordDevice::StartDevice()
{
    std::unique_ptr<TAlInputDriver> driver = fMakeDriver();
    // When the start fails, the local driver is destroyed and fDriver stays null, so the device
    // still counts as stopped.
    if (!driver || !driver->Start(*fBuffer))
        RaiseBassError(fNames.StartCall, aleDriver);
    fDriver = std::move(driver);
    // The buffer outlives its drivers, so the count seldom begins at 0 after a restart: with 96000
    // frames written before a failure, progress is measured from 96000.
    fWatched.Started(TickCount64(), fBuffer->Written(), quint32(qMax(1, fSampleRate)));
}

// Ends only the driver. Buffer, channel and split stay, so handles that users hold remain valid
// during an outage.
void TDriverRecordDevice::StopDevice()
{
    if (fDriver)
        fDriver->Stop();
    fDriver.reset();
}

void TDriverRecordDevice::CloseDevice()
{
    // The driver stops first because it writes into the buffer. The split is freed before the
    // channel it reads, and the buffer only after the stream created from it.
    StopDevice();
    if (fSplitChannel != 0)
        AlStreamFree(fSplitChannel);
    if (fRecordChannel != 0)
        AlStreamFree(fRecordChannel);
    fSplitChannel = 0;
    fRecordChannel = 0;
    fNoAudioMixer = nullptr;
    fBuffer.reset();
    fWatched.Forget();
}

void TDriverRecordDevice::DeviceDisabled()
{
    RunInUpdate([&] {
        // Gone from the system: the watchdog waits for it to come back.
        fWatched.Forget();
        if (fRecordChannel == 0 || !fDriver)
            return;
        // The record channel goes on with silence through its internal split.
        StopDevice();
        LogDisappeared();
    });
}

void TDriverRecordDevice::DeviceEnabled()
{
    RunInUpdate([&] {
        // Nothing to do when closed, or when a driver is already running.
        if (fRecordChannel == 0 || fDriver)
            return;
        try {
            StartDevice();
            LogReappeared();
        } catch (const Exception& e) {
            // No move is needed as on the output side: the split never left the no-audio mixer, so
            // the channel goes on with silence.
            LogRestartFailed(e.Message());
        }
    });
}

void TDriverRecordDevice::Watch()
{
    try {
        RunInUpdate([&] {
            if (fRecordChannel == 0)
                return;
            const qint64 now = qint64(TickCount64());
            if (fDriver) {
                const bool failed = fDriver->Failed();
                // The driver's reason is copied now, since StopDevice below destroys the driver
                // before the log line is written.
                const QString reason =
                    fWatched.Health.Check(now, fBuffer->Written(), failed,
                                          failed ? QString::fromStdString(fDriver->FailureReason()) : QString());
                if (reason.isEmpty()) {
                    fWatched.Running(now);
                    return;
                }
                // The channel goes on with silence meanwhile.
                StopDevice();
                // Notes the time of the failure, from which ReopenDue judges in later rounds
                // whether to try again.
                const int pause = fWatched.TakenOff(now);
                Log(Instance(), lcError,
                    Tr("%1 failed (%2): it records silence, reopening in %3 ms")
                        .arg(fNames.LogPrefix.arg(fName), reason)
                        .arg(pause));
            } else if (fWatched.ReopenDue(now)) {
                // Has its own catch so that a failed start sets the next pause; the outer one only
                // logs.
                try {
                    StartDevice();
                    fWatched.Reopened();
                    Log(Instance(), lcInfo, Tr("%1 reopened").arg(fNames.LogPrefix.arg(fName)));
                } catch (const Exception& e) {
                    LogReopenFailed(e.Message(), fWatched.ReopenFailed(now));
                }
            }
        });
    } catch (const Exception& e) {
        Log(Instance(), lcError, Tr("%1: %2").arg(fNames.LogPrefix.arg(fName), e.Message()));
    }
}
