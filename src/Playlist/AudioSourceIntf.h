#pragma once

// The audio-source view of an item: what plays one item (or a
// multi-playlist) into a sink, and the sink it plays into. Positions and
// durations are seconds, gains dB.

#include "Classes/ObservableIntf.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QtGlobal>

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

// Plays one item (or a multi-playlist) into a sink. The playing controls
// (start, stop, fades, gains, attach) are those of TBaseAudioSource
// (Playlist/BaseAudioSource.h) for now.
class IAudioSource : public virtual IInterface
{
    KV_INTERFACE_ID("{7FAC23EA-330F-4A85-95DA-E5A69B0EE436}")
public:
    virtual bool IsCueable() const = 0;
    // Seconds. GetDuration raises EMessage "Source is not cueable" for a
    // source whose length is open.
    virtual double GetDuration() const = 0;
    virtual double GetPosition() const = 0;

protected:
    ~IAudioSource() override = default;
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
