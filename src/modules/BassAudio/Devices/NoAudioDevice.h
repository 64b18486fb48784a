#pragma once

// The silent output and input. Audio is pulled: decoding chains advance only
// while a mixer that plays them is read. The no-audio output is a two-channel
// mixer drained at the pace of a clock and thrown away, so sources routed to
// no device keep their positions, syncs and meters in real time; its sink is
// the engine's shared no-audio mixer. It is an output endpoint of the audio
// layer like a device: its pull thread renders through the layer's lock-free
// endpoint render, never through the layer's lock. The silent input is an
// endless stream of digital silence that, like a card, records in real time.

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/BassTypes.h"
#include "modules/BassAudio/Devices/PhysicalDeviceIntf.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class IAudioSink;
class IConfiguration;
class TBassNoAudioDriver;
class TSilentInputClock;

// Section "NoAudio" of configuration category "bass".
struct TBassNoAudioSettings
{
    TBassNoAudioClockSource ClockSource = bnacsGetTickCount64;
    // Most audio pulled at once, ms.
    int BufferSize = 500;
    // Pause between pulls, ms.
    int UpdateInterval = 100;
    int BassDevice = 0;

    // The defaults without a configuration; an unknown clock key gives the tick.
    static TBassNoAudioSettings Read(IConfiguration* iConfig);
};

// Milliseconds of a monotonic clock.
using TNoAudioClock = std::function<quint64()>;

// What paces the output. The default is the system tick with the pull
// thread "NoAudioPullThread"; tests give a clock of their own and pull.
struct TNoAudioPacing
{
    // Empty: the system tick.
    TNoAudioClock Clock;
    bool PullThread = true;
};

class TBassNoAudioSinkProvider : public TInstanceObject, public virtual IAudioSinkProvider
{
    KV_CLASS(TBassNoAudioSinkProvider, TInstanceObject)

public:
    // Reads its settings from the instance's configuration. Raises
    // EBassAudio when the mixer cannot be made.
    explicit TBassNoAudioSinkProvider(IInstanceData* iInstance, TNoAudioPacing iPacing = {});

    // The same shared sink for every caller.
    TRef<IAudioSink> Open() override;
    bool IsMuted() const override { return false; }

    // One pull: the audio the clock has advanced beyond the mixer's
    // position, at most BufferSize ms. The bytes pulled; -1 while the pull
    // thread pulls (one puller at a time).
    qint64 Pull();
    const TBassNoAudioSettings& Settings() const { return fSettings; }
    TBassHandle GetMixerChannel() const { return fMixerChannel.Get(); }

protected:
    // Freeing the mixer stops its endpoint, and so the pull thread.
    ~TBassNoAudioSinkProvider() override;

private:
    TBassNoAudioSettings fSettings;
    TBassStreamOwner fMixerChannel;
    // Owned by the mixer's endpoint, which lives as long as the mixer.
    TBassNoAudioDriver* fDriver = nullptr;
    TRef<IAudioSink> fAudioSink;
};

// The silent input: its record channel is an endless decoding stream of
// zero samples, two channels at the given rate. It hands out only as many
// frames as the clock has advanced since its first read, so a recording or
// an encoder that reads it as fast as it can still gets real time. A reader
// that lags catches up, up to one second, as much as a card buffers; older
// silence is lost as in a card's overrun.
class TBassNoRecordDeviceAccess : public TUpdateObject, public virtual IRecordDeviceAccess
{
    KV_CLASS(TBassNoRecordDeviceAccess, TUpdateObject)

public:
    // Raises EBassAudio when the stream cannot be made. iClock empty: the
    // system tick.
    TBassNoRecordDeviceAccess(IInstanceData* iInstance, int iSampleRate, TNoAudioClock iClock = {});

    TBassHandle AcquireRecordDevice() override { return fChannel.Get(); }
    void ReleaseRecordDevice() override {}

protected:
    ~TBassNoRecordDeviceAccess() override;

private:
    // Read by the stream's procedure: it lives as long as the stream.
    std::unique_ptr<TSilentInputClock> fClock;
    TBassStreamOwner fChannel;
};
