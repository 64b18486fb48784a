#pragma once

// TBaseSourceControl: plays one audio source on one sink for a player. It
// follows the item's markers (start next, fade out, cue out, loop), puts
// the end-of-file warning and next-item preroll points into the source's
// cue data, and tells its observers what happened (MSG_SOURCECONTROL_...).
// The on-air, PFL and external PFL controls differ only in their default
// options and hooks.
//
// Served on the shared "Default" dispatch queue. Own lock; callers (players)
// hold theirs first, and it never calls back into them: lock order player,
// source control, audio source.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/CuePositionTypes.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/ItemFirstMessageLock.h"
#include "Playout/SourceControlIntf.h"

#include <vector>

class IEOFWarningCueDataItem;
class INextItemPrerollCueDataItem;

class TBaseSourceControl : public TUpdateObject, public virtual ISourceControl
{
    KV_CLASS(TBaseSourceControl, TUpdateObject)

public:
    // Attaches iSource to iSink; raises what the source raises.
    TBaseSourceControl(IInstanceData* iInstance, TRef<IAudioSink> iSink, TRef<IAudioSource> iSource);

    TRef<IPlaylistItem> GetItem() const override;
    TRef<IAudioSource> GetSource() const override;
    TRef<ILevelInfo> GetLevelInfo() const override;
    bool IsCueable() const override;
    bool IsPlaying() const override;
    double GetDuration() const override;
    double GetPosition() const override;
    void SetPosition(double iValue) override;
    TSourceControlState GetState() const override;
    TSourceControlOptions GetOptions() const override;
    void SetOptions(TSourceControlOptions iValue) override;
    TDateTime GetStartTime() const override;
    double GetStartPosition() const override;
    qint64 GetStartTickCount() const override;
    float GetVolume() const override;
    void SetVolume(float iValue) override;
    double GetEOFWarning() const override;
    void SetEOFWarning(double iValue) override;
    double GetFadeDuration() const override;
    void SetFadeDuration(double iValue) override;
    double GetPreroll() const override;
    void SetPreroll(double iValue) override;
    double GetNextItemPreroll() const override;
    void SetNextItemPreroll(double iValue) override;
    double GetPlaybackDuration() const override;
    bool IsAfterStartNext() const override;
    bool IsAfterEOFWarning() const override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void FadeOut() override;
    void EndMon(double iDuration) override;

    // A fade-out planned on the source's own frames: from iPosition
    // (seconds of the source) over the duration FadeOut would take, where
    // the source then ends; the later FadeOut only confirms it. Negative:
    // taken back (the item's own automatic fade holds again).
    void PlanFadeOutAt(double iPosition);

    // Where the timing points lie now (seconds of the file).
    double GetEOFWarningPosition() const;
    double GetNextItemPrerollPosition() const;

protected:
    ~TBaseSourceControl() override;

    // Attaches, reads the duration, makes the timing points, observes item
    // and source, InitDefaults, applies the item's settings.
    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // A delivery takes the item's lock (its playlist's, which comes before
    // this control's) before its own, each without waiting where the
    // delivery must not wait, so a handler reading the item never waits for
    // the playlist while it holds this control (a player or the prebuffer
    // holding the playlist waits for this control).
    bool LockForMessage() override;
    bool TryLockForMessage() override;
    void UnlockAfterMessage() override;

    // Hooks, inside an update.
    virtual void InitDefaults();
    // After a play started / after playing ended.
    virtual void DoStarted();
    virtual void DoStopped();
    virtual void CuePositionReached(TCuePositionType iType);

    void SetState(TSourceControlState iValue);
    // Under the lock.
    IPlaylistItem* Item() const { return fItem.Get(); }
    TSourceControlState State() const { return fState; }
    // Seconds since the last Play, by the tick.
    double SecondsSincePlay() const;

private:
    void ApplyItemSettings();
    void PlaceTimingPoints();
    void FadeOutEx(bool iAutomatic);
    // The duration a fade-out from iPosition takes (iAutomatic: the item's
    // own, to its fade end).
    double FadeOutDuration(double iPosition, bool iAutomatic) const;
    void EndOfSource();
    void EndOfFade();
    void RestartLoop();
    // Loops are ours to restart: looping on, a cueable item, a source
    // that does not loop by itself.
    bool RestartsLoops() const;
    void SendEOF();
    void ApplySourceOptions();
    // The automatic fade-out on the source's own frames (scoAutoFadeOut,
    // not looping, a fade-out point): the marker then only confirms it.
    void PlanAutoFade();

    TRef<IAudioSource> fSource;
    TRef<IPlaylistItem> fItem;
    TRef<IAudioSink> fSink;
    bool fIsCueable = false;
    TSourceControlState fState = scsStopped;
    TSourceControlOptions fOptions;
    double fEOFWarning = 0.0;
    double fEOFWarningPosition = 0.0;
    TRef<IEOFWarningCueDataItem> fEOFWarningCueDataItem;
    double fDuration = 0.0;
    TDateTime fStartTime;
    double fStartPosition = 0.0;
    qint64 fStartTickCount = 0;
    float fVolume = 0.0f;
    bool fAfterStartNext = false;
    double fFadeDuration = 0.0;
    double fPreroll = 0.0;
    double fNextItemPreroll = 0.0;
    TRef<INextItemPrerollCueDataItem> fNextItemPrerollCueDataItem;
    bool fDeleting = false;
    bool fAutoFadePlanned = false;
    // The levels of the item's lock the deliveries hold now, one per
    // entry (a delivery may enter more than once), each with whether it
    // took the item.
    TItemFirstMessageLock fItemLock;
    // The position a planned fade-out begins at; negative: none.
    double fPlannedFadeAt = -1.0;
    // The fade the source plays by itself now begins there (planned or the item's own).
    double fSourceFadeFrom = -1.0;
};

// On-air playback: playlist and cart players, prebuffering, stream monitors.
// Reports every marker (MSG_ONAIRSOURCECONTROL_MARKER [item, type]) and sets
// the instance's time correction when an item with pioAdjustTime and a hard
// or soft fixed time starts.
class TOnAirSourceControl : public TBaseSourceControl
{
    KV_CLASS(TOnAirSourceControl, TBaseSourceControl)

public:
    using TBaseSourceControl::TBaseSourceControl;

protected:
    ~TOnAirSourceControl() override = default;

    void InitDefaults() override;
    void DoStarted() override;
    void CuePositionReached(TCuePositionType iType) override;
    // The local time of day (days); a hook so the adjustment can be checked.
    virtual double CurrentTimeOfDay() const;
};

// Pre-fade listening in a player: counts itself in the instance's PFL count
// while it plays (MSG_PFLSOURCECONTROL_START / _STOP [item, count]).
class TPFLSourceControl : public TBaseSourceControl
{
    KV_CLASS(TPFLSourceControl, TBaseSourceControl)

public:
    using TBaseSourceControl::TBaseSourceControl;

protected:
    ~TPFLSourceControl() override = default;

    void InitDefaults() override;
    void DoStarted() override;
    void DoStopped() override;
};

// Pre-fade listening outside the players: as PFL, and also counted in the
// instance's external PFL count (MSG_EXTPFLSOURCECONTROL_START / _STOP).
class TExtPFLSourceControl : public TPFLSourceControl
{
    KV_CLASS(TExtPFLSourceControl, TPFLSourceControl)

public:
    using TPFLSourceControl::TPFLSourceControl;

protected:
    ~TExtPFLSourceControl() override = default;

    void DoStarted() override;
    void DoStopped() override;
};
