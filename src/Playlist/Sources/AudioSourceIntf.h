#pragma once

// The audio-source view of an item: what plays one item (or a
// multi-playlist) into a sink, and the sink it plays into. Positions and
// durations are seconds, gains dB.

#include "Classes/Objects/ObservableIntf.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QString>
#include <QtGlobal>

class ICueData;
class IEnvelope;
class IPlaybackDevice;
class IPlaylistItem;

KV_ENUM(TAudioSourceOption, quint8, asoLogging, asoWorkActionLists, asoLoop, asoWarning)
using TAudioSourceOptions = TSet<TAudioSourceOption>;

KV_ENUM(TAudioSourceCapability, quint8, ascCueable, ascDynamicTitle, ascCueMode, ascLoop)
using TAudioSourceCapabilities = TSet<TAudioSourceCapability>;

// A mixer of the audio engine and the count of sources playing on it.
// Observers hear MSG_MIXER_ACTIVE when the first source starts and
// MSG_MIXER_INACTIVE when the last one stops. A multi-region sink carries
// its regions side by side: its channels fall into GetRegionCount equal
// groups, region 0 (the main programme) first.
class IAudioSink : public virtual IObservable
{
    KV_INTERFACE_ID("{0D6B3A52-8E41-4C7F-9B25-3F18C6E7A904}")
public:
    virtual int GetChannelCount() const = 0;
    virtual int GetSamplerate() const = 0;
    virtual int GetRegionCount() const = 0;
    // GetChannelCount div GetRegionCount.
    virtual int GetChannelsPerRegion() const = 0;
    // The audio layer's handle of the mixer the sources add their channels to.
    virtual quint32 GetHandle() const = 0;
    virtual bool IsMuted() const = 0;
    // A source adds 1 when it starts playing on the sink and takes 1 when it
    // pauses or stops. A decrement never takes the count below 0.
    virtual void IncActiveSourceCount(int iIncrement) = 0;
    virtual void DecActiveSourceCount(int iIncrement) = 0;

protected:
    ~IAudioSink() override = default;
};

// Plays one item (or a multi-playlist) into a sink: the playing form of an
// item, made by its BuildSource. The source control attaches it, starts,
// pauses, stops and fades it and hears its events (MSG_AUDIOSOURCE_...).
// TBaseAudioSource (Playlist/BaseAudioSource.h) is the base of all of them.
class IAudioSource : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{7FAC23EA-330F-4A85-95DA-E5A69B0EE436}")
public:
    // The old sink is detached first; null only detaches.
    virtual void Attach(IAudioSink* iSink) = 0;
    virtual void Detach() = 0;
    // Given at creation, never replaced.
    virtual TRef<IPlaylistItem> GetItem() const = 0;
    // The region the play is logged in.
    virtual quint8 GetRegion() const = 0;
    virtual void SetRegion(quint8 iValue) = 0;
    virtual TAudioSourceCapabilities GetCapabilities() const = 0;
    // As last set (also those the source never applies).
    virtual TAudioSourceOptions GetOptions() const = 0;
    virtual void SetOptions(TAudioSourceOptions iValue) = 0;
    // dB, 0 unchanged; the engine applies the sum of both.
    virtual double GetAmplification() const = 0;
    virtual void SetAmplification(double iValue) = 0;
    virtual double GetVolume() const = 0;
    virtual void SetVolume(double iValue) = 0;
    // Seconds.
    virtual double GetPreroll() const = 0;
    virtual void SetPreroll(double iValue) = 0;
    virtual double GetNextItemPreroll() const = 0;
    virtual void SetNextItemPreroll(double iValue) = 0;
    virtual bool GetIsPlaying() const = 0;
    // Only a change of the playing state has effects.
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Only while playing; MSG_AUDIOSOURCE_ENDOFFADE tells its end.
    virtual void FadeOut(double iDuration) = 0;
    // Cueable items go back to their cue-in.
    virtual void Reset() = 0;
    // Plays on a new sink of iDevice from now on; a device that cannot be
    // opened raises and leaves the old sink.
    virtual void ChangeDevice(IPlaybackDevice* iDevice) = 0;
    // Makes the own cue data equal to iValue (null empties it).
    virtual void SetCueData(const ICueData* iValue) = 0;
    // Seconds. Sources that are not cueable raise EMessage "Source is not cueable".
    virtual double GetDuration() const = 0;
    virtual double GetPosition() const = 0;
    virtual void SetPosition(double iValue) = 0;
    // Semitones.
    virtual double GetPitch() const = 0;
    virtual void SetPitch(double iValue) = 0;
    // Percent.
    virtual double GetTempo() const = 0;
    virtual void SetTempo(double iValue) = 0;
    // Null removes the envelope.
    virtual void SetVolumeEnvelope(IEnvelope* iValue) = 0;
    // The one level object the source hands out.
    virtual TRef<ILevelInfo> GetLevelInfo() const = 0;
    // Sources without ascDynamicTitle raise EMessage "Source does not
    // support dynamic titles.".
    virtual QString GetDynamicTitle() const = 0;
    virtual bool IsCueable() const = 0;
    // The file grows while it plays.
    virtual bool IsGrowing() const = 0;
    // Audition at iPosition (seconds); only sources with ascCueMode do anything.
    virtual void CueModeOn(double iPosition) = 0;
    virtual void CueModeOff() = 0;

protected:
    ~IAudioSource() override = default;
};

// An item that wants to know when its source starts a logged play.
class INotifyItemStarted : public virtual IInterface
{
    KV_INTERFACE_ID("{92B4E0D7-3C61-4F85-A7D2-1E8F5B6C0A49}")
public:
    virtual void ItemStarted(IAudioSource* iSource) = 0;

protected:
    ~INotifyItemStarted() override = default;
};

class IMultiPlaylist;

// A source that plays a multi-item view (a container's tracks) as one item.
class IMultiAudioSource : public virtual IAudioSource
{
    KV_INTERFACE_ID("{B3D81F64-2E95-4C07-A6F1-7C0E4B92D5A3}")
public:
    // Seconds. The latest item start before the current position (0 when
    // none), less iBefore, not below 0; iFrom is not used.
    virtual double FindPreviousOffset(double iFrom, double iBefore) = 0;
    // The earliest item start after the current position (else the
    // duration), less iBefore, not below 0.
    virtual double FindNextOffset(double iFrom, double iBefore) = 0;
    virtual double GetItemOffset(int iIndex) const = 0;
    // Takes the view's new offsets and cue points without moving the position.
    virtual void SyncPlaylist(IMultiPlaylist* iPlaylist) = 0;

protected:
    ~IMultiAudioSource() override = default;
};
