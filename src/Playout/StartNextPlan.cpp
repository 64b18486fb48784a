#include "Playout/StartNextPlan.h"

#include "Playlist/Sources/AudioSourceIntf.h"

void TStartNextPlan::Update(const TRequest& iRequest)
{
    const TRef<IScheduledAudioSource> current = Query<IScheduledAudioSource>(iRequest.Current.Get());
    const TRef<IScheduledAudioSource> next = Query<IScheduledAudioSource>(iRequest.Next.Get());
    TOutputFrame frame;
    if (!current || !next || !current->GetOutputFrameAt(iRequest.Point, frame)) {
        // A current source that has not played yet keeps a plan made for
        // the same next source; everything else takes it back.
        if (!current || !next || iRequest.Next != fNext)
            Cancel();
        return;
    }
    if (iRequest.Next == fNext && frame.Mixer == fFrame.Mixer && frame.Frame == fFrame.Frame)
        return;
    if (iRequest.Next != fNext)
        Cancel();
    if (next->PlanStart(frame)) {
        fNext = iRequest.Next;
        fFrame = frame;
    } else {
        fNext = nullptr;
        fFrame = {};
    }
}

void TStartNextPlan::Cancel()
{
    const TRef<IAudioSource> next = std::move(fNext);
    fNext = nullptr;
    fFrame = {};
    // A start that happened already is silenced again by the source.
    if (const TRef<IScheduledAudioSource> scheduled = Query<IScheduledAudioSource>(next.Get()))
        scheduled->CancelPlannedStart();
}
