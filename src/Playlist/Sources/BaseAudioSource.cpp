/*
 * Runs the bookkeeping around one play: state, sink, options, gains, cue markers and log tickets
 * change here, while the Do... hooks do the sounding part. State changes go through RunInUpdate or
 * a locked write, and reads through a matching read. Start and StopPlaying bracket a play, and
 * Pause, Stop, EndOfFile and EndOfFade all end it through StopPlaying, so tickets and stop actions
 * are handled in one place. Messages gather in fPendingMessages during an update and leave in
 * NotifyChange. Behaviour tests fEffectiveOptions, whereas GetOptions returns fOptions.
 */
#include "BaseAudioSource.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Actions/ActionListIntf.h"
#include "Playlist/Items/CueData/CueData.h"
#include "Playlist/Items/ItemActions.h"
#include "Playout/PlayoutCueDataItemIntf.h"
#include "logging/LoggingTicketListIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"

#include <exception>
#include <utility>

namespace {

// Marked noreturn so that hooks with a return type can end in this call without a return
// statement.
[[noreturn]] void RaiseNotCueable()
{
    throw EMessage(QStringLiteral("Source is not cueable"));
}

// Set difference: {asoLogging, asoLoop} without {asoLoop} gives {asoLogging}. Removing an option
// that is not in the set changes nothing.
TAudioSourceOptions Without(TAudioSourceOptions iOptions, TAudioSourceOptions iRemoved)
{
    return TAudioSourceOptions::FromMask(iOptions.Mask() & ~iRemoved.Mask());
}

} // namespace

// ---- TAudioSourceLevelInfo ----

KV_DEFINE_CLASS(TAudioSourceLevelInfo, [](TClassInfoBuilder<TAudioSourceLevelInfo>&) {})

TAudioSourceLevelInfo::TAudioSourceLevelInfo(IInstanceData* iInstance, TBaseAudioSource* iSource, const QString& iID)
    : TBaseLevelInfo(iInstance, iID), fSource(iSource)
{
}

// Lock order is fSourceLock first, then the source's read lock inside its GetLevels.
TLevelState TAudioSourceLevelInfo::GetLevels() const
{
    // Held across the call, so the source cannot go while it is asked.
    const std::lock_guard lock(fSourceLock);
    return fSource ? fSource->GetLevels() : TLevelState{};
}

void TAudioSourceLevelInfo::SourceGone()
{
    // Waits for a GetLevels call already under way, so once this returns no reader is still inside
    // the source.
    const std::lock_guard lock(fSourceLock);
    fSource = nullptr;
}

// ---- TBaseAudioSource ----

KV_DEFINE_CLASS(TBaseAudioSource, [](TClassInfoBuilder<TBaseAudioSource>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(ChangeMessageAttribute(MSG_NONE));
})

TBaseAudioSource::TBaseAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem)
    : TUpdateObject(iInstance), fItem(std::move(iItem))
{
}

TBaseAudioSource::~TBaseAudioSource() = default;

void TBaseAudioSource::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // CreateCueData is virtual. Called from the constructor it would run the base version, even
    // for a source that overrides it.
    fCueData = CreateCueData();
    fLevelInfo = MakeInstanceObject<TSilenceLevelInfo>(Instance(), 1, QString());
    // Gets a plain pointer to this source, which BeforeDestroy has to cut through SourceGone.
    fPublicLevelInfo = MakeInstanceObject<TAudioSourceLevelInfo>(Instance(), this, QString());
    // Observing begins after the cue data and both level infos are set, so a message arriving at
    // once finds them in place.
    if (fCueData)
        MessageQueue()->BeginObserve(fCueData.Get());
    if (fItem)
        MessageQueue()->BeginObserve(fItem.Get());
}

void TBaseAudioSource::BeforeDestroy()
{
    // Comes first because callers may hold the level object longer than the source lives.
    if (fPublicLevelInfo)
        fPublicLevelInfo->SourceGone();
    // Ends what AfterConstruction began, while fItem and fCueData still hold their objects.
    if (MessageQueue()) {
        if (fItem)
            MessageQueue()->EndObserve(fItem.Get());
        if (fCueData)
            MessageQueue()->EndObserve(fCueData.Get());
    }
    TUpdateObject::BeforeDestroy();
}

TRef<ICueData> TBaseAudioSource::CreateCueData()
{
    return MakeInstanceObject<TCueData>(Instance(), false, ObjectLock().Get());
}

// ---- sink ----

void TBaseAudioSource::Attach(IAudioSink* iSink)
{
    RunInUpdate([&] {
        // Attaching the current sink again does not interrupt it. This also covers Detach without
        // a sink, where null equals null.
        if (fAttachedSink.Get() == iSink)
            return;
        if (fAttachedSink) {
            // The old sink is still stored during the hook, so AttachedSink() works there. If the
            // hook raises, the old sink stays and the new one is not attached.
            DoDetach(fAttachedSink.Get());
            fAttachedSink = nullptr;
        }
        if (!iSink)
            return;
        fAttachedSink = TRef<IAudioSink>(iSink);
        try {
            DoAttach(iSink);
        } catch (...) {
            // A failed attach leaves no sink at all: with A attached and B raising in DoAttach, A
            // is already detached and B is dropped again.
            fAttachedSink = nullptr;
            throw;
        }
    });
}

void TBaseAudioSource::Detach()
{
    Attach(nullptr);
}

void TBaseAudioSource::ChangeDevice(IPlaybackDevice* iDevice)
{
    // The device opens outside the source's lock.
    const TRef<IAudioSink> sink = iDevice->Open();
    // An Open that raises never gets here, so the old sink keeps playing. The local reference
    // holds the new sink until Attach has stored its own.
    Attach(sink.Get());
}

TRef<IAudioSink> TBaseAudioSource::GetAttachedSink() const
{
    return LockedRead(fAttachedSink);
}

// Reads the field without locking, so callers must be inside an update. Without a sink the answer
// is false.
bool TBaseAudioSource::SinkIsMuted() const
{
    return fAttachedSink && fAttachedSink->IsMuted();
}

// ---- playback ----

void TBaseAudioSource::Start()
{
    RunInUpdate([&] {
        if (fIsPlaying)
            return;
        if (fEffectiveOptions.Contains(asoLogging) && fItem) {
            // The item hears of the start while the source is not yet playing, and has heard of it
            // even if DoStart then raises.
            if (const TRef<INotifyItemStarted> notify = Query<INotifyItemStarted>(fItem.Get()))
                notify->ItemStarted(this);
        }
        DoStart();
        // Set only once DoStart has returned, so Playing() is still false inside that hook.
        fIsPlaying = true;
        if (fEffectiveOptions.Contains(asoLogging) && fItem) {
            // A muted sink does not prevent this ticket; the mute state at the moment of the start
            // is passed along with it.
            if (ILogger* logger = Instance()->GetLogger())
                fLoggingTicket = logger->StartLog(fItem.Get(), fRegion, SinkIsMuted());
        }
        if (fEffectiveOptions.Contains(asoWorkActionLists))
            RunActions(true);
    });
}

template <class F>
void TBaseAudioSource::StopPlaying(F&& iHook)
{
    // Cleared before the hook runs, so a Stop or EndOfFile reached from inside the hook finds
    // nothing playing and cannot finish the play a second time.
    fIsPlaying = false;
    // A hook that raises must not leave the play open: the ticket would
    // count on until the next start and the stop actions would never run.
    try {
        iHook();
    } catch (...) {
        FinishPlayback();
        throw;
    }
    FinishPlayback();
}

// For the log and the actions a pause is a full end of the play: the next Start opens a new ticket
// and runs the start actions again.
void TBaseAudioSource::Pause()
{
    RunInUpdate([&] {
        if (fIsPlaying)
            StopPlaying([&] { DoPause(); });
    });
}

void TBaseAudioSource::Stop()
{
    RunInUpdate([&] {
        if (fIsPlaying)
            StopPlaying([&] { DoStop(); });
    });
}

void TBaseAudioSource::FinishPlayback()
{
    // The track's ticket goes before the play's, so a logged track never outlasts the play it
    // belongs to.
    ReleaseTrackMarkerTicket();
    // The play log records the stop when the ticket's last reference goes.
    fLoggingTicket = nullptr;
    // The options of this moment decide, not those of the start: with asoWorkActionLists removed
    // during the play, the start actions ran but the stop actions do not. The tickets are released
    // whatever the options say.
    if (fEffectiveOptions.Contains(asoWorkActionLists))
        RunActions(false);
}

void TBaseAudioSource::ReleaseTrackMarkerTicket()
{
    fCurrentTrackMarkerLoggingTicket = nullptr;
}

void TBaseAudioSource::RunActions(bool iStart)
{
    if (fItem)
        RunItemActions(Instance(), fItem.Get(), iStart, 0, 0.0);
}

// Only begins the fade. The source counts as playing until EndOfFade stops it, so an override of
// DoFadeOut must see to it that EndOfFade is called.
void TBaseAudioSource::FadeOut(double iDuration)
{
    RunInUpdate([&] {
        if (fIsPlaying)
            DoFadeOut(iDuration);
    });
}

bool TBaseAudioSource::LockForMessage()
{
    // The source's own lock is passed as a callback, which lets fItemLock take the item's lock
    // ahead of it.
    return fItemLock.Lock(
        fItem.Get(), [&] { return TUpdateObject::LockForMessage(); }, [&] { return IsDeleting(); });
}

bool TBaseAudioSource::TryLockForMessage()
{
    return fItemLock.TryLock(fItem.Get(), [&] { return TUpdateObject::TryLockForMessage(); });
}

void TBaseAudioSource::UnlockAfterMessage()
{
    // Must pair one to one with a successful lock, because fItemLock remembers for each entry
    // whether the item's lock was taken.
    fItemLock.Unlock(fItem.Get(), [&] { TUpdateObject::UnlockAfterMessage(); });
}

void TBaseAudioSource::Reset()
{
    RunInUpdate([&] { DoReset(); });
}

bool TBaseAudioSource::GetIsPlaying() const
{
    return LockedRead(fIsPlaying);
}

void TBaseAudioSource::EndOfFile()
{
    EndPlay(MSG_AUDIOSOURCE_EOF);
}

void TBaseAudioSource::EndOfFade()
{
    EndPlay(MSG_AUDIOSOURCE_ENDOFFADE);
}

void TBaseAudioSource::EndPlay(TMessageType iMessageType)
{
    RunInUpdate([&] {
        // The observers hear of the end also when stopping fails.
        std::exception_ptr error;
        // If the play was already stopped, for example by Stop during a fade, only the message is
        // queued and the stop actions do not run again.
        if (fIsPlaying) {
            try {
                StopPlaying([&] { DoStop(); });
            } catch (...) {
                error = std::current_exception();
            }
        }
        QueueMessage(iMessageType);
        // Raised again only after the message is in the queue.
        if (error)
            std::rethrow_exception(error);
    });
}

// ---- cue data ----

void TBaseAudioSource::CueDataItemReached(ICueDataItem* iItem)
{
    if (IsDeleting() || !iItem)
        return;
    RunInUpdate([&] {
        // The first matching interface wins, so a marker supporting several is handled once. The
        // two message markers ignore the options; track and action markers depend on them.
        if (Supports<IEOFWarningCueDataItem>(iItem)) {
            QueueMessage(MSG_AUDIOSOURCE_CUEDATA_EOFWARNING);
        } else if (Supports<INextItemPrerollCueDataItem>(iItem)) {
            QueueMessage(MSG_AUDIOSOURCE_CUEDATA_NEXTITEMPREROLL);
        } else if (const TRef<ITrackCueDataItem> track = Query<ITrackCueDataItem>(iItem)) {
            if (fEffectiveOptions.Contains(asoLogging) && fItem && !fItem->GetOptions().Contains(pioNoLogging))
                LogTrackMarker(track.Get());
        } else if (const TRef<IActionsCueDataItem> actions = Query<IActionsCueDataItem>(iItem)) {
            if (fEffectiveOptions.Contains(asoWorkActionLists)) {
                if (const TRef<IActionList> list = actions->GetActions())
                    list->ExecuteAsync(0, 0.0);
            }
        }
    });
}

void TBaseAudioSource::LogTrackMarker(ITrackCueDataItem* iTrack)
{
    // The ticket of a track runs to the next track or the end of the play.
    ReleaseTrackMarkerTicket();
    IFactory* factory = Instance()->GetFactory();
    if (!factory)
        return;
    // The logger takes playlist items, so the track is dressed up as a temporary one carrying the
    // marker's data.
    const TRef<IPlaylistItem> marker = factory->CreateFilePlaylistItem(iTrack->GetFilename(), {});
    {
        // The scope closes before StartLog, so the logger gets the item with all its values set
        // and its update ended.
        const TUpdateScope<IPlaylistItem> update(*marker);
        marker->SetTitle(iTrack->GetTitle());
        marker->SetArtist(iTrack->GetArtist());
        marker->SetDatabaseID(iTrack->GetDatabaseID());
        marker->GetAttributes()->Assign(iTrack->GetAttributes().Get());
        const TPlaylistItemType type = iTrack->GetItemType();
        // A marker without a type of its own counts as the type of the item being played.
        marker->SetItemType(type == pitUnknown ? fItem->GetItemType() : type);
        marker->SetOptions(fItem->GetOptions());
    }
    // A muted sink logs no tracks.
    if (fAttachedSink && !fAttachedSink->IsMuted()) {
        // The previous ticket is already released here, so a track reached while muted ends the
        // one before it and leaves none open. Without a sink no track is logged either, although
        // Start does log the item in that case.
        if (ILogger* logger = Instance()->GetLogger())
            fCurrentTrackMarkerLoggingTicket = logger->StartLog(marker.Get(), fRegion, false);
    }
}

void TBaseAudioSource::SetCueData(const ICueData* iValue)
{
    RunInUpdate([&] {
        // Set for null too: an owner that passes null gets an empty list, and FollowItemCueData
        // does not refill it. Nothing in this class clears the flag again.
        fOwnerCueData = true;
        if (iValue)
            fCueData->Sync(iValue, true);
        else
            fCueData->Clear();
    });
}

void TBaseAudioSource::FollowItemCueData(const ICueData* iValue)
{
    RunInUpdate([&] {
        // The owner's list wins silently, so a source may call this on every change of its item.
        if (fOwnerCueData)
            return;
        if (iValue)
            fCueData->Sync(iValue, true);
        else
            fCueData->Clear();
    });
}

TRef<ICueData> TBaseAudioSource::GetCueData() const
{
    // Needs no lock, as the reference is set once in AfterConstruction and never replaced.
    return fCueData;
}

// ---- position and content ----

double TBaseAudioSource::GetDuration() const
{
    return RunInRead([&] { return DoGetDuration(); });
}

double TBaseAudioSource::GetPosition() const
{
    return RunInRead([&] { return DoGetPosition(); });
}

void TBaseAudioSource::SetPosition(double iValue)
{
    RunInUpdate([&] { DoSetPosition(iValue); });
}

QString TBaseAudioSource::GetDynamicTitle() const
{
    return RunInRead([&] { return DoGetDynamicTitle(); });
}

TAudioSourceCapabilities TBaseAudioSource::GetCapabilities() const
{
    return {};
}

bool TBaseAudioSource::IsCueable() const
{
    // Follows the virtual GetCapabilities. A source that reports ascCueable must also override the
    // duration and position hooks, since the base ones raise.
    return GetCapabilities().Contains(ascCueable);
}

bool TBaseAudioSource::IsGrowing() const
{
    return LockedRead(fIsGrowing);
}

void TBaseAudioSource::SetVolumeEnvelope(IEnvelope* iValue)
{
    // No comparison with an earlier envelope: each call reaches the hook, also with the same
    // object.
    RunInUpdate([&] { DoSetVolumeEnvelope(iValue); });
}

void TBaseAudioSource::CueModeOn(double) {}
void TBaseAudioSource::CueModeOff() {}

// ---- parameters ----

namespace {

// Stores and calls the hook only on a real change.
template <class T, class F>
void SetAndNotify(T& ioField, T iValue, F&& iHook)
{
    // An exact comparison. With a field at 0.0, setting 0.0 never reaches the hook, so the engine
    // side must itself start from that value; setting -6.0 calls it once, and a second -6.0 does
    // nothing.
    if (ioField == iValue)
        return;
    // Stored before the hook, so an override that reads the value through its accessor sees the
    // new one.
    ioField = iValue;
    iHook(iValue);
}

} // namespace

double TBaseAudioSource::GetVolume() const
{
    return LockedRead(fVolume);
}

void TBaseAudioSource::SetVolume(double iValue)
{
    RunInUpdate([&] { SetAndNotify(fVolume, iValue, [&](double v) { DoSetVolume(v); }); });
}

double TBaseAudioSource::GetAmplification() const
{
    return LockedRead(fAmplification);
}

void TBaseAudioSource::SetAmplification(double iValue)
{
    // The hook is given this gain alone. An override that applies the sum takes the other part
    // from Volume().
    RunInUpdate([&] { SetAndNotify(fAmplification, iValue, [&](double v) { DoSetAmplification(v); }); });
}

double TBaseAudioSource::GetTempo() const
{
    return LockedRead(fTempo);
}

void TBaseAudioSource::SetTempo(double iValue)
{
    RunInUpdate([&] { SetAndNotify(fTempo, iValue, [&](double v) { DoSetTempo(v); }); });
}

double TBaseAudioSource::GetPitch() const
{
    return LockedRead(fPitch);
}

void TBaseAudioSource::SetPitch(double iValue)
{
    RunInUpdate([&] { SetAndNotify(fPitch, iValue, [&](double v) { DoSetPitch(v); }); });
}

double TBaseAudioSource::GetPreroll() const
{
    return LockedRead(fPreroll);
}

void TBaseAudioSource::SetPreroll(double iValue)
{
    RunInUpdate([&] { SetAndNotify(fPreroll, iValue, [&](double v) { DoSetPreroll(v); }); });
}

double TBaseAudioSource::GetNextItemPreroll() const
{
    return LockedRead(fNextItemPreroll);
}

void TBaseAudioSource::SetNextItemPreroll(double iValue)
{
    RunInUpdate([&] { SetAndNotify(fNextItemPreroll, iValue, [&](double v) { DoSetNextItemPreroll(v); }); });
}

quint8 TBaseAudioSource::GetRegion() const
{
    return LockedRead(fRegion);
}

void TBaseAudioSource::SetRegion(quint8 iValue)
{
    // Has no hook and leaves an open ticket alone: the current play keeps the region it was
    // started with, while track markers reached later are logged in the new one.
    LockedWrite(fRegion, iValue);
}

TAudioSourceOptions TBaseAudioSource::GetOptions() const
{
    return LockedRead(fOptions);
}

void TBaseAudioSource::SetOptions(TAudioSourceOptions iValue)
{
    RunInUpdate([&] {
        // Compares with the options as last set, not the effective ones. DoSetOptions does the
        // storing, so an override that skips the base would leave both sets unchanged.
        if (fOptions != iValue)
            DoSetOptions(iValue);
    });
}

void TBaseAudioSource::SetDisabledOptions(TAudioSourceOptions iValue)
{
    RunInUpdate([&] {
        fDisabledOptions = iValue;
        // With asoLoop disabled and {asoLogging, asoLoop} set, the effective set is {asoLogging}
        // and GetOptions still returns both. DoSetOptions is not called, so overrides do not hear
        // of this change.
        fEffectiveOptions = Without(fOptions, fDisabledOptions);
    });
}

// ---- levels ----

TRef<ILevelInfo> TBaseAudioSource::GetLevelInfo() const
{
    return fPublicLevelInfo;
}

TLevelState TBaseAudioSource::GetLevels() const
{
    // Stopped and paused sources both report fNotPlayingLevels, without asking the hook.
    return RunInRead([&] { return fIsPlaying ? DoGetLevels() : fNotPlayingLevels; });
}

TLevelState TBaseAudioSource::DoGetLevels() const
{
    return fLevelInfo ? fLevelInfo->GetLevels() : fNotPlayingLevels;
}

void TBaseAudioSource::SetLevelInfo(TRef<ILevelInfo> iValue)
{
    // Swaps only the inner level info. Callers keep the object from GetLevelInfo and read the new
    // levels through it.
    RunInUpdate([&] { fLevelInfo = std::move(iValue); });
}

void TBaseAudioSource::SetNotPlayingLevels(const TLevelState& iLevels)
{
    RunInUpdate([&] { fNotPlayingLevels = iLevels; });
}

void TBaseAudioSource::SetIsGrowing(bool iValue)
{
    LockedWrite(fIsGrowing, iValue);
}

// ---- messages ----

void TBaseAudioSource::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    // The cue data is observed as well, so the sender is checked: its messages must not count as a
    // change of the item.
    if (fItem && iMessage.Sender == fItem->GetObjectID())
        ItemChanged();
}

void TBaseAudioSource::NotifyChange()
{
    TUpdateObject::NotifyChange();
    // The list is emptied before anything is sent. An observer that reacts by starting or stopping
    // the source may queue new messages, which then neither disturb this loop nor send the old
    // ones twice.
    const QList<TMessageRec> pending = std::exchange(fPendingMessages, {});
    for (const TMessageRec& message : pending)
        NotifyObservers(message);
}

void TBaseAudioSource::QueueMessage(TMessageType iMessageType, const TVariantArray& iData)
{
    // Opens an update of its own, so a call from outside any update is also delivered, as soon as
    // this one ends.
    RunInUpdate([&] { fPendingMessages.append(TMessageRec::Create(GetObjectID(), iMessageType, iData, nullptr)); });
}

// ---- base hooks ----

void TBaseAudioSource::DoStart() {}
void TBaseAudioSource::DoPause() {}
void TBaseAudioSource::DoStop() {}
void TBaseAudioSource::DoFadeOut(double) {}

void TBaseAudioSource::DoReset()
{
    // A negative cue-in such as -0.5 becomes 0.0. The hook is called directly because Reset
    // already holds the update.
    if (fItem && fItem->IsCueable())
        DoSetPosition(qMax(0.0, fItem->GetEffectiveCuePosition(ptCueIn)));
}

void TBaseAudioSource::DoSetVolume(double) {}
void TBaseAudioSource::DoSetAmplification(double) {}
void TBaseAudioSource::DoSetTempo(double) {}
void TBaseAudioSource::DoSetPitch(double) {}
void TBaseAudioSource::DoSetPreroll(double) {}
void TBaseAudioSource::DoSetNextItemPreroll(double) {}

void TBaseAudioSource::DoSetOptions(TAudioSourceOptions iValue)
{
    // Both sets are stored together, so the rest of an override sees matching values in Options()
    // and EffectiveOptions().
    fOptions = iValue;
    fEffectiveOptions = Without(iValue, fDisabledOptions);
}

double TBaseAudioSource::DoGetDuration() const
{
    RaiseNotCueable();
}

double TBaseAudioSource::DoGetPosition() const
{
    RaiseNotCueable();
}

void TBaseAudioSource::DoSetPosition(double)
{
    RaiseNotCueable();
}

QString TBaseAudioSource::DoGetDynamicTitle() const
{
    throw EMessage(QStringLiteral("Source does not support dynamic titles."));
}

void TBaseAudioSource::DoSetVolumeEnvelope(IEnvelope*) {}
void TBaseAudioSource::DoAttach(IAudioSink*) {}
void TBaseAudioSource::DoDetach(IAudioSink*) {}
// The base ignores edits of the item. A source that wants the item's new cue points overrides this
// and calls FollowItemCueData.
void TBaseAudioSource::ItemChanged() {}
