#pragma once

// TStartNextPlan: the next item's start queued on the output frame where
// the current item reaches its start-next point, so the transition lands on
// its frame however late the rules hear of it; the rules' start then only
// confirms it. Each rule pass states what it wants (Update); a change of
// the next item, of the point or of the current item's place moves or
// takes back the plan.
//
// Under the playback control's lock; calls the sources (their locks come
// after it).

#include "Foundation/Interface.h"
#include "Playlist/Sources/ScheduledAudioSourceIntf.h"

class IAudioSource;

class TStartNextPlan
{
public:
    struct TRequest
    {
        // Both null: nothing is to be planned.
        TRef<IAudioSource> Current;
        TRef<IAudioSource> Next;
        // Seconds of the current source where the next starts.
        double Point = 0.0;
    };

    // Plans, moves or takes back the plan to match iRequest. The current
    // source may not have played a frame yet: the plan waits for the next
    // call. A start that had happened already when it was to be taken back
    // is silenced by the source.
    void Update(const TRequest& iRequest);
    // The next source the plan is for; null when none.
    IAudioSource* PlannedNext() const { return fNext.Get(); }
    // The frame planned; Frame -1 when none.
    const TOutputFrame& PlannedFrame() const { return fFrame; }

private:
    void Cancel();

    TRef<IAudioSource> fNext;
    TOutputFrame fFrame;
};
