#pragma once

// The streaming encoder's audio side: one per instance, made by the encoder
// module. A fixed graph of the audio layer's mixers, built once:
//
//   player inputs 1-4, aux   -> "Player + Line"
//   "Player + Line"          -> "Player + Line + Mic"
//   "Player + Line + Mic"    -> "Master (Pre-DSP)"   (faded out while the
//   high-priority input      -> "Master (Pre-DSP)"    high-priority input plays)
//   "Master (Pre-DSP)"       -> "Master" -> one splitter per bus
//
// Every stage feeds the next through a splitter (its pull channel); the
// master's and every bus's pull channel play silently in the engine's
// no-audio mixer, so the whole graph runs without a sound card and the
// connections read their buses' slave splitters (EncoderConnection.h).
// Players reach the input mixers through the encoder's playback devices.
//
// Lock: the object's, shared by the connection list and its connections.
// Messages arrive on the "Default" dispatch queue. The silence meter runs
// on the render path and touches only an atomic.

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/Devices/PhysicalDeviceIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/Encoder/EncoderConnection.h"
#include "modules/Encoder/EncoderModuleIntf.h"
#include "modules/Encoder/EncoderTypes.h"

#include <array>
#include <atomic>

class IAudioSink;
class IAudioSource;
class IAudioSinkProvider;
class TBassMixer;
class TBassStreamDSPPluginList;
class IStreamDSPPluginList;

class IBassStreamingEncoder : public virtual IUpdateObject, public virtual IEncoder
{
    KV_INTERFACE_ID("{E761031C-4833-41C7-918A-858FF6194692}")
public:
    virtual qint32 GetSamplerate() const = 0;
    // The rate the graph is built at. A new rate is kept for the next start
    // (the running graph's mixers keep theirs; connections read their bus's
    // own rate); rates outside cMinSamplerate..cMaxSamplerate change nothing.
    virtual void SetSamplerate(qint32 iValue) = 0;
    static constexpr qint32 cMinSamplerate = 8000;
    static constexpr qint32 cMaxSamplerate = 192000;
    virtual qint32 GetDuckLevel() const = 0;
    virtual void SetDuckLevel(qint32 iValue) = 0;
    virtual qint32 GetDuckSpeed() const = 0;
    virtual void SetDuckSpeed(qint32 iValue) = 0;
    virtual qint32 GetSilenceLevel() const = 0;
    virtual void SetSilenceLevel(qint32 iValue) = 0;
    virtual qint32 GetHighPriorityFadeDuration() const = 0;
    virtual void SetHighPriorityFadeDuration(qint32 iValue) = 0;
    virtual bool GetInputEnabled(TEncoderInput iInput) const = 0;
    // Announced with MSG_ENCODER_INPUTTOGGLE [input, new state]; the state
    // the input has changes nothing.
    virtual void SetInputEnabled(TEncoderInput iInput, bool iValue) = 0;
    virtual bool GetLocalOutputEnabled() const = 0;
    virtual void SetLocalOutputEnabled(bool iValue) = 0;
    virtual TEncoderOptions GetOptions() const = 0;
    virtual void SetOptions(TEncoderOptions iValue) = 0;
    virtual TEncoderState GetState() const = 0;
    // Activates the connection list (every enabled connection turns on);
    // nothing when connected already.
    virtual void Connect(bool iAsync) = 0;
    virtual void Disconnect() = 0;
    virtual TRef<IEncoderConnectionList> GetConnections() const = 0;
    virtual qint32 GetChannelCount() const = 0;
    virtual qint32 GetEffectiveRegionCount() const = 0;
    virtual qint32 GetRegionCount() const = 0;
    virtual TRef<IAudioSink> GetMixerAudioSink(TEncoderMixer iMixer) const = 0;
    virtual TRef<IAudioSink> GetBusAudioSink(TEncoderBus iBus) const = 0;
    // Null for the microphone, line and aux inputs.
    virtual TRef<IAudioSink> GetInputMixer(TEncoderInput iInput) const = 0;
    virtual TRef<IAudioSinkProvider> GetInputAudioSinkProvider(TEncoderInput iInput) const = 0;
    virtual bool IsInputMuted(TEncoderInput iInput) const = 0;
    // Seconds since the master last rose above the silence level.
    virtual double GetSilenceDuration() const = 0;
    // Runs an "ENCODER ..." text command; false when it is none of them.
    virtual bool ExecuteCommand(const QString& iCommand) = 0;
    // The meters of the mixers and inputs (empty for the record inputs).
    virtual TRef<ILevelInfo> GetMixerLevelInfo(TEncoderMixer iMixer) const = 0;
    virtual TRef<ILevelInfo> GetInputLevelInfo(TEncoderInput iInput) const = 0;
    // The live DSP chains of the stages.
    virtual TRef<IStreamDSPPluginList> GetMixerDSPPlugins(TEncoderMixer iMixer) const = 0;
    virtual TRef<IStreamDSPPluginList> GetBusDSPPlugins(TEncoderBus iBus) const = 0;
    virtual TRef<IStreamDSPPluginList> GetInputDSPPlugins(TEncoderInput iInput) const = 0;

protected:
    ~IBassStreamingEncoder() override = default;
};

class TBassStreamingEncoder : public TUpdateObject, public virtual IBassStreamingEncoder
{
    KV_CLASS(TBassStreamingEncoder, TUpdateObject)

public:
    // Reads category "encoder" and builds the graph. Raises EBassAudio
    // ("BASS_MixerStreamCreate: ...") when a mixer cannot be made.
    explicit TBassStreamingEncoder(IInstanceData* iInstance);

    qint32 GetSamplerate() const override { return LockedRead(fSamplerate); }
    void SetSamplerate(qint32 iValue) override;
    qint32 GetDuckLevel() const override { return LockedRead(fDuckLevel); }
    void SetDuckLevel(qint32 iValue) override;
    qint32 GetDuckSpeed() const override { return LockedRead(fDuckSpeed); }
    void SetDuckSpeed(qint32 iValue) override { LockedWrite(fDuckSpeed, iValue, 1); }
    qint32 GetSilenceLevel() const override { return LockedRead(fSilenceLevel); }
    void SetSilenceLevel(qint32 iValue) override;
    qint32 GetHighPriorityFadeDuration() const override { return LockedRead(fHighPriorityFadeDuration); }
    void SetHighPriorityFadeDuration(qint32 iValue) override { LockedWrite(fHighPriorityFadeDuration, iValue, 1); }
    bool GetInputEnabled(TEncoderInput iInput) const override;
    void SetInputEnabled(TEncoderInput iInput, bool iValue) override;
    bool GetLocalOutputEnabled() const override { return LockedRead(fLocalOutputEnabled); }
    void SetLocalOutputEnabled(bool iValue) override;
    TEncoderOptions GetOptions() const override { return LockedRead(fOptions); }
    void SetOptions(TEncoderOptions iValue) override;
    TEncoderState GetState() const override { return LockedRead(fState); }
    void Connect(bool iAsync) override;
    void Disconnect() override;
    TRef<IEncoderConnectionList> GetConnections() const override { return fConnections; }
    qint32 GetChannelCount() const override { return fChannelCount; }
    qint32 GetEffectiveRegionCount() const override { return fEffectiveRegionCount; }
    qint32 GetRegionCount() const override { return fRegionCount; }
    TRef<IAudioSink> GetMixerAudioSink(TEncoderMixer iMixer) const override;
    TRef<IAudioSink> GetBusAudioSink(TEncoderBus iBus) const override;
    TRef<IAudioSink> GetInputMixer(TEncoderInput iInput) const override;
    TRef<IAudioSinkProvider> GetInputAudioSinkProvider(TEncoderInput iInput) const override;
    bool IsInputMuted(TEncoderInput iInput) const override;
    // The sum over the connections now (the list's changes also update the stored total).
    int GetListeners() const override;
    double GetSilenceDuration() const override;
    bool ExecuteCommand(const QString& iCommand) override;

    TBassHandle GetMixerChannel(TEncoderMixer iMixer) const;
    // The parent of the record device of a master mixer: its mixer channel.
    TRef<IRecordDeviceAccess> GetMixerRecordDeviceAccess(TEncoderMixer iMixer) const;
    // The meters registered with the level distributor as "Encoder_" + key
    // (empty for the record inputs, which have no mixer).
    TRef<ILevelInfo> GetMixerLevelInfo(TEncoderMixer iMixer) const override { return fMixers[iMixer].LevelInfo; }
    TRef<ILevelInfo> GetInputLevelInfo(TEncoderInput iInput) const override { return fInputInfo[iInput].LevelInfo; }
    // The DSP chains of the stages, from the "encoder" multi-sections
    // "<mixer>DSPPlugin", "<bus>BusDSPPlugin" and "<input>InputDSPPlugin".
    TRef<IStreamDSPPluginList> GetMixerDSPPlugins(TEncoderMixer iMixer) const override;
    TRef<IStreamDSPPluginList> GetBusDSPPlugins(TEncoderBus iBus) const override;
    TRef<IStreamDSPPluginList> GetInputDSPPlugins(TEncoderInput iInput) const override;
    // The mixer of routing node "Encoder" (empty when the node has no sink).
    TRef<IAudioSink> GetPlaybackMixer() const;

protected:
    ~TBassStreamingEncoder() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TMixerInfo
    {
        TBassHandle Channel = 0;
        TBassHandle PullChannel = 0;
        TRef<TBassMixer> AudioSink;
        TRef<ILevelInfo> LevelInfo;
        TRef<IRecordDeviceAccess> RecordDeviceAccess;
        TRef<TBassStreamDSPPluginList> DSPPlugins;
    };
    struct TBusInfo
    {
        bool IsStereo = false;
        TBassHandle Channel = 0;
        TBassHandle PullChannel = 0;
        TRef<TBassMixer> AudioSink;
        TRef<TBassStreamDSPPluginList> DSPPlugins;
    };
    struct TInputInfo
    {
        bool Enabled = false;
        TBassHandle Channel = 0;
        TRef<TBassMixer> AudioSink;
        TRef<IAudioSinkProvider> AudioSinkProvider;
        TRef<ILevelInfo> LevelInfo;
        TRef<TBassStreamDSPPluginList> DSPPlugins;
        // Record inputs: the device last resolved and its source.
        TRef<IInterface> LastDevice;
        TRef<IAudioSource> Source;
    };

    void BuildGraph();
    void FreeGraph();
    TEncoderMixer GetInputTargetMixer(TEncoderInput iInput) const;
    void SetPlayerInputVolume(float iValue, quint32 iMilliseconds);
    void UpdateListeners();
    // The local playback copy on routing node "Encoder": a splitter of
    // "Player + Line" (eoNoMicPlayback), "Master (Pre-DSP)" (eoPreDSPPlayback)
    // or "Master". The chosen mixer's pull channel turns slave, so the local
    // playback device drives that mixer. Rebuilt when iForce or when those
    // two options changed since the last build; call inside an update.
    void UpdatePlaybackChannel(bool iForce);
    void FreePlaybackChannel();
    void CreateDSPPlugins();
    void RegisterLevelInfos();
    void UnregisterLevelInfos();
    // The devices of the record nodes "Encoder_Mic", "Encoder_Line" and
    // "Encoder_Aux" into their mixers; a device that fails is logged
    // ("Unable to start recording on %s: %s") and leaves its input silent.
    void UpdateRecordInputs();
    static void SilenceProc(TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void* iUser);

    qint32 fSamplerate = 48000;
    qint32 fDuckLevel = -12;
    qint32 fDuckSpeed = 200;
    qint32 fSilenceLevel = -12;
    qint32 fHighPriorityFadeDuration = 200;
    qint32 fRegionCount = 0;
    qint32 fChannelCount = 2;
    qint32 fEffectiveRegionCount = 1;
    std::array<TMixerInfo, 4> fMixers;
    std::array<TBusInfo, 5> fBusInfo;
    std::array<TInputInfo, 8> fInputInfo;
    TEncoderState fState = esDisconnected;
    // Read without the lock: players ask for it while they hold their
    // playlist's lock, and the encoder's connections take item locks under
    // the encoder's (their log events), so a wait here could close a cycle.
    std::atomic<bool> fPlayerLineMicMuted{false};
    bool fLineIsHighPriority = false;
    bool fLocalOutputEnabled = true;
    TEncoderOptions fOptions;
    TRef<IAudioSink> fNoAudioSink;
    TRef<IAudioSink> fPlaybackMixer;
    TBassHandle fPlaybackChannel = 0;
    TEncoderOptions fLastPlaybackOptions;
    TRef<TEncoderConnectionList> fConnections;
    qint32 fCurrentListeners = 0;
    // Read on the render path: the threshold (linear) and the last tick above it.
    std::atomic<float> fSilenceThreshold{0.25f};
    std::atomic<qint64> fLastOverTickCount{0};
    TBassHandle fSilenceDsp = 0;
    TRef<IObservable> fRemoteController;
    TRef<IObservable> fRecordRouting;
    TRef<IMutex> fLock;
};
