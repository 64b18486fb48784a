/*
 * Takes one audio source through the states stopped, playing, fading, paused and EOF. Calls from a
 * player enter through RunInUpdate, while the end, fade and marker messages of the source and the
 * changes of the item arrive in DoProcessMessage; both ways lead to SetState, the start and stop
 * hooks and NotifyObservers. An item change places the timing points and plans the automatic fade
 * again, so the source follows the item. AfterConstruction has to come first, as it attaches the
 * sink and makes the two cue data items that PlaceTimingPoints uses. The derived controls add
 * their counting and messages in the hooks.
 */
#include "Playout/BaseSourceControl.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TickCount.h"
#include "Playlist/Items/CueData/CueData.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/ScheduledAudioSourceIntf.h"
#include "Playout/PlayoutCueDataItems.h"

#include <QTime>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

// The flag SetVolume passes to MarkChanged, where the other changes here pass cAllChanges.
constexpr quint32 cVolumeChange = 1;

QVariant ItemVariant(IPlaylistItem* iItem)
{
    // The variant holds exactly TRef<IInterface>, so a receiver has to unpack that type and not
    // IPlaylistItem.
    return QVariant::fromValue(TRef<IInterface>(iItem));
}

} // namespace

KV_DEFINE_CLASS(TBaseSourceControl, [](TClassInfoBuilder<TBaseSourceControl>& b) {
    b.Implements<ISourceControl>();
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ChangeMessageAttribute(MSG_SOURCECONTROL_CHANGE));
})
KV_DEFINE_CLASS(TOnAirSourceControl, [](TClassInfoBuilder<TOnAirSourceControl>&) {})
KV_DEFINE_CLASS(TPFLSourceControl, [](TClassInfoBuilder<TPFLSourceControl>&) {})
KV_DEFINE_CLASS(TExtPFLSourceControl, [](TClassInfoBuilder<TExtPFLSourceControl>&) {})

TBaseSourceControl::TBaseSourceControl(IInstanceData* iInstance, TRef<IAudioSink> iSink, TRef<IAudioSource> iSource)
    : TUpdateObject(iInstance), fSource(std::move(iSource)), fSink(std::move(iSink))
{
    // Set only here, so the lock and unlock calls of a delivery work on the same item. It stays
    // null for a source without an item.
    if (fSource)
        fItem = fSource->GetItem();
}

TBaseSourceControl::~TBaseSourceControl() = default;

void TBaseSourceControl::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // Raised here and not in the constructor, which accepts a null source and just leaves the item
    // empty.
    if (!fSource)
        throw EMessage(QStringLiteral("No audio source"));
    const TUpdateScope<TBaseSourceControl> update(*this);
    fSource->Attach(fSink.Get());
    // True only with an item, which is why code guarded by fIsCueable uses fItem without a null
    // test.
    fIsCueable = fItem && fItem->IsCueable();
    if (fIsCueable) {
        // Placed at the cue-in once, by ApplyItemSettings below: a seek of
        // a source nobody plays yet is not repeated.
        fDuration = fSource->GetDuration();
        // Written before the control observes the item, so its own change does not come back as an
        // item change.
        fItem->SetDuration(fDuration);
    } else {
        fDuration = 0.0;
    }
    // PlaceTimingPoints uses both cue data items without a null test, so they exist before
    // observing starts and before ApplyItemSettings runs.
    fEOFWarningCueDataItem = MakeInstanceObject<TEOFWarningCueDataItem>(Instance());
    fNextItemPrerollCueDataItem = MakeInstanceObject<TNextItemPrerollCueDataItem>(Instance());
    if (fItem)
        MessageQueue()->BeginObserve(fItem.Get());
    MessageQueue()->BeginObserve(fSource.Get());
    InitDefaults();
    // Needed besides InitDefaults: the base hook sets nothing, and SetOptions returns early when
    // the options stay the same, so the source might otherwise never get its options.
    ApplySourceOptions();
    ApplyItemSettings();
}

void TBaseSourceControl::BeforeDestroy()
{
    {
        const TUpdateScope<TBaseSourceControl> update(*this);
        // From here on DoProcessMessage drops what is still delivered.
        fDeleting = true;
        // Ends a running playback for the hooks, so that a PFL count raised in DoStarted is
        // lowered again. This happens here because a destructor of this class would no longer
        // reach the override of a derived class.
        if (fState == scsPlaying || fState == scsFading)
            DoStopped();
        MarkDeleting();
    }
    if (MessageQueue()) {
        if (fItem)
            MessageQueue()->EndObserve(fItem.Get());
        if (fSource)
            MessageQueue()->EndObserve(fSource.Get());
    }
    // Only the source is let go. The item stays, as the message lock functions still pass it on.
    fSource = nullptr;
    TUpdateObject::BeforeDestroy();
}

// ---- deliveries ----

bool TBaseSourceControl::LockForMessage()
{
    return fItemLock.Lock(
        fItem.Get(), [&] { return TUpdateObject::LockForMessage(); }, [&] { return IsDeleting(); });
}

bool TBaseSourceControl::TryLockForMessage()
{
    return fItemLock.TryLock(fItem.Get(), [&] { return TUpdateObject::TryLockForMessage(); });
}

void TBaseSourceControl::UnlockAfterMessage()
{
    fItemLock.Unlock(fItem.Get(), [&] { TUpdateObject::UnlockAfterMessage(); });
}

// ---- hooks ----

void TBaseSourceControl::InitDefaults() {}
void TBaseSourceControl::DoStarted() {}
// The callers run this only on leaving playing or fading, so an override can undo what DoStarted
// did. It comes before the state change in Pause and after it in EndOfSource, so an override must
// not depend on State().
void TBaseSourceControl::DoStopped() {}

void TBaseSourceControl::CuePositionReached(TCuePositionType iType)
{
    switch (iType) {
    case ptLoopOut:
        if (RestartsLoops())
            RestartLoop();
        break;
    case ptStartNext:
        NotifyObservers(MSG_SOURCECONTROL_STARTNEXT, {}, {});
        fAfterStartNext = true;
        MarkChanged(cAllChanges);
        break;
    case ptFadeOut:
        // A looping control does not fade at the marker, since the audio goes on from the loop
        // start.
        if (fState == scsPlaying && fOptions.Contains(scoAutoFadeOut) && !fOptions.Contains(scoLoop)) {
            if (fAutoFadePlanned) {
                // The audio fades on its own frames already: only the state follows.
                SetState(scsFading);
                NotifyObservers(MSG_SOURCECONTROL_FADE, {}, {});
            } else {
                // Reached when the source cannot schedule the fade itself or the item's fade range
                // was unusable; the fade then starts from the current position.
                FadeOutEx(true);
            }
        }
        break;
    case ptCueOut:
        if ((fState == scsPlaying || fState == scsFading) && fOptions.Contains(scoAutoCueOut)) {
            // A fade may have lowered the source's volume. It is put back before the audio loops,
            // rewinds or waits at the end.
            fSource->SetVolume(fVolume);
            if (RestartsLoops()) {
                RestartLoop();
            } else {
                // Looping wins over the end: observers hear of EOF only when no restart took
                // place.
                SendEOF();
                if (fOptions.Contains(scoAutoRewind)) {
                    Stop();
                } else {
                    // Paused and not stopped, so the source is not rewound. Play does nothing in
                    // scsEOF; SetPosition or EndMon first turns it into scsPaused, or Stop into
                    // scsStopped.
                    fSource->Pause();
                    DoStopped();
                    SetState(scsEOF);
                }
            }
        }
        break;
    default:
        break;
    }
}

// ---- state ----

void TBaseSourceControl::SetState(TSourceControlState iValue)
{
    // Setting the same state again marks no change.
    if (fState == iValue)
        return;
    fState = iValue;
    MarkChanged(cAllChanges);
}

double TBaseSourceControl::SecondsSincePlay() const
{
    // A start tick of 10000 and a tick of 12500 now give 2.5 seconds. Play sets the start tick
    // anew, also after a pause, while a loop restarted by RestartLoop keeps counting from the last
    // Play.
    return double(qint64(TickCount64()) - fStartTickCount) / 1000.0;
}

void TBaseSourceControl::SendEOF()
{
    NotifyObservers(MSG_SOURCECONTROL_EOF, {SecondsSincePlay()}, {});
}

bool TBaseSourceControl::RestartsLoops() const
{
    // A source with ascLoop is left alone because ApplySourceOptions already hands it asoLoop.
    return fOptions.Contains(scoLoop) && fIsCueable && !fSource->GetCapabilities().Contains(ascLoop);
}

void TBaseSourceControl::RestartLoop()
{
    // Without a loop-in point the source goes back by Reset, to where a stopped source waits.
    // Neither the state nor the hooks are touched, so a loop round counts as the same playback.
    const double loopIn = fItem->GetEffectiveCuePosition(ptLoopIn);
    if (loopIn > 0)
        fSource->SetPosition(loopIn);
    else
        fSource->Reset();
    fSource->SetVolume(fVolume);
    fSource->Start();
}

void TBaseSourceControl::ApplySourceOptions()
{
    // Starts from the source's present options, so those not mapped below keep their value.
    TAudioSourceOptions options = fSource->GetOptions();
    const auto map = [&](TSourceControlOption iFrom, TAudioSourceOption iTo) {
        if (fOptions.Contains(iFrom))
            options.Include(iTo);
        else
            options.Exclude(iTo);
    };
    map(scoLogging, asoLogging);
    map(scoWorkActionLists, asoWorkActionLists);
    map(scoLoop, asoLoop);
    fSource->SetOptions(options);
    // The audio ends on the cue-out frame itself; the marker then only confirms.
    if (const TRef<IScheduledAudioSource> scheduled = Query<IScheduledAudioSource>(fSource.Get()))
        scheduled->SetStopAtCueOut(fOptions.Contains(scoAutoCueOut));
    // Both scoAutoFadeOut and scoLoop decide on the fade, so new options need a new plan.
    PlanAutoFade();
}

void TBaseSourceControl::PlanAutoFade()
{
    // Without this interface fAutoFadePlanned stays false and fSourceFadeFrom negative, so the
    // fade is started by the marker or by FadeOut.
    const TRef<IScheduledAudioSource> scheduled = Query<IScheduledAudioSource>(fSource.Get());
    if (!scheduled)
        return;
    // The range 0 to 0 stands for no fade.
    double from = 0.0;
    double to = 0.0;
    if (fItem && fIsCueable && fOptions.Contains(scoAutoFadeOut) && !fOptions.Contains(scoLoop)) {
        // With a fade-out point at 170, a fade end at 175 and 172 seconds of audio, the fade runs
        // from 170 to 172. A point at 0, or at 180 behind the end of the audio, gives no fade.
        from = fItem->GetEffectiveCuePosition(ptFadeOut);
        // As the fade the marker would start: to the fade end, at most to
        // the end of the audio.
        to = std::min(fItem->GetFadeEnd(), fSource->GetDuration());
        if (from <= 0.0 || to <= from)
            from = to = 0.0;
    }
    // Set before a planned fade may replace the range, so it tells only whether the item's own
    // fade is usable.
    fAutoFadePlanned = to > from;
    // A planned fade that comes first takes the place of the item's own.
    if (fIsCueable && fPlannedFadeAt >= 0.0 && (!fAutoFadePlanned || fPlannedFadeAt < from)) {
        // With the item's fade at 170, a fade planned at 160 replaces it and one planned at 172
        // does not. The least length of 0.001 keeps the range from being empty when
        // FadeOutDuration returns 0, as at the very end of the audio.
        from = fPlannedFadeAt;
        to = from + std::max(FadeOutDuration(from, false), 0.001);
    }
    scheduled->SetAutoFadeOut(from, to);
    // FadeOutEx compares with this to see whether the source already fades by itself.
    fSourceFadeFrom = to > from ? from : -1.0;
}

void TBaseSourceControl::PlanFadeOutAt(double iPosition)
{
    // Every negative position becomes -1, so taking back a plan twice is seen as no change. Taking
    // it back during a fade is ignored, as planning again would change the range under the running
    // fade.
    RunInUpdate([&] {
        const double position = iPosition < 0.0 ? -1.0 : iPosition;
        // A fade that runs stays.
        if (position == fPlannedFadeAt || (position < 0.0 && fState == scsFading))
            return;
        fPlannedFadeAt = position;
        PlanAutoFade();
    });
}

double TBaseSourceControl::FadeOutDuration(double iPosition, bool iAutomatic) const
{
    // The first positive value counts: the item's fade duration, then this control's, then the
    // instance's default.
    double duration = fItem ? fItem->GetFadeDuration() : 0.0;
    if (duration <= 0)
        duration = fFadeDuration > 0 ? fFadeDuration : Instance()->GetDefaultFadeDuration();
    // The fade must end with the audio: 3 seconds asked for at 170 of 172 become 2. An automatic
    // fade at 170 with its fade end at 175 first becomes 5 and then also 2. A looping control
    // keeps the full length, as its audio does not stop at the end.
    if (fIsCueable && !fOptions.Contains(scoLoop)) {
        if (iAutomatic)
            duration = fItem->GetFadeEnd() - iPosition;
        duration = std::min(duration, fSource->GetDuration() - iPosition);
    }
    return std::max(0.0, duration);
}

void TBaseSourceControl::ApplyItemSettings()
{
    if (!fItem)
        return;
    // Applied to items that are not cueable too; everything after the next test needs positions.
    fSource->SetAmplification(fItem->GetAmplification());
    if (!fIsCueable)
        return;
    PlaceTimingPoints();
    PlanAutoFade();
    // A stopped source waits at the cue-in: placed again only when it is
    // elsewhere (a seek of a source nobody plays waits for its decoder).
    if (fState == scsStopped
        && std::abs(fSource->GetPosition() - std::max(0.0, fItem->GetEffectiveCuePosition(ptCueIn))) > 1e-6)
        fSource->Reset();
    // Asks the source itself, whereas fIsCueable tells of the item as it was at construction.
    if (fSource->IsCueable()) {
        fSource->SetTempo(fItem->GetTempo());
        fSource->SetPitch(fItem->GetPitch());
        const TRef<IEnvelope> envelope = fItem->GetVolumeEnvelope();
        fSource->SetVolumeEnvelope(envelope.Get());
    }
}

void TBaseSourceControl::PlaceTimingPoints()
{
    // With the playback end at 200 and a warning of 15 seconds the point lies at 185. With
    // goOutroEOFWarning and an outro at 190 it lies at 175. A warning longer than the audio before
    // it lands on 0.
    const double playbackEnd = fItem->GetEffectivePlaybackEnd();
    double referenceEnd = playbackEnd;
    if (Instance()->GetOptions().Contains(goOutroEOFWarning)) {
        const double outro = fItem->GetEffectiveCuePosition(ptOutro);
        if (outro > 0)
            referenceEnd = outro;
    }
    fEOFWarningPosition = std::max(0.0, referenceEnd - fEOFWarning);
    fEOFWarningCueDataItem->SetPosition(fEOFWarningPosition);

    // A new list each time, so this control's own points reach the source without being added to
    // the item's cue data, and old ones do not pile up.
    const TRef<TCueData> cueData = MakeInstanceObject<TCueData>(Instance());
    if (const TRef<ICueData> own = fItem->GetCueData()) {
        // The enumerator walks a snapshot taken under the list's lock.
        if (const TRef<ICueDataEnumerator> items = own->GetCueDataEnumerator()) {
            while (items->MoveNext())
                cueData->Add(items->GetCurrentItem().Get());
        } else {
            for (int index = 0; index < own->GetCount(); ++index)
                cueData->Add(own->GetItem(index).Get());
        }
    }
    // A warning of 0 adds no marker, although its position is still worked out.
    if (fEOFWarning > 0)
        cueData->Add(fEOFWarningCueDataItem.Get());
    if (fNextItemPreroll > 0) {
        // Counted back from the playback end even when the warning refers to the outro.
        fNextItemPrerollCueDataItem->SetPosition(std::max(0.0, playbackEnd - fNextItemPreroll));
        cueData->Add(fNextItemPrerollCueDataItem.Get());
    }
    fSource->SetCueData(cueData.Get());
}

// ---- reading ----

TRef<IPlaylistItem> TBaseSourceControl::GetItem() const { return LockedRead(fItem); }
TRef<IAudioSource> TBaseSourceControl::GetSource() const { return LockedRead(fSource); }

TRef<ILevelInfo> TBaseSourceControl::GetLevelInfo() const
{
    // Takes its own reference under the lock and asks the source after releasing it. The reference
    // keeps the source alive if the control is destroyed meanwhile.
    const TRef<IAudioSource> source = GetSource();
    return source ? source->GetLevelInfo() : TRef<ILevelInfo>();
}

bool TBaseSourceControl::IsCueable() const { return LockedRead(fIsCueable); }

bool TBaseSourceControl::IsPlaying() const
{
    return RunInRead([&] { return fSource && fSource->GetIsPlaying(); });
}

double TBaseSourceControl::GetDuration() const { return LockedRead(fDuration); }

double TBaseSourceControl::GetPosition() const
{
    // Gives 0 for an item that is not cueable and after the source was let go.
    return RunInRead([&] { return fIsCueable && fSource ? fSource->GetPosition() : 0.0; });
}

TSourceControlState TBaseSourceControl::GetState() const { return LockedRead(fState); }
TSourceControlOptions TBaseSourceControl::GetOptions() const { return LockedRead(fOptions); }
TDateTime TBaseSourceControl::GetStartTime() const { return LockedRead(fStartTime); }
double TBaseSourceControl::GetStartPosition() const { return LockedRead(fStartPosition); }
qint64 TBaseSourceControl::GetStartTickCount() const { return LockedRead(fStartTickCount); }
float TBaseSourceControl::GetVolume() const { return LockedRead(fVolume); }
double TBaseSourceControl::GetEOFWarning() const { return LockedRead(fEOFWarning); }
double TBaseSourceControl::GetFadeDuration() const { return LockedRead(fFadeDuration); }
double TBaseSourceControl::GetPreroll() const { return LockedRead(fPreroll); }
double TBaseSourceControl::GetNextItemPreroll() const { return LockedRead(fNextItemPreroll); }
double TBaseSourceControl::GetEOFWarningPosition() const { return LockedRead(fEOFWarningPosition); }

double TBaseSourceControl::GetNextItemPrerollPosition() const
{
    return RunInRead([&] { return fNextItemPrerollCueDataItem ? fNextItemPrerollCueDataItem->GetPosition() : 0.0; });
}

double TBaseSourceControl::GetPlaybackDuration() const
{
    // Time since the last Play, not a position in the audio: a seek does not change it.
    return RunInRead([&] { return SecondsSincePlay(); });
}

bool TBaseSourceControl::IsAfterStartNext() const { return LockedRead(fAfterStartNext); }

bool TBaseSourceControl::IsAfterEOFWarning() const
{
    return RunInRead([&] {
        // Compares the position each time and keeps no flag, so a seek back before the point makes
        // this false again. It is false while paused.
        return fEOFWarning > 0 && fIsCueable && (fState == scsPlaying || fState == scsFading)
               && fSource->GetPosition() > fEOFWarningPosition;
    });
}

// ---- setting ----

void TBaseSourceControl::SetPosition(double iValue)
{
    RunInUpdate([&] {
        if (!fIsCueable)
            return;
        fSource->SetPosition(iValue);
        // Leaving the end by a seek makes Play possible again, as Play accepts only stopped and
        // paused.
        if (fState == scsEOF)
            SetState(scsPaused);
    });
}

void TBaseSourceControl::SetOptions(TSourceControlOptions iValue)
{
    RunInUpdate([&] {
        if (fOptions == iValue)
            return;
        fOptions = iValue;
        ApplySourceOptions();
        MarkChanged(cAllChanges);
    });
}

void TBaseSourceControl::SetVolume(float iValue)
{
    RunInUpdate([&] {
        if (fVolume == iValue)
            return;
        // Kept even during a fade; a later loop restart or cue-out then gives it to the source.
        fVolume = iValue;
        // A running fade keeps the source's volume.
        if (fState != scsFading)
            fSource->SetVolume(fVolume);
        MarkChanged(cVolumeChange);
    });
}

void TBaseSourceControl::SetEOFWarning(double iValue)
{
    RunInUpdate([&] {
        if (fEOFWarning == iValue)
            return;
        fEOFWarning = iValue;
        // Moves the warning marker by building the source's cue data again.
        ApplyItemSettings();
        MarkChanged(cAllChanges);
    });
}

void TBaseSourceControl::SetFadeDuration(double iValue) { LockedWrite(fFadeDuration, iValue); }
void TBaseSourceControl::SetPreroll(double iValue) { LockedWrite(fPreroll, iValue); }
void TBaseSourceControl::SetNextItemPreroll(double iValue) { LockedWrite(fNextItemPreroll, iValue); }

// ---- playing ----

void TBaseSourceControl::Play()
{
    RunInUpdate([&] {
        // A call while playing, fading or at EOF does nothing, so DoStarted does not run twice for
        // one playback.
        if (fState != scsStopped && fState != scsPaused)
            return;
        fStartTime = Instance()->FakeNow();
        // Read before Start, while the source still stands where playing will begin.
        if (fIsCueable)
            fStartPosition = fSource->GetPosition();
        fAfterStartNext = false;
        fSource->Start();
        // Taken after Start returns, so the time Start needs does not count as played. If Start
        // throws, neither the hook nor the state change happens.
        fStartTickCount = qint64(TickCount64());
        DoStarted();
        SetState(scsPlaying);
    });
}

void TBaseSourceControl::Pause()
{
    RunInUpdate([&] {
        if (fState != scsPlaying && fState != scsFading)
            return;
        fSource->Pause();
        DoStopped();
        SetState(scsPaused);
    });
}

void TBaseSourceControl::Stop()
{
    // Works from any state, so a paused source or one at EOF is rewound as well. The inner scope
    // puts stopping and rewinding into one update of the source.
    RunInUpdate([&] {
        {
            const TUpdateScope<IAudioSource> sourceUpdate(*fSource);
            if (fSource->GetIsPlaying())
                fSource->Stop();
            if (fIsCueable)
                fSource->Reset();
        }
        // From a pause or EOF the hook has already run, so it is not called again.
        if (fState == scsPlaying || fState == scsFading)
            DoStopped();
        SetState(scsStopped);
    });
}

void TBaseSourceControl::FadeOut()
{
    RunInUpdate([&] { FadeOutEx(false); });
}

void TBaseSourceControl::FadeOutEx(bool iAutomatic)
{
    // A second request during a fade is ignored, so the running fade is neither restarted nor
    // reported again.
    if (fState != scsPlaying)
        return;
    const double position = fIsCueable ? fSource->GetPosition() : 0.0;
    // A fade the source plays on its own frames and that is due (the
    // message asking for it comes a little late) is only confirmed.
    constexpr double cPlannedFadeSlack = 0.5;
    // With a source fade from 160, a request at 159.6 is only confirmed, while one at 150 starts a
    // fade at once. Starting another on top of the source's own would change its course.
    if (fIsCueable && fSourceFadeFrom >= 0.0 && position >= fSourceFadeFrom - cPlannedFadeSlack) {
        SetState(scsFading);
        NotifyObservers(MSG_SOURCECONTROL_FADE, {}, {});
        return;
    }
    fSource->FadeOut(FadeOutDuration(position, iAutomatic));
    SetState(scsFading);
    NotifyObservers(MSG_SOURCECONTROL_FADE, {}, {});
}

void TBaseSourceControl::EndMon(double iDuration)
{
    RunInUpdate([&] {
        if (!fIsCueable)
            return;
        // A negative duration asks for the instance's default; 0 is taken as given.
        const double before = iDuration >= 0 ? iDuration : Instance()->GetEndMonDuration();
        {
            const TUpdateScope<IAudioSource> sourceUpdate(*fSource);
            // With the playback end at 200 and 10 seconds, playing goes on at 190. An end at 5
            // gives 0.
            fSource->SetPosition(std::max(0.0, fItem->GetEffectivePlaybackEnd() - before));
            // From the end of the file End Mon plays again, like from a pause.
            if (fState == scsEOF)
                SetState(scsPaused);
            // Play sets the start values and runs DoStarted, so it is left out when the source is
            // already playing.
            if (!fSource->GetIsPlaying())
                Play();
        }
        SetState(scsPlaying);
    });
}

// ---- events ----

void TBaseSourceControl::EndOfSource()
{
    // The end may be reported by the cue-out marker and by the source. Whichever comes second
    // finds the state changed and sends no second EOF.
    if (fState != scsPlaying && fState != scsFading)
        return;
    if (RestartsLoops()) {
        RestartLoop();
        return;
    }
    SendEOF();
    if (fOptions.Contains(scoAutoRewind)) {
        Stop();
    } else {
        // The source ended by itself, so it is not paused here as EndOfFade does.
        SetState(scsEOF);
        DoStopped();
    }
}

void TBaseSourceControl::EndOfFade()
{
    // Playing is accepted too, as a fade on the source's own frames can end before its start was
    // confirmed. Loops are not restarted: a finished fade ends the playback.
    if (fState != scsPlaying && fState != scsFading)
        return;
    SendEOF();
    if (fOptions.Contains(scoAutoRewind)) {
        Stop();
    } else {
        fSource->Pause();
        SetState(scsEOF);
        DoStopped();
    }
}

void TBaseSourceControl::DoProcessMessage(const TMessageRec& iMessage)
{
    if (fDeleting || !fSource)
        return;
    // Whatever the item reports, all its settings are applied again; the message type is not
    // looked at.
    if (fItem && iMessage.Sender == fItem->GetObjectID()) {
        ApplyItemSettings();
        MarkChanged(cAllChanges);
        return;
    }
    if (iMessage.Sender != fSource->GetObjectID())
        return;
    switch (iMessage.MessageType) {
    case MSG_AUDIOSOURCE_EOF:
        EndOfSource();
        break;
    case MSG_AUDIOSOURCE_ENDOFFADE:
        EndOfFade();
        break;
    case MSG_AUDIOSOURCE_MARKER:
        if (!iMessage.Data.isEmpty()) {
            // The first data value is the cue position type. It is checked against the range
            // before the cast, so an unknown number is dropped.
            const int type = iMessage.Data[0].toInt();
            if (type >= 0 && type < cCuePositionCount)
                CuePositionReached(static_cast<TCuePositionType>(type));
        }
        break;
    case MSG_AUDIOSOURCE_CUEDATA_EOFWARNING:
        NotifyObservers(MSG_SOURCECONTROL_EOFWARNING, {}, {});
        break;
    // Has the same effect as the item's own ptStartNext marker, so observers can get
    // MSG_SOURCECONTROL_STARTNEXT from either.
    case MSG_AUDIOSOURCE_CUEDATA_NEXTITEMPREROLL:
        NotifyObservers(MSG_SOURCECONTROL_STARTNEXT, {}, {});
        fAfterStartNext = true;
        MarkChanged(cAllChanges);
        break;
    case MSG_AUDIOSOURCE_CONTENTCHANGE:
        NotifyObservers(MSG_SOURCECONTROL_CONTENTCHANGE, {}, {});
        break;
    default:
        break;
    }
}

// ---- on air ----

void TOnAirSourceControl::InitDefaults()
{
    // Without scoAutoRewind the control stays in scsEOF after the end.
    SetOptions({scoAutoCueOut, scoWorkActionLists});
}

double TOnAirSourceControl::CurrentTimeOfDay() const
{
    // Milliseconds since midnight as a part of the day: 06:00 gives 0.25.
    return double(QTime(0, 0).msecsTo(QTime::currentTime())) / (cSecondsPerDay * 1000.0);
}

void TOnAirSourceControl::DoStarted()
{
    TBaseSourceControl::DoStarted();
    IPlaylistItem* item = Item();
    if (!item || !item->GetOptions().Contains(pioAdjustTime))
        return;
    // Items with other timings have no fixed start to correct the time by.
    const TTiming timing = item->GetTiming();
    if (timing != timHard && timing != timSoft)
        return;
    // Positive when the item starts early: a fixed time of 0.5 (noon) at a clock of 0.499 gives
    // 0.001 of a day, about 86 seconds.
    Instance()->SetTimeCorrection(item->GetFixTime().TimePart().Value() - CurrentTimeOfDay());
}

void TOnAirSourceControl::CuePositionReached(TCuePositionType iType)
{
    // The base acts first, so its state change and messages come before the marker message. That
    // message is sent for types the base ignores as well.
    TBaseSourceControl::CuePositionReached(iType);
    NotifyObservers(MSG_ONAIRSOURCECONTROL_MARKER, {ItemVariant(Item()), int(iType)}, {});
}

// ---- PFL ----

void TPFLSourceControl::InitDefaults()
{
    // With scoAutoRewind the end leads to scsStopped, so Play works again without a seek.
    SetOptions({scoAutoCueOut, scoAutoRewind});
}

void TPFLSourceControl::DoStarted()
{
    TBaseSourceControl::DoStarted();
    // Runs on each successful Play, also after a pause; DoStopped takes the count back. The new
    // count goes out with the message.
    const int count = Instance()->IncPFLCount();
    NotifyObservers(MSG_PFLSOURCECONTROL_START, {ItemVariant(Item()), count}, {});
}

void TPFLSourceControl::DoStopped()
{
    TBaseSourceControl::DoStopped();
    const int count = Instance()->DecPFLCount();
    NotifyObservers(MSG_PFLSOURCECONTROL_STOP, {ItemVariant(Item()), count}, {});
}

void TExtPFLSourceControl::DoStarted()
{
    // The base call counts the playback as PFL too, so both counts rise and both start messages
    // are sent, the PFL one first.
    TPFLSourceControl::DoStarted();
    const int count = Instance()->IncExtPFLCount();
    NotifyObservers(MSG_EXTPFLSOURCECONTROL_START, {ItemVariant(Item()), count}, {});
}

void TExtPFLSourceControl::DoStopped()
{
    // Lowers both counts again, in the same order as they were raised.
    TPFLSourceControl::DoStopped();
    const int count = Instance()->DecExtPFLCount();
    NotifyObservers(MSG_EXTPFLSOURCECONTROL_STOP, {ItemVariant(Item()), count}, {});
}
