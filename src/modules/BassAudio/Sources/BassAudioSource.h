#pragma once

// The audio-layer side of every source: TBaseBassAudioSource owns one layer
// channel and turns its events (end of stream, end of a fade) into the
// source's messages; TBaseBassCueableSource adds what needs a position in
// the item: marker syncs at the item's cue positions, looping, cue mode,
// the fade-in and volume envelopes, the cue data's syncs. Concrete sources
// create the channel in their constructor; InitChannel prepares it once the
// source is complete.
//
// Syncs run on the layer's dispatcher thread. They never touch the source
// (only the cue-mode sync moves the channel back): they post to the
// source's own queue, and the source acts on the message under its own lock.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Sources/RenderedAudioSourceIntf.h"
#include "Playlist/Sources/ScheduledAudioSourceIntf.h"
#include "Foundation/CuePositionTypes.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/DSP/GainRamp.h"
#include "modules/BassAudio/Mixers/LevelMeter.h"

#include <atomic>
#include <array>
#include <memory>

class IBassAudioModule;

class IBassAudioSource : public virtual IInterface
{
    KV_INTERFACE_ID("{3E8B5C17-9A42-4D6F-8C01-B7E2F4A96D35}")
public:
    virtual TBassHandle GetChannel() const = 0;

protected:
    ~IBassAudioSource() override = default;
};

// What the syncs of a source read, without a lock.
struct TBassCallbackInfo
{
    std::atomic<bool> Ready{false};
    std::atomic<IInstanceData*> Instance{nullptr};
    // The source's own queue; 0 posts nothing.
    std::atomic<TMessageHandle> MessageHandle{0};
    TObjectID Sender = 0;
    std::atomic<bool> AutoLoop{false};
    std::atomic<bool> HasLoopOut{false};
};

// Where the cue-mode sync sends playback back to.
struct TBassCueModeSyncData
{
    TBassHandle Channel = 0;
    std::atomic<qint64> Position{0};
};

class TBaseBassAudioSource : public TBaseAudioSource,
                             public virtual IBassAudioSource,
                             public virtual IScheduledAudioSource,
                             public virtual IRenderedAudioSource
{
    KV_CLASS(TBaseBassAudioSource, TBaseAudioSource)

public:
    // Takes the instance's audio module.
    TBaseBassAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem);

    TBassHandle GetChannel() const override { return fChannel; }

    // Planned on the layer's mixer input (AlMixerChannelStartAt); a source
    // whose sink is another mixer than iFrame's converts through the frames
    // both mixers have rendered.
    bool GetOutputFrameAt(double iPosition, TOutputFrame& oFrame) const override;
    bool GetOutputFrameAtTime(qint64 iSteadyNs, TOutputFrame& oFrame) const override;
    bool GetNextOutputFrame(TOutputFrame& oFrame) const override;
    bool GetPositionAtOutputFrame(const TOutputFrame& iFrame, double& oPosition) const override;
    bool PlanStart(const TOutputFrame& iFrame) override;
    bool CancelPlannedStart() override;
    // Sources without cue points have no cue-out and no automatic fade.
    void SetStopAtCueOut(bool) override {}
    // The channel's render clock (set up with the channel).
    std::shared_ptr<const TRenderedPositionReader> GetRenderedPosition() const override { return fRendered; }
    void SetAutoFadeOut(double, double) override {}

protected:
    // Frees the channel (and with it every sync, DSP and envelope on it).
    ~TBaseBassAudioSource() override;
    // Takes the channel off its sink (and the sink's count).
    void BeforeDestroy() override;

    // Runs InitChannel: the queue its syncs post to exists from here on.
    void AfterConstruction() override;

    // Prepares fChannel, which the concrete constructor made, once the
    // source is complete: end sync, gain, level meter, first ItemChanged.
    // Raises EBassAudio with the layer's error text when there is no
    // channel, and "BASS_ChannelSetSync: error %s" when a sync cannot be set.
    virtual void InitChannel();
    // The direct end of a fade: stops the channel, resets its volume, EndOfFade.
    virtual void EndOfFadeCallback();

    void DoProcessMessage(const TMessageRec& iMessage) override;
    // Adds the channel to the sink's mixer, paused, with the sink's matrix.
    void DoAttach(IAudioSink* iSink) override;
    void DoDetach(IAudioSink* iSink) override;
    // Unpaused at full volume; counted on the sink.
    void DoStart() override;
    void DoPause() override;
    void DoStop() override;
    // The layer's linear slide of the volume to 0; its end ends the fade.
    void DoFadeOut(double iDuration) override;
    void DoSetVolume(double iValue) override;
    void DoSetAmplification(double iValue) override;
    TLevelState DoGetLevels() const override;

    // Volume and amplification as one gain on the channel's audio, ahead of
    // the level meter; the volume attribute belongs to fades, starts and stops.
    void ApplyAmplification(double iVolume, double iAmplification);
    // Bytes <-> seconds of the channel.
    qint64 SecondsToBytes(double iSeconds) const;
    double BytesToSeconds(qint64 iBytes) const;

    IBassAudioModule* Module() const { return fModule.Get(); }
    TBassCallbackInfo& CallbackInfo() { return fCallbackInfo; }
    // Set by the concrete constructor before InitChannel.
    TBassHandle fChannel = 0;
    TAlChannelInfo fChannelInfo;

private:
    // Pauses the channel in its mixer and takes it off the sink's count.
    void Silence();

    TRef<IBassAudioModule> fModule;
    std::shared_ptr<const TRenderedPositionReader> fRendered;
    TBassHandle fEndOfFadeOutSync = 0;
    TBassLevelData fLevelData;
    // The gain DSP's state.
    TGainRamp fGain;
    TBassCallbackInfo fCallbackInfo;
    bool fCountedOnSink = false;
    // A start planned (or held back) on the layer's mixer input.
    bool fStartPlanned = false;
};

class TBaseBassCueableSource : public TBaseBassAudioSource
{
    KV_CLASS(TBaseBassCueableSource, TBaseBassAudioSource)

public:
    using TBaseBassAudioSource::TBaseBassAudioSource;

    // Always cueable, with cue mode and looping.
    TAudioSourceCapabilities GetCapabilities() const override;

    // Audition at iPosition (seconds): playback keeps returning there,
    // position reads report it and position writes are ignored.
    void CueModeOn(double iPosition) override;
    // Leaves the playing state alone.
    void CueModeOff() override;
    // The item's place in the channel (multi-item sources); rebuilds every
    // marker sync.
    void SetCueOffset(double iOffset);
    void SetStopAtCueOut(bool iValue) override;
    // An envelope on the channel's own frames, and the end frame there.
    void SetAutoFadeOut(double iFrom, double iTo) override;

    // One marker sync's own data.
    struct TMarkerSyncEntry
    {
        TCuePositionType PositionType = ptCueIn;
        TBassHandle Sync = 0;
        double Position = 0.0;
        TBassCallbackInfo* CallbackInfo = nullptr;
    };

protected:
    // Removes the syncs whose data lives here.
    ~TBaseBassCueableSource() override;

    // The file whose size is watched when the instance handles growing
    // files; set by the concrete constructor.
    void SetFileSizeFilename(const QString& iFilename) { fFileSizeFilename = iFilename; }

    TRef<ICueData> CreateCueData() override;
    // Then starts the growing-file watch.
    void InitChannel() override;
    // The growing-file watch and the file data's change notice.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // Also makes the own cue data follow the item's.
    void ItemChanged() override;
    void DoSetOptions(TAudioSourceOptions iValue) override;
    double DoGetDuration() const override;
    double DoGetPosition() const override;
    void DoSetPosition(double iValue) override;
    void DoSetVolumeEnvelope(IEnvelope* iEnvelope) override;
    // The mixer input is new: its end goes there again.
    void DoAttach(IAudioSink* iSink) override;

private:
    // The mixer's end frame of the channel: the cue-out while the source
    // stops there and does not loop.
    void ApplyEndFrame();
    // The layer loops sample-exactly from the loop start to the loop-out
    // (or the cue-out, or the end) while asoLoop is on.
    void ApplyLoop();
    void UpdateFadeInEnvelope(const TCuePositions& iPositions);
    void UpdateAutoFadeEnvelope();
    // Marks the source growing once the file's size differs from the size
    // at the start, then keeps the item's duration up with it.
    void CheckFileSize();

    struct TLoopRange
    {
        bool On = false;
        qint64 Start = 0;
        // -1: the end of the channel.
        qint64 End = -1;

        friend bool operator==(const TLoopRange&, const TLoopRange&) = default;
    };

    bool fCueMode = false;
    TBassCueModeSyncData fCueModeSyncData;
    TBassHandle fCueModeSync = 0;
    TBassHandle fVolumeEnvelope = 0;
    TBassHandle fFadeInEnvelope = 0;
    TCuePositions fLastCuePositions{};
    // The first ItemChanged builds everything.
    bool fHasLastCuePositions = false;
    qint64 fLoopStart = 0;
    TLoopRange fAppliedLoop;
    double fCueOffset = 0.0;
    double fLastCueOffset = 0.0;
    std::array<TMarkerSyncEntry, cCuePositionCount> fMarkerSyncInfo{};
    QString fFileSizeFilename;
    bool fFileSizeChecked = false;
    qint64 fFileSize = 0;
    bool fContentChangeNotified = false;
    bool fStopAtCueOut = false;
    // The automatic fade-out planned on frames (seconds of the item; To <=
    // From: none) and its envelope.
    double fAutoFadeFrom = 0.0;
    double fAutoFadeTo = 0.0;
    TBassHandle fAutoFadeEnvelope = 0;
    double fAppliedAutoFadeOffset = 0.0;
};
