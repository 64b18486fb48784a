#pragma once

// TBaseAudioSource: the base of every source that plays an item. It keeps
// the playing state, the gains, the options and the sink, and calls its
// Do... hooks only when a value really changes; the engine's sources fill
// the hooks with the audio layer. Messages a source queues for its
// observers (end of file, end of fade, markers) go out after the update
// that queued them, so observers read the state that caused them.
//
// Served on the shared "Audio" dispatch queue; observes its item and runs
// ItemChanged when the item changes.

#include "Classes/KestrovaTypes.h"
#include "Classes/UpdateObject.h"
#include "Playlist/AudioSourceIntf.h"
#include "Playlist/CueDataIntf.h"
#include "Playlist/PlaylistItemIntf.h"

#include <QList>

class IEnvelope;

class TBaseAudioSource : public TUpdateObject, public virtual IAudioSource
{
    KV_CLASS(TBaseAudioSource, TUpdateObject)

public:
    TBaseAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem);

    TRef<IPlaylistItem> GetItem() const { return fItem; }
    // The base: none.
    virtual TAudioSourceCapabilities GetCapabilities() const;
    bool IsCueable() const override;

    void Start();
    void Pause();
    void Stop();
    // Only while playing.
    void FadeOut(double iDuration);
    // Cueable sources go back to the item's cue-in.
    void Reset();
    bool IsPlaying() const;
    bool IsGrowing() const;
    // The title the signal carries now (sources with ascDynamicTitle).
    QString GetDynamicTitle() const;

    // Seconds. The base raises EMessage "Source is not cueable".
    double GetDuration() const override;
    double GetPosition() const override;
    void SetPosition(double iValue);

    // dB.
    double GetVolume() const;
    void SetVolume(double iValue);
    double GetAmplification() const;
    void SetAmplification(double iValue);
    // Percent.
    double GetTempo() const;
    void SetTempo(double iValue);
    // Semitones.
    double GetPitch() const;
    void SetPitch(double iValue);
    TAudioSourceOptions GetOptions() const;
    void SetOptions(TAudioSourceOptions iValue);

    // The old sink is detached first; null only detaches. A sink that cannot
    // be attached raises and leaves the source detached.
    void Attach(IAudioSink* iSink);
    TRef<IAudioSink> GetAttachedSink() const;
    // Null removes the envelope.
    void SetVolumeEnvelope(IEnvelope* iEnvelope);
    // The source's own copy of the item's cue data.
    TRef<ICueData> GetCueData() const;
    // Makes the own cue data equal to iCueData (null empties it).
    void SetCueData(const ICueData* iCueData);
    // The peaks while playing, the not-playing levels otherwise.
    TLevelState GetLevels() const;

protected:
    ~TBaseAudioSource() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    // Messages of the own item run ItemChanged.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // Then the queued messages.
    void NotifyChange() override;

    // Hooks, called under the update lock; the base ones do nothing unless
    // they say otherwise.
    virtual void DoStart();
    virtual void DoPause();
    virtual void DoStop();
    virtual void DoFadeOut(double iDuration);
    // Cueable sources: the position of the item's effective cue-in.
    virtual void DoReset();
    virtual void DoSetVolume(double iValue);
    virtual void DoSetAmplification(double iValue);
    virtual void DoSetTempo(double iValue);
    virtual void DoSetPitch(double iValue);
    virtual void DoSetOptions(TAudioSourceOptions iValue);
    // The base ones raise EMessage "Source is not cueable".
    virtual double DoGetDuration() const;
    virtual double DoGetPosition() const;
    virtual void DoSetPosition(double iValue);
    virtual void DoSetVolumeEnvelope(IEnvelope* iEnvelope);
    virtual void DoAttach(IAudioSink* iSink);
    virtual void DoDetach(IAudioSink* iSink);
    // Levels while playing; the base gives the not-playing levels.
    virtual TLevelState DoGetLevels() const;
    // The base: empty.
    virtual QString DoGetDynamicTitle() const;
    // The item changed (also called directly by sources that depend on it).
    virtual void ItemChanged();
    // The own cue data, made once at construction and sharing the source's
    // lock (the base: a plain TCueData).
    virtual TRef<ICueData> CreateCueData();
    // Playback reached iItem of the own cue data. The base does nothing:
    // end-of-file warnings, next-item preroll, track markers and action cue
    // points come with the item kinds that carry them.
    virtual void CueDataItemReached(ICueDataItem* iItem);

    // Stops when playing and queues MSG_AUDIOSOURCE_EOF.
    void EndOfFile();
    // Stops when playing and queues MSG_AUDIOSOURCE_ENDOFFADE.
    void EndOfFade();
    // Sent to the observers after the current update, with the source as sender.
    void QueueMessage(TMessageType iMessageType, const TVariantArray& iData = {});
    void SetIsGrowing(bool iValue);
    void SetNotPlayingLevels(const TLevelState& iLevels);

    // Under the lock.
    IPlaylistItem* Item() const { return fItem.Get(); }
    IAudioSink* AttachedSink() const { return fAttachedSink.Get(); }
    bool Playing() const { return fIsPlaying; }
    double Volume() const { return fVolume; }
    double Amplification() const { return fAmplification; }
    TAudioSourceOptions Options() const { return fOptions; }
    ICueData* CueData() const { return fCueData.Get(); }

private:
    TRef<IPlaylistItem> fItem;
    TLevelState fNotPlayingLevels;
    QList<TMessageRec> fPendingMessages;
    TRef<ICueData> fCueData;
    bool fIsPlaying = false;
    bool fIsGrowing = false;
    TRef<IAudioSink> fAttachedSink;
    double fVolume = 0.0;
    double fAmplification = 0.0;
    double fTempo = 0.0;
    double fPitch = 0.0;
    TAudioSourceOptions fOptions;
};
