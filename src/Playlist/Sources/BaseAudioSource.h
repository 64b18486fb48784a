#pragma once

// TBaseAudioSource: the base of every source that plays an item. It keeps
// the playing state, the gains, the options and the sink, and calls its
// Do... hooks only when a value really changes; the engine's sources fill
// the hooks with the audio layer. Around the play it does the bookkeeping
// every source shares: the play-log ticket (asoLogging), the item's start
// and stop actions and the action markers (asoWorkActionLists), track
// markers in the play log, and the walk's messages for the source control.
// Messages a source queues for its observers (end of file, end of fade,
// markers) go out after the outermost update that queued them, so
// observers read the state that caused them: an observer that hears
// MSG_AUDIOSOURCE_EOF finds the source stopped, its ticket released and its
// stop actions started.
//
// Served on the shared "Audio" dispatch queue; observes its own cue data
// and its item, and runs ItemChanged when the item sends anything.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/UpdateObject.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/BaseLevelInfo.h"
#include "Playlist/Sources/ItemFirstMessageLock.h"
#include "Playlist/Items/CueData/CueDataIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QList>
#include <QString>

#include <mutex>
#include <vector>

class IEnvelope;
class ILoggingTicket;
class TBaseAudioSource;

// The level view every source hands out (GetLevelInfo): the source's own
// levels while it plays, its not-playing levels otherwise. It refers to the
// source without counting it; once the source is gone it reports no channels.
class TAudioSourceLevelInfo : public TBaseLevelInfo
{
    KV_CLASS(TAudioSourceLevelInfo, TBaseLevelInfo)

public:
    TAudioSourceLevelInfo(IInstanceData* iInstance, TBaseAudioSource* iSource, const QString& iID);

    TLevelState GetLevels() const override;
    // The source is going: nothing reaches it from here on.
    void SourceGone();

protected:
    ~TAudioSourceLevelInfo() override = default;

private:
    mutable std::mutex fSourceLock;
    TBaseAudioSource* fSource;
};

class TBaseAudioSource : public TUpdateObject, public virtual IAudioSource
{
    KV_CLASS(TBaseAudioSource, TUpdateObject)

public:
    TBaseAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem);

    void Attach(IAudioSink* iSink) override;
    void Detach() override;
    TRef<IPlaylistItem> GetItem() const override { return fItem; }
    quint8 GetRegion() const override;
    void SetRegion(quint8 iValue) override;
    // The base: none.
    TAudioSourceCapabilities GetCapabilities() const override;
    TAudioSourceOptions GetOptions() const override;
    void SetOptions(TAudioSourceOptions iValue) override;
    double GetAmplification() const override;
    void SetAmplification(double iValue) override;
    double GetVolume() const override;
    void SetVolume(double iValue) override;
    double GetPreroll() const override;
    void SetPreroll(double iValue) override;
    double GetNextItemPreroll() const override;
    void SetNextItemPreroll(double iValue) override;
    bool GetIsPlaying() const override;
    bool IsPlaying() const { return GetIsPlaying(); }

    // Not playing -> playing: ItemStarted of the item (logging only),
    // DoStart, the play-log ticket (asoLogging), the start actions
    // (asoWorkActionLists). A DoStart that raises leaves the source
    // stopped, without ticket and actions.
    void Start() override;
    // Playing -> not playing: the hook, then the end of the play (tickets
    // released, stop actions). A hook that raises still ends the play before
    // the error goes on.
    void Pause() override;
    void Stop() override;
    void FadeOut(double iDuration) override;
    void Reset() override;
    void ChangeDevice(IPlaybackDevice* iDevice) override;
    // The owner's list: the item's points with the owner's own (the warning
    // before the end, the start of the next item). From then on the owner
    // places the list again after an edit of the item, and the source no
    // longer falls back to the item's list by itself.
    void SetCueData(const ICueData* iValue) override;
    double GetDuration() const override;
    double GetPosition() const override;
    void SetPosition(double iValue) override;
    double GetPitch() const override;
    void SetPitch(double iValue) override;
    double GetTempo() const override;
    void SetTempo(double iValue) override;
    void SetVolumeEnvelope(IEnvelope* iValue) override;
    TRef<ILevelInfo> GetLevelInfo() const override;
    QString GetDynamicTitle() const override;
    bool IsCueable() const override;
    bool IsGrowing() const override;
    // Nothing in the base: cue mode belongs to the engine's cueable sources.
    void CueModeOn(double iPosition) override;
    void CueModeOff() override;

    TRef<IAudioSink> GetAttachedSink() const;
    // The source's own copy of the item's cue data.
    TRef<ICueData> GetCueData() const;
    // What the public level info reports: under the read lock, the level
    // info's (DoGetLevels) while playing, the not-playing levels otherwise.
    TLevelState GetLevels() const;

protected:
    ~TBaseAudioSource() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    // Messages of the own item run ItemChanged.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // A delivery takes the item's lock (its playlist's, which comes before
    // a source's) before the source's own, each without waiting where the
    // delivery must not wait: a handler reading the item then never waits
    // for the playlist while it holds the source.
    bool LockForMessage() override;
    bool TryLockForMessage() override;
    void UnlockAfterMessage() override;
    // Then the queued messages, in the order queued.
    void NotifyChange() override;

    // Hooks, called under the update lock; the base ones do nothing unless
    // they say otherwise.
    virtual void DoStart();
    virtual void DoPause();
    virtual void DoStop();
    virtual void DoFadeOut(double iDuration);
    // When the item is cueable: DoSetPosition with its effective cue-in.
    virtual void DoReset();
    virtual void DoSetVolume(double iValue);
    virtual void DoSetAmplification(double iValue);
    virtual void DoSetTempo(double iValue);
    virtual void DoSetPitch(double iValue);
    virtual void DoSetPreroll(double iValue);
    virtual void DoSetNextItemPreroll(double iValue);
    // Stores the options and the effective ones (without the disabled);
    // overrides call it first.
    virtual void DoSetOptions(TAudioSourceOptions iValue);
    // The base ones raise EMessage "Source is not cueable".
    virtual double DoGetDuration() const;
    virtual double DoGetPosition() const;
    virtual void DoSetPosition(double iValue);
    // The base raises EMessage "Source does not support dynamic titles.".
    virtual QString DoGetDynamicTitle() const;
    virtual void DoSetVolumeEnvelope(IEnvelope* iEnvelope);
    // After the new sink is stored; DoDetach before the old one is dropped.
    virtual void DoAttach(IAudioSink* iSink);
    virtual void DoDetach(IAudioSink* iSink);
    // Levels while playing: the base asks the level info (SetLevelInfo).
    virtual TLevelState DoGetLevels() const;
    // The item sent a message (also called directly by sources that depend on it).
    virtual void ItemChanged();
    // The own cue data, made once at construction and sharing the source's
    // lock (the base: a plain TCueData).
    virtual TRef<ICueData> CreateCueData();
    // Playback passed iItem of the own cue data (inside an update): an
    // end-of-file warning or next-item preroll marker is queued as its
    // message, a track marker is logged (asoLogging), an action marker runs
    // its actions (asoWorkActionLists). Ignored while the source goes.
    virtual void CueDataItemReached(ICueDataItem* iItem);

    // The audio ended / a fade-out ended: when playing, stops (DoStop, end of
    // the play); always queues MSG_AUDIOSOURCE_EOF / MSG_AUDIOSOURCE_ENDOFFADE.
    virtual void EndOfFile();
    virtual void EndOfFade();
    // Sent to the observers after the current update, with the source as sender.
    void QueueMessage(TMessageType iMessageType, const TVariantArray& iData = {});
    void SetIsGrowing(bool iValue);
    void SetNotPlayingLevels(const TLevelState& iLevels);
    // The level info asked while playing (the base: one silent channel).
    void SetLevelInfo(TRef<ILevelInfo> iValue);
    // Options that never take effect, whatever SetOptions is given.
    void SetDisabledOptions(TAudioSourceOptions iValue);

    // Under the lock.
    IPlaylistItem* Item() const { return fItem.Get(); }
    IAudioSink* AttachedSink() const { return fAttachedSink.Get(); }
    bool Playing() const { return fIsPlaying; }
    // The play-log ticket of the current play; null when none is open.
    ILoggingTicket* LoggingTicket() const { return fLoggingTicket.Get(); }
    double Volume() const { return fVolume; }
    double Amplification() const { return fAmplification; }
    TAudioSourceOptions Options() const { return fOptions; }
    // What every behaviour tests: the options without the disabled ones.
    TAudioSourceOptions EffectiveOptions() const { return fEffectiveOptions; }
    ICueData* CueData() const { return fCueData.Get(); }
    ILevelInfo* LevelInfo() const { return fLevelInfo.Get(); }
    // Takes the item's cue data, unless an owner gave a list of its own.
    void FollowItemCueData(const ICueData* iValue);

private:
    // Playing -> not playing through iHook (DoPause or DoStop), then the end
    // of the play, also when the hook raises.
    template <class F>
    void StopPlaying(F&& iHook);
    void FinishPlayback();
    // EndOfFile and EndOfFade.
    void EndPlay(TMessageType iMessageType);
    void ReleaseTrackMarkerTicket();
    void LogTrackMarker(ITrackCueDataItem* iTrack);
    void RunActions(bool iStart);
    bool SinkIsMuted() const;

    TRef<IPlaylistItem> fItem;
    // Per delivery entry (one may enter more than once): whether it took
    // the item's lock.
    TItemFirstMessageLock fItemLock;
    TRef<ILevelInfo> fLevelInfo;
    TRef<TAudioSourceLevelInfo> fPublicLevelInfo;
    TLevelState fNotPlayingLevels;
    TAudioSourceOptions fOptions;
    TAudioSourceOptions fDisabledOptions;
    TAudioSourceOptions fEffectiveOptions;
    bool fIsGrowing = false;
    QList<TMessageRec> fPendingMessages;
    TRef<ICueData> fCueData;
    bool fOwnerCueData = false;
    bool fIsPlaying = false;
    double fVolume = 0.0;
    double fAmplification = 0.0;
    double fTempo = 0.0;
    double fPitch = 0.0;
    double fPreroll = 0.0;
    double fNextItemPreroll = 0.0;
    quint8 fRegion = 0;
    TRef<ILoggingTicket> fLoggingTicket;
    TRef<ILoggingTicket> fCurrentTrackMarkerLoggingTicket;
    TRef<IAudioSink> fAttachedSink;
};
