#pragma once

// A source control drives one playing audio source on behalf of a player:
// play, pause, stop, fades, End Mon, the item's cue markers and the player's
// timing points. It reports through messages only (MSG_SOURCECONTROL_...),
// never by calling its owner. Times are seconds, volumes dB.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

class IAudioSource;
class ILevelInfo;
class IPlaylistItem;

KV_ENUM(TSourceControlState, quint8, scsStopped, scsPlaying, scsPaused, scsFading, scsEOF)
KV_ENUM(TSourceControlOption, quint8, scoAutoFadeOut, scoAutoCueOut, scoAutoRewind, scoLoop, scoLogging,
        scoWorkActionLists)
using TSourceControlOptions = TSet<TSourceControlOption>;

class ISourceControl : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{5E8B2D41-93C7-4A06-B1F5-7D2C0E9A4B38}")
public:
    virtual TRef<IPlaylistItem> GetItem() const = 0;
    virtual TRef<IAudioSource> GetSource() const = 0;
    virtual TRef<ILevelInfo> GetLevelInfo() const = 0;
    virtual bool IsCueable() const = 0;
    // The source is playing.
    virtual bool IsPlaying() const = 0;
    // 0 for sources that are not cueable.
    virtual double GetDuration() const = 0;
    virtual double GetPosition() const = 0;
    virtual void SetPosition(double iValue) = 0;
    virtual TSourceControlState GetState() const = 0;
    virtual TSourceControlOptions GetOptions() const = 0;
    virtual void SetOptions(TSourceControlOptions iValue) = 0;
    // The instance's time (with its correction) at the last Play.
    virtual TDateTime GetStartTime() const = 0;
    virtual double GetStartPosition() const = 0;
    virtual qint64 GetStartTickCount() const = 0;
    virtual float GetVolume() const = 0;
    virtual void SetVolume(float iValue) = 0;
    // 0: no end-of-file warning.
    virtual double GetEOFWarning() const = 0;
    virtual void SetEOFWarning(double iValue) = 0;
    // 0: the instance's default.
    virtual double GetFadeDuration() const = 0;
    virtual void SetFadeDuration(double iValue) = 0;
    virtual double GetPreroll() const = 0;
    virtual void SetPreroll(double iValue) = 0;
    // 0: no next-item preroll point.
    virtual double GetNextItemPreroll() const = 0;
    virtual void SetNextItemPreroll(double iValue) = 0;
    // Seconds since the last Play, pauses included.
    virtual double GetPlaybackDuration() const = 0;
    virtual bool IsAfterStartNext() const = 0;
    virtual bool IsAfterEOFWarning() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void FadeOut() = 0;
    // Plays the last iDuration seconds before the effective end (negative:
    // the instance's End Mon duration).
    virtual void EndMon(double iDuration) = 0;

protected:
    ~ISourceControl() override = default;
};
