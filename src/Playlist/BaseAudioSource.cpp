/*
 * Holds the state shared by audio sources and wraps each change in an update, inside which a
 * virtual Do... hook does the real work. Public methods check the state, call the hook and store
 * the result, so a derived source overrides only hooks. Messages queued during an update wait in
 * fPendingMessages until NotifyChange sends them. The item is observed from AfterConstruction to
 * BeforeDestroy, and its messages arrive through DoProcessMessage as ItemChanged.
 */
#include "BaseAudioSource.h"

#include "Classes/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Playlist/CueData.h"
#include "Playlist/CueDataIntf.h"
#include "Playlist/PlaylistItemIntf.h"

#include <utility>

namespace {

// Being noreturn, it lets the hooks below that return a double end without a return statement.
[[noreturn]] void RaiseNotCueable()
{
    throw EMessage(QStringLiteral("Source is not cueable"));
}

} // namespace

KV_DEFINE_CLASS(TBaseAudioSource, [](TClassInfoBuilder<TBaseAudioSource>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
})

TBaseAudioSource::TBaseAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem)
    : TUpdateObject(iInstance), fItem(std::move(iItem))
{
}

TBaseAudioSource::~TBaseAudioSource() = default;

void TBaseAudioSource::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // Made here and not in the constructor, where the virtual call would not reach a derived
    // class's CreateCueData.
    fCueData = CreateCueData();
    if (fItem)
        MessageQueue()->BeginObserve(fItem.Get());
}

void TBaseAudioSource::BeforeDestroy()
{
    // Mirrors the BeginObserve in AfterConstruction and runs before the base teardown. The queue
    // is tested too, since it may be null by now.
    if (fItem && MessageQueue())
        MessageQueue()->EndObserve(fItem.Get());
    TUpdateObject::BeforeDestroy();
}

TRef<ICueData> TBaseAudioSource::CreateCueData()
{
    return MakeInstanceObject<TCueData>(Instance(), false, ObjectLock().Get());
}

void TBaseAudioSource::CueDataItemReached(ICueDataItem*) {}

TAudioSourceCapabilities TBaseAudioSource::GetCapabilities() const
{
    return {};
}

// Follows GetCapabilities, so a derived source becomes cueable by reporting ascCueable there; it
// then also has to override the duration and position hooks, whose base versions raise.
bool TBaseAudioSource::IsCueable() const
{
    return GetCapabilities().Contains(ascCueable);
}

void TBaseAudioSource::Start()
{
    RunInUpdate([&] {
        if (fIsPlaying)
            return;
        DoStart();
        // Set only after the hook returns: if DoStart raises, the source still counts as not
        // playing. Inside DoStart, Playing() is therefore still false.
        fIsPlaying = true;
    });
}

void TBaseAudioSource::Pause()
{
    RunInUpdate([&] {
        if (!fIsPlaying)
            return;
        DoPause();
        fIsPlaying = false;
    });
}

// Acts only on a playing source. Pause has already cleared fIsPlaying, so a Stop that follows a
// Pause returns early without calling DoStop.
void TBaseAudioSource::Stop()
{
    RunInUpdate([&] {
        if (!fIsPlaying)
            return;
        DoStop();
        fIsPlaying = false;
    });
}

void TBaseAudioSource::FadeOut(double iDuration)
{
    RunInUpdate([&] {
        if (fIsPlaying)
            DoFadeOut(iDuration);
    });
}

void TBaseAudioSource::Reset()
{
    RunInUpdate([&] { DoReset(); });
}

bool TBaseAudioSource::IsPlaying() const
{
    return LockedRead(fIsPlaying);
}

QString TBaseAudioSource::GetDynamicTitle() const
{
    return RunInRead([&] { return DoGetDynamicTitle(); });
}

QString TBaseAudioSource::DoGetDynamicTitle() const
{
    return QString();
}

bool TBaseAudioSource::IsGrowing() const
{
    return LockedRead(fIsGrowing);
}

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
    // Unlike the gains, a position is not compared with the current one, so setting the same
    // position twice calls the hook twice.
    RunInUpdate([&] { DoSetPosition(iValue); });
}

double TBaseAudioSource::GetVolume() const
{
    return LockedRead(fVolume);
}

void TBaseAudioSource::SetVolume(double iValue)
{
    RunInUpdate([&] {
        if (fVolume == iValue)
            return;
        // The hook runs before the value is stored: Volume() still gives the old gain inside it,
        // and a hook that raises leaves fVolume unchanged. SetAmplification keeps the same order.
        DoSetVolume(iValue);
        fVolume = iValue;
    });
}

double TBaseAudioSource::GetAmplification() const
{
    return LockedRead(fAmplification);
}

void TBaseAudioSource::SetAmplification(double iValue)
{
    RunInUpdate([&] {
        if (fAmplification == iValue)
            return;
        DoSetAmplification(iValue);
        fAmplification = iValue;
    });
}

double TBaseAudioSource::GetTempo() const
{
    return LockedRead(fTempo);
}

void TBaseAudioSource::SetTempo(double iValue)
{
    RunInUpdate([&] {
        if (fTempo == iValue)
            return;
        // Stored before the hook, the reverse of SetVolume, so the new value remains even if the
        // hook raises. SetPitch and SetOptions do the same, and DoSetOptions can already read the
        // new set through Options().
        fTempo = iValue;
        DoSetTempo(iValue);
    });
}

double TBaseAudioSource::GetPitch() const
{
    return LockedRead(fPitch);
}

void TBaseAudioSource::SetPitch(double iValue)
{
    RunInUpdate([&] {
        if (fPitch == iValue)
            return;
        fPitch = iValue;
        DoSetPitch(iValue);
    });
}

TAudioSourceOptions TBaseAudioSource::GetOptions() const
{
    return LockedRead(fOptions);
}

void TBaseAudioSource::SetOptions(TAudioSourceOptions iValue)
{
    RunInUpdate([&] {
        if (fOptions == iValue)
            return;
        fOptions = iValue;
        DoSetOptions(iValue);
    });
}

void TBaseAudioSource::Attach(IAudioSink* iSink)
{
    RunInUpdate([&] {
        if (fAttachedSink.Get() == iSink)
            return;
        // During DoDetach the old sink is still the attached one, so the hook can read it through
        // AttachedSink().
        if (fAttachedSink)
            DoDetach(fAttachedSink.Get());
        // The new sink is stored before DoAttach, so that the hook finds it through
        // AttachedSink(); the catch below takes it back when attaching fails.
        fAttachedSink = TRef<IAudioSink>(iSink);
        if (!iSink)
            return;
        try {
            DoAttach(iSink);
        } catch (...) {
            fAttachedSink = nullptr;
            throw;
        }
    });
}

TRef<IAudioSink> TBaseAudioSource::GetAttachedSink() const
{
    return LockedRead(fAttachedSink);
}

void TBaseAudioSource::SetVolumeEnvelope(IEnvelope* iEnvelope)
{
    RunInUpdate([&] { DoSetVolumeEnvelope(iEnvelope); });
}

TRef<ICueData> TBaseAudioSource::GetCueData() const
{
    return fCueData;
}

void TBaseAudioSource::SetCueData(const ICueData* iCueData)
{
    RunInUpdate([&] {
        // The content is copied into the existing object and fCueData is never replaced, so
        // references handed out by GetCueData keep following this source.
        if (iCueData)
            fCueData->Sync(iCueData, false);
        else
            fCueData->Clear();
    });
}

TLevelState TBaseAudioSource::GetLevels() const
{
    return RunInRead([&] { return fIsPlaying ? DoGetLevels() : fNotPlayingLevels; });
}

void TBaseAudioSource::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    // Compared by object ID, because messages from other senders may arrive here as well; those go
    // to the base class only.
    if (fItem && iMessage.Sender == fItem->GetObjectID())
        ItemChanged();
}

void TBaseAudioSource::NotifyChange()
{
    TUpdateObject::NotifyChange();
    // The list is emptied before sending. A message queued by an observer during the loop lands in
    // the new list and does not disturb this one.
    const QList<TMessageRec> pending = std::exchange(fPendingMessages, {});
    for (const TMessageRec& message : pending)
        NotifyObservers(message);
}

void TBaseAudioSource::DoStart() {}
void TBaseAudioSource::DoPause() {}
void TBaseAudioSource::DoStop() {}
void TBaseAudioSource::DoFadeOut(double) {}

void TBaseAudioSource::DoReset()
{
    // A negative cue-in is raised to 0, so -1.0 starts at 0.0 and 2.5 stays 2.5. The hook is
    // called directly because Reset has already opened the update.
    if (IsCueable() && fItem)
        DoSetPosition(qMax(0.0, fItem->GetEffectiveCuePosition(ptCueIn)));
}

void TBaseAudioSource::DoSetVolume(double) {}
void TBaseAudioSource::DoSetAmplification(double) {}
void TBaseAudioSource::DoSetTempo(double) {}
void TBaseAudioSource::DoSetPitch(double) {}
void TBaseAudioSource::DoSetOptions(TAudioSourceOptions) {}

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

void TBaseAudioSource::DoSetVolumeEnvelope(IEnvelope*) {}
void TBaseAudioSource::DoAttach(IAudioSink*) {}
void TBaseAudioSource::DoDetach(IAudioSink*) {}

TLevelState TBaseAudioSource::DoGetLevels() const
{
    return fNotPlayingLevels;
}

void TBaseAudioSource::ItemChanged() {}

void TBaseAudioSource::EndOfFile()
{
    RunInUpdate([&] {
        // Stop nests inside this update, so observers that receive the message already find
        // IsPlaying() false. The message is queued even if the source was not playing.
        Stop();
        QueueMessage(MSG_AUDIOSOURCE_EOF);
    });
}

void TBaseAudioSource::EndOfFade()
{
    RunInUpdate([&] {
        Stop();
        QueueMessage(MSG_AUDIOSOURCE_ENDOFFADE);
    });
}

void TBaseAudioSource::QueueMessage(TMessageType iMessageType, const TVariantArray& iData)
{
    // Opens an update of its own, so a message queued outside any other update is also followed by
    // a notification; within a running update it waits for that one.
    RunInUpdate([&] { fPendingMessages.append(TMessageRec::Create(GetObjectID(), iMessageType, iData, nullptr)); });
}

void TBaseAudioSource::SetIsGrowing(bool iValue)
{
    LockedWrite(fIsGrowing, iValue);
}

void TBaseAudioSource::SetNotPlayingLevels(const TLevelState& iLevels)
{
    RunInUpdate([&] { fNotPlayingLevels = iLevels; });
}
