#pragma once

// Sources whose audio can be started and ended on frames of their output,
// ahead of time: a transition known in advance is queued on its frame
// instead of being relayed when it is due (the source's Start, Stop and
// messages then only confirm what the audio did already).

#include "Foundation/Interface.h"

#include <QtGlobal>

// A frame of an output mixer: the mixer's handle, its rate and its own frame.
struct TOutputFrame
{
    quint32 Mixer = 0;
    quint32 Rate = 0;
    qint64 Frame = -1;
};

class IScheduledAudioSource : public virtual IInterface
{
    KV_INTERFACE_ID("{5C0E2B71-94D3-4E8A-B6F5-3A17C9D04E22}")
public:
    // Where the audio at iPosition (seconds of the source) goes out, in
    // frames of the mixer playing it, as its last render saw it; false while
    // it has not played yet.
    virtual bool GetOutputFrameAt(double iPosition, TOutputFrame& oFrame) const = 0;
    // The frame of the mixer this source is attached to that is heard at
    // iSteadyNs (std::chrono::steady_clock, ns): from the wall clock of its
    // output's last render, less the latency the output reports; false
    // while no output renders it.
    virtual bool GetOutputFrameAtTime(qint64 iSteadyNs, TOutputFrame& oFrame) const = 0;
    // The first frame of the mixer this source is attached to that no
    // render has taken yet: where the next block begins. False when it is
    // in no mixer.
    virtual bool GetNextOutputFrame(TOutputFrame& oFrame) const = 0;
    // The position (seconds of the source) that goes out on iFrame, as the
    // last render saw it; false while it has not played yet.
    virtual bool GetPositionAtOutputFrame(const TOutputFrame& iFrame, double& oPosition) const = 0;
    // An attached source that does not play starts its audio on iFrame
    // (taken over to its own mixer's frames where that is another). Start
    // afterwards does the bookkeeping and starts at once if the frame has
    // not come; false when it cannot be planned (no sink, playing).
    virtual bool PlanStart(const TOutputFrame& iFrame) = 0;
    // Takes a planned start back; false when the audio had started, which
    // is then silenced and goes back to its beginning.
    virtual bool CancelPlannedStart() = 0;
    // The audio stops at the item's cue-out by itself, which then ends the
    // source as its end would (not while it loops).
    virtual void SetStopAtCueOut(bool iValue) = 0;
    // The audio fades out by itself on its own frames: full level up to
    // iFrom, a linear fall to silence at iTo (seconds of the item), where
    // it ends as at a stop at the cue-out (not while it loops). iTo <= iFrom
    // takes the fade away.
    virtual void SetAutoFadeOut(double iFrom, double iTo) = 0;

protected:
    ~IScheduledAudioSource() override = default;
};
