#pragma once

// Physical devices over an audio-layer device driver (a PulseAudio sink or
// source, a JACK client, an ALSA PCM through PortAudio). The output's main
// mixer is pulled by the driver's real-time callback through the layer's
// endpoint; the input's record channel is a decoding stream over what the
// driver captures, kept flowing by an internal split in the no-audio mixer.
// An endpoint that disappears (DeviceDisabled) leaves the mixer running in
// real time through the no-audio mixer until it comes back (DeviceEnabled).
// While the mixer is open, a watchdog (OutputWatchdog.h) looks at the
// output: a driver that failed or that renders behind the wall clock is
// taken off, its mixer goes on in the no-audio mixer, the failure is
// logged, and the driver is made and started again with a growing pause.
// Inputs are watched the same way: one that stops recording is restarted.
//
// Lock order: the logical device, then this device.

#include "AudioLayer/AlCapture.h"
#include "AudioLayer/AudioEndpoint.h"
#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Devices/OutputWatchdog.h"
#include "modules/BassAudio/Devices/PhysicalDeviceIntf.h"

#include <functional>
#include <memory>

class IAudioSink;

using TMakeOutputDriver = std::function<std::unique_ptr<TAlOutputDriver>()>;
using TMakeInputDriver = std::function<std::unique_ptr<TAlInputDriver>()>;

// What a driver device is called in its log lines and errors.
struct TDriverDeviceNames
{
    // "WASAPI device %1", "ASIO device %1", ...: filled with the device name.
    QString LogPrefix = QStringLiteral("WASAPI device %1");
    // The context of a failed start ("%s: %s").
    QString StartCall = QStringLiteral("BASS_WASAPI_Start");
};

// What every physical device over a driver has: its endpoint's name and
// format, its users, and its answers to the endpoint going away and coming
// back. Named after the sound-server ("WASAPI") endpoints it was made for;
// the native inputs use its record device too.
class TBaseBassWASAPIPhysicalDevice : public TUpdateObject
{
    KV_CLASS(TBaseBassWASAPIPhysicalDevice, TUpdateObject)

public:
    TBaseBassWASAPIPhysicalDevice(IInstanceData* iInstance, const QString& iName, int iSampleRate, int iChannels,
                                  TDriverDeviceNames iNames);

    // The endpoint went away: the audio goes on through the no-audio mixer.
    virtual void DeviceDisabled() = 0;
    // It is back: the driver restarts; a failure is logged and the audio
    // stays with the no-audio mixer.
    virtual void DeviceEnabled() = 0;
    virtual bool IsStarted() const = 0;

    QString GetName() const { return fName; }
    int GetSampleRate() const { return fSampleRate; }
    int GetChannels() const { return fChannels; }
    int GetUseCount() const;

protected:
    ~TBaseBassWASAPIPhysicalDevice() override = default;

    void LogDisappeared() const;
    void LogReappeared() const;
    void LogRestartFailed(const QString& iReason) const;
    void LogReopenFailed(const QString& iReason, int iPauseMs) const;

    const QString fName;
    const int fSampleRate;
    const int fChannels;
    const TDriverDeviceNames fNames;
    int fUseCount = 0;

private:
    QString LogName() const { return fNames.LogPrefix.arg(fName); }
};

class TDriverPlaybackDevice : public TBaseBassWASAPIPhysicalDevice,
                              public virtual IPlaybackDeviceAccess,
                              public virtual IAudioSinkProvider
{
    KV_CLASS(TDriverPlaybackDevice, TBaseBassWASAPIPhysicalDevice)

public:
    // iMakeDriver may return null (the device cannot be reached now): the
    // start fails.
    TDriverPlaybackDevice(IInstanceData* iInstance, const QString& iName, int iSampleRate, int iChannels,
                          TMakeOutputDriver iMakeDriver, TDriverDeviceNames iNames = {},
                          TOutputWatchdogTiming iWatchdogTiming = {});

    // The first user creates the mixer and starts the driver; raises
    // EBassAudio (and keeps nothing) when either fails.
    TBassHandle AcquirePlaybackDevice() override;
    void ReleasePlaybackDevice() override;
    TRef<IAudioSink> Open() override;
    bool IsMuted() const override { return false; }

    void DeviceDisabled() override;
    void DeviceEnabled() override;
    // The sound server answers again: an output the watchdog took off (or
    // whose driver died with the old server) is reopened at once, its
    // back-off started over, instead of at the end of its pause.
    void ServerReturned();
    bool IsStarted() const override;
    // Null while closed.
    TRef<ILevelInfo> GetLevelInfo();
    // The running driver, for diagnostics; null while stopped. Valid until
    // the next stop.
    TAlOutputDriver* CurrentDriver() const;
    // Outputs the watchdog took off and reopens made since the device was
    // created (tests wait for them).
    int GetFailoverCount() const;
    int GetReopenCount() const;

protected:
    ~TDriverPlaybackDevice() override;
    // Stops the watchdog (outside the device lock, which its look takes).
    void BeforeDestroy() override;

private:
    void StartDevice();
    void StopDevice();
    void CloseMixer();
    void MoveToNoAudio();
    // The watchdog's look, on its thread.
    void Watch();
    void OutputFailed(const QString& iReason, qint64 iNowMs);
    void TryReopen(qint64 iNowMs);

    const TMakeOutputDriver fMakeDriver;
    TBassHandle fMixerChannel = 0;
    TRef<IAudioSink> fAudioSink;
    TRef<ILevelInfo> fLevelInfo;
    TBassHandle fEndpoint = 0;
    TAlOutputDriver* fDriver = nullptr;
    std::shared_ptr<const TAlEndpointProgress> fProgress;
    TRef<IAudioSink> fNoAudioMixer;
    // The watchdog's state (device lock).
    TWatchedDevice fWatched;
    // Made at the first open, stopped in the destructor (outside the lock).
    std::unique_ptr<TOutputWatchdog> fWatchdog;
};

class TDriverRecordDevice : public TBaseBassWASAPIPhysicalDevice, public virtual IRecordDeviceAccess
{
    KV_CLASS(TDriverRecordDevice, TBaseBassWASAPIPhysicalDevice)

public:
    TDriverRecordDevice(IInstanceData* iInstance, const QString& iName, int iSampleRate, int iChannels,
                        TMakeInputDriver iMakeDriver, TDriverDeviceNames iNames = {},
                        TOutputWatchdogTiming iWatchdogTiming = {});

    TBassHandle AcquireRecordDevice() override;
    void ReleaseRecordDevice() override;

    void DeviceDisabled() override;
    void DeviceEnabled() override;
    bool IsStarted() const override;
    // Frames the driver delivered so far.
    quint64 FramesCaptured() const;
    // Inputs the watchdog took off and reopens made (tests wait for them).
    int GetFailoverCount() const;
    int GetReopenCount() const;

protected:
    ~TDriverRecordDevice() override;
    // Stops the watchdog (outside the device lock, which its look takes).
    void BeforeDestroy() override;

private:
    void StartDevice();
    void StopDevice();
    void CloseDevice();
    // The watchdog's look, on its thread: an input that failed or records
    // behind the wall clock is stopped (its channel goes on with silence)
    // and started again with a growing pause.
    void Watch();

    const TMakeInputDriver fMakeDriver;
    std::unique_ptr<TAlCaptureBuffer> fBuffer;
    TBassHandle fRecordChannel = 0;
    TBassHandle fSplitChannel = 0;
    TRef<IAudioSink> fNoAudioMixer;
    std::unique_ptr<TAlInputDriver> fDriver;
    TWatchedDevice fWatched;
    std::unique_ptr<TOutputWatchdog> fWatchdog;
};
