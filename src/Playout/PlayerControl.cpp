/*
 * Runs one player: it opens an item into an on-air source control, starts, pauses, fades and stops
 * it, and keeps a second control for PFL. Commands such as start and stop are resolved against the
 * current state and handed to the owner's callback, which calls the Do methods that carry them
 * out. An open takes over a ready control, builds one on the spot, or leaves the build to a thread
 * whose result returns as a message. Changes are made in update scopes; ending one pushes the
 * settings to the controls and publishes a snapshot for readers that must not wait for the
 * player's lock.
 */
#include "Playout/PlayerControl.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FaderCurves.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/LevelTools.h"
#include "Foundation/Vocabularies.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Sources/ScheduledAudioSourceIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QRegularExpression>

#include <pthread.h>

#include <algorithm>
#include <atomic>

namespace {

// Queues iControl's start on the next block of the output its source is in
// (the first one no render has taken yet); false when it cannot be planned.
bool StartOnNextOutputBlock(ISourceControl* iControl)
{
    const TRef<IScheduledAudioSource> source = Query<IScheduledAudioSource>(iControl->GetSource().Get());
    TOutputFrame frame;
    // The order matters: PlanStart may only see a frame that GetNextOutputFrame has filled in. A
    // source without scheduled starts gives false as well, and the caller then relies on an
    // ordinary Play.
    return source && source->GetNextOutputFrame(frame) && source->PlanStart(frame);
}

// Takes such a start back (silenced again if it has happened).
void TakeBackPlannedStart(ISourceControl* iControl)
{
    if (const TRef<IScheduledAudioSource> source = Query<IScheduledAudioSource>(iControl->GetSource().Get()))
        source->CancelPlannedStart();
}

} // namespace

// What an asynchronous open hands from its thread to the player's queue.
// The thread never touches the player; the player takes the result only
// from the job it is waiting for.
class TPlayerBuildJob final : public TRefCounted
{
public:
    TPlayerBuildJob(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, TRef<IAudioSink> iSink,
                    TMessageHandle iCallbackHandle)
        : fInstance(iInstance), fItem(std::move(iItem)), fSink(std::move(iSink)), fCallbackHandle(iCallbackHandle)
    {
    }

    // Runs on the build thread. Failures are turned into a text here, since an exception leaving a
    // thread's function ends the whole program.
    void Run()
    {
        TRef<ISourceControl> sourceControl;
        QString error;
        try {
            const TRef<IAudioSource> source = fItem->BuildSource(apOnAir);
            sourceControl = MakeInstanceObject<TOnAirSourceControl>(fInstance, fSink, source);
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        {
            const std::lock_guard lock(fLock);
            fSourceControl = sourceControl;
            // After an exception the control is still null, so having one is the same as success.
            fSuccess = bool(sourceControl);
            fError = error;
            // The build needs neither any more; a job still waiting for its message does not hold
            // on to the item or the sink.
            fItem = nullptr;
            fSink = nullptr;
            // Queued here, before the player (under its owner's lock,
            // which others may hold a while) hears of the build.
            if (fStartWhenBuilt && fSourceControl)
                fStartPlanned = StartOnNextOutputBlock(fSourceControl.Get());
        }
        // Posted after the lock is released and the result is complete, so a player that reacts at
        // once finds everything in TakeResult. The job travels along as the message's extra data,
        // by which BuildReady recognises it.
        fInstance->GetMessageDispatcher()->PostMessage(fCallbackHandle, 0, MSG_PLAYERCONTROL_BUILDREADY, {},
                                                       TRef<IInterface>(this));
        // Comes last on purpose: JoinBuilds takes it to mean that the thread has no work left and
        // can be joined without a wait.
        fDone = true;
    }

    bool Done() const { return fDone; }

    // With iValue, what the build makes starts on the next block of its
    // output as soon as it is made (at once when it is made already);
    // without, such a start is taken back. Until the result is taken out.
    void StartWhenBuilt(bool iValue)
    {
        const std::lock_guard lock(fLock);
        fStartWhenBuilt = iValue;
        // The lock settles the race with Run. If the result is not there yet, the flag just stored
        // makes Run queue the start; if it is, the start is queued or taken back right here.
        if (!fSourceControl)
            return;
        // The check of fStartPlanned keeps a repeated call from queuing a second start. When
        // planning failed before, a repeated call tries again.
        if (iValue && !fStartPlanned) {
            fStartPlanned = StartOnNextOutputBlock(fSourceControl.Get());
        } else if (!iValue && fStartPlanned) {
            TakeBackPlannedStart(fSourceControl.Get());
            fStartPlanned = false;
        }
    }

    // Takes the result out: the job keeps no reference afterwards.
    // oStartPlanned: its start was queued (StartWhenBuilt).
    void TakeResult(TRef<ISourceControl>& oSourceControl, bool& oSuccess, QString& oError, bool& oStartPlanned)
    {
        const std::lock_guard lock(fLock);
        oSourceControl = std::move(fSourceControl);
        // From here on the control belongs to the player, and a later StartWhenBuilt only stores
        // its flag without touching the start.
        fSourceControl = nullptr;
        oSuccess = fSuccess;
        oError = fError;
        oStartPlanned = fStartPlanned;
        fStartPlanned = false;
    }

private:
    // Private, so that a job cannot be deleted directly but goes with its last reference. The
    // player and the build thread each hold one, and either may let go first.
    ~TPlayerBuildJob() override = default;

    // Not owned. The player joins its build threads in BeforeDestroy, so no build uses this after
    // the player has gone.
    IInstanceData* fInstance;
    // Guards the result and the two start flags, which the build thread and the player both touch;
    // fDone is atomic and is read without it.
    std::mutex fLock;
    TRef<IPlaylistItem> fItem;
    TRef<IAudioSink> fSink;
    TMessageHandle fCallbackHandle;
    TRef<ISourceControl> fSourceControl;
    bool fSuccess = false;
    QString fError;
    bool fStartWhenBuilt = false;
    bool fStartPlanned = false;
    std::atomic<bool> fDone{false};
};

namespace {


QVariant ItemVariant(IPlaylistItem* iItem)
{
    // Wrapped as a counted reference, so the item stays alive for as long as a message carries it.
    return QVariant::fromValue(TRef<IInterface>(iItem));
}

bool InStates(TPlayerState iState, std::initializer_list<TPlayerState> iStates)
{
    return std::find(iStates.begin(), iStates.end(), iState) != iStates.end();
}

void SetOption(TSourceControlOptions& ioOptions, TSourceControlOption iOption, bool iOn)
{
    if (iOn)
        ioOptions.Include(iOption);
    else
        ioOptions.Exclude(iOption);
}

// What a compound command means in iState; pcNone: nothing.
TPlayerCommand ResolveCommand(TPlayerCommand iCommand, TPlayerState iState, bool iPFL)
{
    switch (iCommand) {
    case pcStartPause:
        return InStates(iState, {psPlaying, psEOF}) ? pcPause : pcStart;
    case pcPauseStop:
        return iState == psPlaying ? pcPause : pcStop;
    case pcPausePauseStop:
        if (iState == psPlaying)
            return pcPause;
        // A paused player ignores the command, so pressing twice while playing pauses and does not
        // stop. Any state other than playing or paused gives a stop.
        return iState == psPaused ? pcNone : pcStop;
    case pcStartPauseStop:
        // An empty player resolves to a start too, so the owner hears of it, although DoStart
        // itself accepts only a loaded or paused player.
        if (InStates(iState, {psEmpty, psLoaded, psPaused}))
            return pcStart;
        return iState == psPlaying ? pcPause : pcStop;
    case pcStartStop:
        return InStates(iState, {psPlaying, psEOF, psError, psPaused}) ? pcStop : pcStart;
    case pcStartFadeOut:
        return InStates(iState, {psPlaying, psEOF, psError, psPaused}) ? pcFadeOut : pcStart;
    case pcPFLOnOff:
        // The one choice here that depends on the PFL switch and not on the player's state.
        return iPFL ? pcPFLOff : pcPFLOn;
    default:
        return iCommand;
    }
}

} // namespace

TPlayerControlOptions DefaultPlayerControlOptions()
{
    return {poAutoLoad,         poAutoUnloadSTOP,  poAutoUnloadEOF, poAutoStopOnEOF,       poAutoReleasePause,
            poUseInAutomation, poHistoryOnClose, poLogging,       poIndependentPFLEndMon};
}

// ---- level info ----

KV_DEFINE_CLASS(TPlayerControlLevelInfo, [](TClassInfoBuilder<TPlayerControlLevelInfo>&) {})

TPlayerControlLevelInfo::TPlayerControlLevelInfo(IInstanceData* iInstance, TPlayerControl* iPlayerControl,
                                                 const QString& iID)
    : TBaseLevelInfo(iInstance, iID), fPlayerControl(iPlayerControl)
{
}

TLevelState TPlayerControlLevelInfo::GetLevels() const
{
    // Meters poll at display rate: the source the player published, never
    // the player's lock.
    std::shared_ptr<const TPlayerDetails> details;
    {
        // Holding this lock keeps the player from going away between the check and the call,
        // because PlayerGone has to wait for it. Only the shared details leave the block, so the
        // levels themselves are read with neither lock held.
        const std::lock_guard lock(fPlayerLock);
        if (fPlayerControl)
            details = fPlayerControl->PublishedDetails();
    }
    if (!details || !details->LevelInfo)
        return TLevelState::Empty();
    return details->LevelInfo->GetLevels();
}

// Once this returns, no meter reaches the player any more: a call that was inside the lock has
// finished, and a later one finds null and reports empty levels.
void TPlayerControlLevelInfo::PlayerGone()
{
    const std::lock_guard lock(fPlayerLock);
    fPlayerControl = nullptr;
}

// ---- player ----

KV_DEFINE_CLASS(TPlayerControl, [](TClassInfoBuilder<TPlayerControl>& b) {
    b.Implements<IPlayerControl>();
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(IsRefCountedAttribute(false));
    b.Attribute(ChangeMessageAttribute(MSG_PLAYERCONTROL_CHANGE));
})

TPlayerControl::TPlayerControl(IInstanceData* iInstance, int iIndex)
    : TUpdateObject(iInstance), fIndex(iIndex), fColor(QStringLiteral("Red")), fOptions(DefaultPlayerControlOptions())
{
}

TPlayerControl::~TPlayerControl() = default;

void TPlayerControl::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // Only the commands addressed to this player reach it.
    if (IRemoteController* controller = Instance()->GetRemoteController(); controller && !fCommandID.isEmpty())
        controller->AddCommandHandler(GetMessageHandle(), fCommandID);
    const QString deviceConfigID = DoGetDeviceConfigID();
    if (IFactory* factory = Instance()->GetFactory()) {
        // There is one sink for each item type, so that the types can play on different outputs;
        // OnAirSinkFor picks from this array. Without a factory the sinks stay null.
        const TItemTypePlaybackSinks sinks = factory->CreateItemTypePlaybackSinks(deviceConfigID);
        for (int type = 0; type < cPlaylistItemTypeCount; ++type)
            fOnAirSinks[type] = Query<IAudioSink>(sinks[type]);
        // PFL has an output of its own, named after the player's: a device ID of "Deck1" leads to
        // "Deck1_PFL".
        fPFLSink = Query<IAudioSink>(factory->CreatePlaybackSink(deviceConfigID + QStringLiteral("_PFL")));
    }
    fLevelInfo = MakeInstanceObject<TPlayerControlLevelInfo>(Instance(), this,
                                                             QStringLiteral("Player%1_%2").arg(fParentIndex).arg(fIndex));
    // Readers find details from the start, before the first update.
    RunInRead([&] { PublishSnapshot(); });
}

void TPlayerControl::BeforeDestroy()
{
    // Before taking the player's lock: a meter inside GetLevels holds the
    // level info's lock and then waits for the player's.
    if (fLevelInfo)
        fLevelInfo->PlayerGone();
    {
        const TUpdateScope<TPlayerControl> update(*this);
        // Set before the close below, because other methods look at it: messages are dropped,
        // settings are no longer pushed, and the snapshot is published without details.
        fDeleting = true;
        MarkDeleting();
        if (IRemoteController* controller = Instance()->GetRemoteController(); controller && MessageQueue())
            controller->RemoveCommandHandler(MessageQueue()->GetHandle());
        try {
            DoClose();
        } catch (const Exception&) {
            // Closing only releases; nothing is left to report to.
        }
        fLevelInfo = nullptr;
    }
    // Outside the lock: a build never waits for the player.
    JoinBuilds(true);
    TUpdateObject::BeforeDestroy();
}

void TPlayerControl::JoinBuilds(bool iAll)
{
    // Build threads end by themselves; joined here so none outlives the
    // player and finished ones do not pile up. A finished job's thread is
    // past its last step, so joining it does not wait.
    for (auto build = fBuildThreads.begin(); build != fBuildThreads.end();) {
        if (iAll || build->first->Done()) {
            // Destroying a std::thread that is still joinable ends the program, so the join has to
            // come before the erase. With iAll this waits for builds that are still running.
            if (build->second.joinable())
                build->second.join();
            build = fBuildThreads.erase(build);
        } else {
            ++build;
        }
    }
}

// ---- messages ----

TVariantArray TPlayerControl::Ids() const
{
    // Messages sent through Send begin with these three values, so a receiver finds the message's
    // own data from index 3 on. An EOF, for example, arrives as type, parent index, index,
    // position and item.
    return {int(fPlayerType), fParentIndex, fIndex};
}

void TPlayerControl::Send(TMessageType iType, TVariantArray iData)
{
    NotifyObservers(iType, Ids() + iData, {});
}

void TPlayerControl::NotifyChange()
{
    const quint32 changes = Changes();
    if (changes == 0)
        return;
    // The bits after the ids, so the owner can tell a volume change alone.
    Send(MSG_PLAYERCONTROL_CHANGE, {changes});
    // Sent besides the change message and without the ids, for listeners that only care where the
    // levels come from.
    if (changes & cpcLevelSource)
        NotifyObservers(MSG_LEVELINFO_CHANGE, {}, {});
}

void TPlayerControl::DoEndUpdate()
{
    // Settings are pushed and the snapshot is published before the base class finishes the update,
    // so the controls and the readers already have the new values by then. A change of cpcState
    // alone does not touch the controls.
    if (!fDeleting && (Changes() & (cpcVolume | cpcSettings)))
        PushSettings();
    PublishSnapshot();
    TUpdateObject::DoEndUpdate();
}

void TPlayerControl::PublishSnapshot()
{
    // The serial lets readers notice another item without comparing pointers, and 0 means no item.
    // For a new player that opens an item, closes and opens the same item again, it runs 1, 0, 2,
    // so the second opening counts as new.
    if (fItem.Get() != fSnapshotItem) {
        fSnapshotItem = fItem.Get();
        fSnapshotItemSerial = fSnapshotItem ? ++fLastItemSerial : 0;
    }
    std::shared_ptr<const TRenderedPositionReader> rendered;
    // Only some sources can report what has really been rendered; for the others the reader stays
    // empty.
    if (fOnAirSourceControl)
        if (const TRef<IRenderedAudioSource> source = Query<IRenderedAudioSource>(fOnAirSourceControl->GetSource()))
            rendered = source->GetRenderedPosition();
    // During destruction an empty pointer replaces the details, so the snapshot stops holding
    // references to the item and the source controls.
    fSnapshot.Publish(fState, fSnapshotItemSerial, fPFL, std::move(rendered),
                      fDeleting ? std::shared_ptr<const TPlayerDetails>() : BuildDetails());
}

std::shared_ptr<const TPlayerDetails> TPlayerControl::BuildDetails() const
{
    // A new object is filled each time and published as a whole, as const. A reader can therefore
    // keep the one it got and never sees a half-made change.
    auto details = std::make_shared<TPlayerDetails>();
    details->Item = fItem;
    details->Caption = fCaption;
    details->Color = fColor;
    details->IsNext = fIsNext;
    details->Options = fOptions;
    details->ErrorMessage = fErrorMessage;
    details->Volume = fVolume;
    details->EOFWarning = fEOFWarning;
    if (fItem) {
        // The item's lock is the player's owner's, which comes first; a
        // cart's item is read under the player's lock as its panel did.
        const IPlaylistItem& item = *fItem;
        details->Title = item.GetTitle();
        details->Artist = item.GetArtist();
        details->ItemColor = item.GetColor();
        details->ItemCueable = item.IsCueable();
        // Cue points are asked only of a cueable item; for any other the fields keep their initial
        // values.
        if (details->ItemCueable) {
            details->CueIn = item.GetCuePosition(ptCueIn);
            details->DisplayEnd = item.GetEffectiveDisplayEnd();
            details->Outro = item.GetCuePosition(ptOutro);
            details->Ramps = {item.GetCuePosition(ptRamp1), item.GetCuePosition(ptRamp2),
                              item.GetCuePosition(ptRamp3)};
        }
    }
    if (fOnAirSourceControl) {
        details->OnAir = fOnAirSourceControl;
        // The control's own value, next to the player's in EOFWarning: the two can differ until
        // the settings have been pushed.
        details->OnAirEOFWarning = fOnAirSourceControl->GetEOFWarning();
        details->Source = fOnAirSourceControl->GetSource();
        if (const IAudioSource* source = details->Source.Get()) {
            details->SourceCueable = source->IsCueable();
            details->SourceGrowing = source->IsGrowing();
            details->SourceDynamicTitle = source->GetCapabilities().Contains(ascDynamicTitle);
        }
    }
    if (fPFLSourceControl) {
        details->PFLControl = fPFLSourceControl;
        details->PFLEOFWarning = fPFLSourceControl->GetEOFWarning();
        details->PFLSource = fPFLSourceControl->GetSource();
        if (const IAudioSource* source = details->PFLSource.Get()) {
            details->PFLSourceCueable = source->IsCueable();
            details->PFLSourceGrowing = source->IsGrowing();
            details->PFLSourceDynamicTitle = source->GetCapabilities().Contains(ascDynamicTitle);
        }
    }
    // The levels follow the PFL control while PFL is on and fall back to the on-air one.
    // GetCurrentLevels makes the same choice, so the two must be changed together.
    const TRef<ISourceControl>& levelSource = fPFL && fPFLSourceControl ? fPFLSourceControl : fOnAirSourceControl;
    if (levelSource)
        details->LevelInfo = levelSource->GetLevelInfo();
    return details;
}

// The player's fields are what counts, and both controls are overwritten from them. It runs when a
// setting changes and also when a control is taken in, because a new control has not received the
// player's values yet.
void TPlayerControl::PushSettings()
{
    if (fOnAirSourceControl) {
        ISourceControl& control = *fOnAirSourceControl;
        const TUpdateScope<ISourceControl> update(control);
        control.SetVolume(fVolume);
        control.SetEOFWarning(fEOFWarning);
        control.SetFadeDuration(fFadeDuration);
        control.SetPreroll(fPreroll);
        control.SetNextItemPreroll(fNextItemPreroll);
        // Read first and then changed, so that options of the control which the player does not
        // manage stay as they are.
        TSourceControlOptions options = control.GetOptions();
        SetOption(options, scoLogging, fOptions.Contains(poLogging));
        // Either the separate switch or the option is enough for the automatic fade. Looping works
        // the other way round: it needs the option, and fDisableLoop can veto it.
        SetOption(options, scoAutoFadeOut, fAutoFadeOut || fOptions.Contains(poAutoFadeOut));
        SetOption(options, scoLoop, fOptions.Contains(poLoopAudio) && !fDisableLoop);
        control.SetOptions(options);
    }
    if (fPFLSourceControl) {
        ISourceControl& control = *fPFLSourceControl;
        const TUpdateScope<ISourceControl> update(control);
        control.SetVolume(fVolume);
        control.SetFadeDuration(fFadeDuration);
        TSourceControlOptions options = control.GetOptions();
        // fDisableLoop holds only for the on-air side, so PFL still loops when the option is set.
        SetOption(options, scoLoop, fOptions.Contains(poLoopAudio));
        control.SetOptions(options);
    }
}

void TPlayerControl::DoProcessMessage(const TMessageRec& iMessage)
{
    if (fDeleting)
        return;
    // Timers and the logic engine's parameter changes.
    TUpdateObject::DoProcessMessage(iMessage);
    // A message from a control that has since been replaced or released may still arrive.
    // Comparing the sender with the present controls keeps it from changing the state of the item
    // that is loaded now.
    const bool fromOnAir = fOnAirSourceControl && iMessage.Sender == fOnAirSourceControl->GetObjectID();
    const bool fromPFL = fPFLSourceControl && iMessage.Sender == fPFLSourceControl->GetObjectID();
    switch (iMessage.MessageType) {
    case MSG_EXECUTE:
        if (!iMessage.Data.isEmpty())
            ExecuteCommand(iMessage.Data[0].toString());
        break;
    case MSG_PLAYERCONTROL_BUILDREADY:
        BuildReady(iMessage);
        break;
    case MSG_SOURCECONTROL_EOF:
        if (fromOnAir && InStates(fState, {psPlaying, psFading})) {
            // Sent while the state is still the old one, so the stop comes before the state
            // change. When the message brings no position, value(0) is an invalid variant and the
            // number becomes 0.
            Send(MSG_PLAYERCONTROL_STOP, {iMessage.Data.value(0).toDouble(), ItemVariant(fItem.Get())});
            SetState(psEOF);
        } else if (fromPFL && fOptions.Contains(poAutoStopPFL)) {
            // The PFL control's own end switches PFL off only when poAutoStopPFL is set; otherwise
            // the flag stays on until a command clears it.
            DoSetPFL(false);
        }
        break;
    case MSG_SOURCECONTROL_STARTNEXT:
        // None of the player's fields change at this point, but IsActive and IsAfterStartNext now
        // answer differently. Marking everything as changed makes the owner ask again.
        if (fromOnAir && InStates(fState, {psPlaying, psFading}))
            MarkChanged(cAllChanges);
        break;
    case MSG_SOURCECONTROL_FADE:
        if (fromOnAir && fState == psPlaying) {
            // The control began this fade by itself. Unlike one ordered through DoFadeOut, it lets
            // the player count as active until the start-next point; see IsActive.
            fWasManualFade = false;
            SetState(psFading);
        }
        break;
    case MSG_SOURCECONTROL_EOFWARNING:
        if (fromOnAir)
            Send(MSG_PLAYERCONTROL_EOFWARNING);
        break;
    case MSG_SOURCECONTROL_CONTENTCHANGE:
        // Only a loaded item that has not started is reloaded; a running or paused one keeps the
        // source it has. PFL goes off first, since switching it off needs the control that the
        // release drops. The item itself stays in fItem, and that is what DoOpenAsync builds
        // again.
        if ((fromOnAir || fromPFL) && fState == psLoaded) {
            SetPFL(false);
            ReleaseSourceControls();
            DoOpenAsync();
            NotifyObservers(MSG_PLAYERCONTROL_RELOADING, {}, {});
        }
        break;
    case MSG_PLAYLISTITEM_CHANGE:
        if (fItem && iMessage.Sender == fItem->GetObjectID()) {
            // The item's new texts and cue points reach the readers first.
            PublishSnapshot();
            NotifyObservers(MSG_PLAYERCONTROL_ITEMCHANGE, {}, {});
        }
        break;
    default:
        break;
    }
}

void TPlayerControl::SetState(TPlayerState iValue)
{
    if (fState == iValue)
        return;
    const TPlayerState old = fState;
    fState = iValue;
    MarkChanged(cpcState);
    // Published ahead of the message, so a receiver that reacts by reading the snapshot already
    // finds the new state.
    PublishSnapshot();
    const bool afterWarning = fOnAirSourceControl && fOnAirSourceControl->IsAfterEOFWarning();
    // The data are the old state, the new one, the item, and whether the EOF warning has passed.
    // DoClose releases the item and the controls before it sets psEmpty, so its message carries a
    // null item and false.
    Send(MSG_PLAYERCONTROL_STATECHANGE, {int(old), int(iValue), ItemVariant(fItem.Get()), afterWarning});
}

// ---- commands ----

void TPlayerControl::ExecutePlayerCommand(TPlayerCommand iCommand)
{
    RunInUpdate([&] {
        if (!fOnPlayerCommand)
            return;
        // Resolved under the lock, so the state cannot change between the decision and the owner's
        // action. A pcStartPause on a playing player reaches the owner as pcPause. Without a
        // callback nothing happens at all, as the player does not carry out the command by itself.
        const TPlayerCommand command = ResolveCommand(iCommand, fState, fPFL);
        if (command != pcNone)
            fOnPlayerCommand(this, command);
    });
}

void TPlayerControl::ExecuteCommand(const QString& iText)
{
    // The blank is part of the prefix: for the ID "P1" a text such as "P10 START" does not match.
    const QString prefix = GetCommandID() + QLatin1Char(' ');
    if (fCommandID.isEmpty() || !iText.startsWith(prefix))
        return;
    const QString rest = iText.mid(prefix.size());
    // First match wins, in this order.
    static const QRegularExpression percent(QStringLiteral("^VOLUME\\s+(\\d+)%$"));
    static const QRegularExpression plusPercent(QStringLiteral("^VOLUME\\s+\\+(\\d+)%$"));
    static const QRegularExpression minusPercent(QStringLiteral("^VOLUME\\s+\\-(\\d+)%$"));
    static const QRegularExpression decibel(QStringLiteral("^VOLUME\\s+((\\-)?\\d+(\\.\\d+)?)$"));
    static const QRegularExpression slider(QStringLiteral("^VOLUME\\s+(\\d+)/(\\d+)$"));
    static const QRegularExpression fraction(
        QStringLiteral("^VOLUME\\s+(\\d+)/(\\d+)(/(%|dB)(/(\\-?\\d+)/(\\-?\\d+))?)?"));
    static const QRegularExpression curve(QStringLiteral("^VOLUME CURVE\\s+(\\S+)\\s+(.*)$"));
    static const QRegularExpression option(QStringLiteral("^OPTION\\s+(.*)\\s+(ON|OFF|ON/OFF)$"));

    QRegularExpressionMatch match;
    // Numbers past what a volume can mean are clamped before they are used.
    const auto number = [&](int iGroup) { return std::min(match.captured(iGroup).toDouble(), 1e9); };
    if ((match = percent.match(rest)).hasMatch()) {
        // Percentages are linear factors, not decibels: "VOLUME 50%" converts the factor 0.5.
        SetVolume(LinearToDB(float(number(1) / 100.0)));
    } else if ((match = plusPercent.match(rest)).hasMatch()) {
        // The step is added on the linear scale too. From a factor of 0.5, "+10%" gives 0.6,
        // whatever that is in decibels.
        SetVolume(LinearToDB(float(DBToLinear(GetVolume()) + number(1) / 100.0)));
    } else if ((match = minusPercent.match(rest)).hasMatch()) {
        // Held at zero: from a factor of 0.05, "-10%" would give a negative one, for which there
        // is no decibel value.
        SetVolume(LinearToDB(float(std::max(0.0, DBToLinear(GetVolume()) - number(1) / 100.0))));
    } else if ((match = decibel.match(rest)).hasMatch()) {
        SetVolume(float(std::max(match.captured(1).toDouble(), -1e9)));
    } else if ((match = slider.match(rest)).hasMatch()) {
        // Has to be tried before the fraction pattern, whose unit is optional and which would
        // match "VOLUME 3/4" as well. Here the quotient is a slider position, not a level. A
        // divisor of 0 leaves the volume alone.
        const double divisor = number(2);
        if (divisor != 0)
            SetVolume(VolumeSliderPositionToDB(float(number(1) / divisor), 0.0f));
    } else if ((match = fraction.match(rest)).hasMatch()) {
        const double divisor = number(2);
        if (divisor == 0)
            return;
        const double f = number(1) / divisor;
        const bool inDB = match.captured(4).toUpper() == QLatin1String("DB");
        const bool hasRange = !match.captured(5).isEmpty();
        // Without a range, decibels run from -60 to 0 and percentages from 0 to 100. "1/2/dB"
        // therefore gives 0.5 * 60 - 60 = -30 dB, and "3/4/dB/-40/0" gives 0.75 * 40 - 40 = -10
        // dB.
        const double low = hasRange ? match.captured(6).toDouble() : (inDB ? -60.0 : 0.0);
        const double high = hasRange ? match.captured(7).toDouble() : (inDB ? 0.0 : 100.0);
        const double value = f * (high - low) + low;
        SetVolume(inDB ? float(value) : LinearToDB(float(std::max(0.0, value) / 100.0)));
    } else if ((match = curve.match(rest)).hasMatch()) {
        float level = 0.0f;
        // When the conversion fails, the volume stays as it was.
        if (FaderValueToLevel(match.captured(1), match.captured(2), level))
            SetVolume(level);
    } else if ((match = option.match(rest)).hasMatch()) {
        const QString key = match.captured(1);
        const QString mode = match.captured(2);
        TPlayerControlOptions options = GetOptions();
        // The walk ends at poResetLoop, so an option declared after it would not be found by name.
        // Options missing from fRuntimeOptions cannot be switched by text and are passed over.
        for (int ordinal = 0; ordinal <= poResetLoop; ++ordinal) {
            const auto value = static_cast<TPlayerControlOption>(ordinal);
            if (!fRuntimeOptions.Contains(value)
                || TEnum<TPlayerControlOption>::ToKey(value).compare(key, Qt::CaseInsensitive) != 0)
                continue;
            // "ON/OFF" toggles: an option that is not set is switched on here, and one that is set
            // falls through to the exclusion.
            if (mode == QLatin1String("ON") || (mode == QLatin1String("ON/OFF") && !options.Contains(value)))
                options.Include(value);
            else
                options.Exclude(value);
        }
        SetOptions(options);
    } else {
        // What matched no pattern must be the exact name of a command. The walk ends at pcClose,
        // so a command declared after it would not be recognised.
        for (int ordinal = 0; ordinal <= pcClose; ++ordinal) {
            const auto command = static_cast<TPlayerCommand>(ordinal);
            if (PlayerCommandToStr(command) == rest) {
                ExecutePlayerCommand(command);
                return;
            }
        }
    }
}

void TPlayerControl::SetPFL(bool iValue)
{
    // Goes to the owner like the other commands. A value that is already in force sends nothing,
    // so repeated calls have no effect.
    if (iValue != GetPFL())
        ExecutePlayerCommand(iValue ? pcPFLOn : pcPFLOff);
}

void TPlayerControl::Open(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, ISourceControl* iSourceControl)
{
    // The player does not open on its own account: the owner is asked, and it calls DoOpen. The
    // last argument chooses the asynchronous build here and the immediate one in OpenSync. Without
    // a callback the call does nothing.
    if (fOnOpen)
        fOnOpen(this, iItem, iMetadata, iSourceControl, true);
}

void TPlayerControl::OpenSync(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, ISourceControl* iSourceControl)
{
    if (fOnOpen)
        fOnOpen(this, iItem, iMetadata, iSourceControl, false);
}

void TPlayerControl::Close() { ExecutePlayerCommand(pcClose); }
void TPlayerControl::Start() { ExecutePlayerCommand(pcStart); }
void TPlayerControl::Stop() { ExecutePlayerCommand(pcStop); }
void TPlayerControl::Pause() { ExecutePlayerCommand(pcPause); }
void TPlayerControl::Reset() { ExecutePlayerCommand(pcReset); }
// Unlike its neighbours this goes straight to DoFadeOut, so the owner's command callback does not
// see it.
void TPlayerControl::FadeOut() { DoFadeOut(); }

void TPlayerControl::CanOpen(IPlaylistItem* iItem, bool& ioAccept)
{
    // Without a callback ioAccept keeps the value the caller gave it.
    if (fOnCanOpen)
        fOnCanOpen(this, iItem, ioAccept);
}

void TPlayerControl::ReleaseItem()
{
    RunInUpdate([&] {
        if (fItem && MessageQueue())
            MessageQueue()->EndObserve(fItem.Get());
        // Marked only when there was an item, so releasing an empty player does not report a
        // change.
        if (fItem)
            MarkChanged(cpcState);
        fItem = nullptr;
        fMetadata = nullptr;
    });
}

// ---- the owner's operations ----

IAudioSink* TPlayerControl::OnAirSinkFor(IPlaylistItem* iItem) const
{
    // Without an item the sink of type 0 is used, and a type outside the array gives null. The
    // pointer is borrowed from the player, so callers that keep it wrap it in a reference.
    const int type = iItem ? int(iItem->GetItemType()) : 0;
    return type >= 0 && type < cPlaylistItemTypeCount ? fOnAirSinks[type].Get() : nullptr;
}

void TPlayerControl::FailOpen(const QString& iMessage)
{
    // The text comes first, because SetState publishes the snapshot, and an error state must not
    // show up there with an old message.
    fErrorMessage = iMessage;
    SetState(psError);
}

void TPlayerControl::DoOpen(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata,
                            ISourceControl* iPrebufferSourceControl, bool iAsync)
{
    RunInUpdate([&] {
        // Refused without a sign to the caller: a player that holds something has to be closed
        // first. After an error it can be opened again directly.
        if (fPFL || (fState != psEmpty && fState != psError))
            return;
        try {
            // Stored before anything can fail, so a player in psError still shows which item it
            // was, until it is closed or opened again.
            fItem = TRef<IPlaylistItem>(iItem);
            fMetadata = TRef<IPlaylistItemMetadata>(iMetadata);
            if (!iItem)
                throw EMessage(QStringLiteral("No item"));
            // The age is checked for each item the traversal visits. The summary is put in front
            // of the message because the one that is too old need not be the item being opened.
            iItem->Traverse(
                [](IPlaylistItem* iVisited) {
                    try {
                        iVisited->CheckMaxAge();
                    } catch (const EMaxAge& e) {
                        throw EMessage(QStringLiteral("%1: %2").arg(iVisited->GetSummary(), e.Message()));
                    }
                },
                true);
            if (iPrebufferSourceControl) {
                try {
                    const TRef<IAudioSource> source = iPrebufferSourceControl->GetSource();
                    // The same sink stays attached, and an idle control is
                    // left as it is: a start planned on its frames goes on.
                    source->Attach(OnAirSinkFor(iItem));
                    if (iPrebufferSourceControl->GetState() != scsStopped)
                        iPrebufferSourceControl->Stop();
                    DoInheritSourceControl(iPrebufferSourceControl);
                    // The control was ready, so the player is psLoaded already: it never passes
                    // through psLoading, and no build thread is started.
                    return;
                } catch (const Exception&) {
                    // A prebuffered control that cannot be taken over is built anew.
                }
            }
            if (iAsync) {
                DoOpenAsync();
            } else {
                // Builds while the player is locked, so the caller and others who need the player
                // wait until the source is open.
                const TRef<IAudioSource> source = iItem->BuildSource(apOnAir);
                const TRef<ISourceControl> control =
                    MakeInstanceObject<TOnAirSourceControl>(Instance(), TRef<IAudioSink>(OnAirSinkFor(iItem)), source);
                DoInheritSourceControl(control.Get());
            }
        } catch (const Exception& e) {
            // The caller gets no exception from a failed open; psError and the message are how it
            // shows.
            FailOpen(e.Message());
            SaveBugReport(Instance(), false);
        } catch (const std::exception& e) {
            FailOpen(QString::fromUtf8(e.what()));
            SaveBugReport(Instance(), false);
        }
    });
}

void TPlayerControl::DoOpenAsync()
{
    RunInUpdate([&] {
        // Has to come before the job is replaced: it takes back a start asked of an earlier build
        // or queued on a built control. Otherwise that source could begin to sound although the
        // player has moved on.
        DoStartWhenBuilt(false);
        SetState(psLoading);
        // Replacing the job gives up an earlier build. Its thread runs to its end, but BuildReady
        // no longer recognises its message.
        fBuildJob = MakeRef<TPlayerBuildJob>(Instance(), fItem, TRef<IAudioSink>(OnAirSinkFor(fItem.Get())),
                                             GetMessageHandle());
        // The thread captures this reference and the name by value and never the player, so
        // fBuildJob may be dropped or replaced at any time while it works.
        const TRef<TPlayerBuildJob> job = fBuildJob;
        const QString name = QStringLiteral("PlayerControl BuildThread %1").arg(fItem ? fItem->GetSummary() : QString());
        JoinBuilds(false);
        fBuildThreads.emplace_back(job, std::thread([job, name] {
            // Linux keeps 15 bytes of a thread's name.
            pthread_setname_np(pthread_self(), name.toUtf8().left(15).constData());
            job->Run();
        }));
    });
}

void TPlayerControl::BuildReady(const TMessageRec& iMessage)
{
    // Only the build the player waits for; one it gave up on is dropped.
    if (fState != psLoading || !fBuildJob || iMessage.ExtData.Get() != static_cast<IInterface*>(fBuildJob.Get()))
        return;
    TRef<ISourceControl> control;
    bool success = false;
    QString error;
    bool startPlanned = false;
    fBuildJob->TakeResult(control, success, error, startPlanned);
    // Dropped as soon as the result is out, so the same message would find no job to match if it
    // came twice.
    fBuildJob = nullptr;
    if (!success) {
        FailOpen(error);
        return;
    }
    try {
        DoInheritSourceControl(control.Get());
        // Set only after the takeover has worked. Until DoStart confirms the start,
        // DoStartWhenBuilt(false) can still take it back by this flag.
        fBuiltStartPlanned = startPlanned;
    } catch (const Exception& e) {
        // The flag above was not reached, so no later call would cancel the queued start. It has
        // to be taken back here, or the source would start in a player that reports an error.
        if (startPlanned)
            TakeBackPlannedStart(control.Get());
        FailOpen(e.Message());
    }
}

void TPlayerControl::DoInheritSourceControl(ISourceControl* iSourceControl)
{
    RunInUpdate([&] {
        // The control decides which item is loaded. When it reports another one than fItem, the
        // old item is no longer observed before it is replaced.
        const TRef<IPlaylistItem> item = iSourceControl->GetItem();
        if (fItem && fItem != item && MessageQueue())
            MessageQueue()->EndObserve(fItem.Get());
        fItem = item;
        fOnAirSourceControl = TRef<ISourceControl>(iSourceControl);
        // The control may have been built by the prebuffering thread, which gives it none of the
        // player's settings. It needs the volume, fade and prerolls before it can be started.
        PushSettings();
        MessageQueue()->BeginObserve(iSourceControl);
        if (fItem)
            MessageQueue()->BeginObserve(fItem.Get());
        SetState(psLoaded);
        MarkChanged(cpcLevelSource);
    });
}

void TPlayerControl::ReleaseSourceControls()
{
    // Observation ends while the references still hold the controls; they are let go only
    // afterwards.
    if (fOnAirSourceControl && MessageQueue())
        MessageQueue()->EndObserve(fOnAirSourceControl.Get());
    if (fPFLSourceControl && MessageQueue())
        MessageQueue()->EndObserve(fPFLSourceControl.Get());
    fOnAirSourceControl = nullptr;
    fPFLSourceControl = nullptr;
    MarkChanged(cpcLevelSource);
}

void TPlayerControl::DoClose()
{
    RunInUpdate([&] {
        // First of all, while the job or the control is still at hand: after the release below
        // nothing could reach a queued start any more.
        DoStartWhenBuilt(false);
        fBuildJob = nullptr;
        // PFL has to go off before the state becomes psEmpty, where DoSetPFL does nothing, and
        // while its control still exists to be stopped.
        if (fPFL)
            DoSetPFL(false);
        ReleaseSourceControls();
        ReleaseItem();
        SetState(psEmpty);
        // With poResetLoop looping lasts for one item only: closing clears it, and the next item
        // plays once unless it is set again.
        if (fOptions.Contains(poResetLoop) && fOptions.Contains(poLoopAudio)) {
            fOptions.Exclude(poLoopAudio);
            MarkChanged(cpcSettings);
        }
    });
}

// Returns true only when playback was really begun; the owner marks the item as started on the
// strength of that. Only psLoaded and psPaused can start, so after a stop or an EOF a reset is
// needed first.
bool TPlayerControl::DoStart()
{
    bool started = false;
    RunInUpdate([&] {
        // While PFL is on, a start is refused unless poIndependentPFL allows both at once.
        if ((fPFL && !fOptions.Contains(poIndependentPFL)) || !InStates(fState, {psLoaded, psPaused})
            || !fOnAirSourceControl)
            return;
        // A start queued when the build ended is confirmed here.
        fBuiltStartPlanned = false;
        fOnAirSourceControl->Play();
        SetState(psPlaying);
        // Resuming from a pause sends this as well. DoPause has sent a stop, so each stretch of
        // playback has its own start and stop.
        Send(MSG_PLAYERCONTROL_START, {ItemVariant(fItem.Get())});
        started = true;
    });
    return started;
}

void TPlayerControl::DoStartWhenBuilt(bool iValue)
{
    RunInUpdate([&] {
        // While a build is running, the wish goes to its job. With no job, true has no effect,
        // since a control that is ready is started by DoStart.
        if (fBuildJob) {
            fBuildJob->StartWhenBuilt(iValue);
            return;
        }
        // Built already: a queued start not confirmed by DoStart is taken back.
        if (!iValue && fBuiltStartPlanned && fOnAirSourceControl)
            TakeBackPlannedStart(fOnAirSourceControl.Get());
        if (!iValue)
            fBuiltStartPlanned = false;
    });
}

void TPlayerControl::DoStop()
{
    RunInUpdate([&] {
        if (!InStates(fState, {psPlaying, psFading, psEOF, psPaused}) || !fOnAirSourceControl)
            return;
        // Read before the control is stopped, so the message reports the time played up to this
        // moment.
        const double played = fOnAirSourceControl->GetPlaybackDuration();
        fOnAirSourceControl->Stop();
        // At an EOF or a pause the stop message has already gone out, so it is not sent a second
        // time for the same stretch.
        if (InStates(fState, {psPlaying, psFading}))
            Send(MSG_PLAYERCONTROL_STOP, {played, ItemVariant(fItem.Get())});
        SetState(psStopped);
    });
}

bool TPlayerControl::DoPause()
{
    bool paused = false;
    RunInUpdate([&] {
        if (!InStates(fState, {psPlaying, psFading}) || !fOnAirSourceControl)
            return;
        const double played = fOnAirSourceControl->GetPlaybackDuration();
        fOnAirSourceControl->Pause();
        // For those who log playback a pause counts as a stop, with the time played so far.
        Send(MSG_PLAYERCONTROL_STOP, {played, ItemVariant(fItem.Get())});
        SetState(psPaused);
        paused = true;
    });
    return paused;
}

void TPlayerControl::DoReset()
{
    RunInUpdate([&] {
        // Playing and fading are left out, so a reset never cuts off running audio. For a stopped
        // or ended item this is the way back to psLoaded, from which it can start again.
        if (!InStates(fState, {psLoaded, psEOF, psPaused, psStopped}) || !fOnAirSourceControl)
            return;
        fOnAirSourceControl->Stop();
        SetState(psLoaded);
    });
}

void TPlayerControl::DoFadeOut()
{
    RunInUpdate([&] {
        if (fState != psPlaying || !fOnAirSourceControl)
            return;
        fOnAirSourceControl->FadeOut();
        // The state changes here and does not wait for the control's own fade message. When that
        // one arrives the player is already in psFading, so the handler leaves this flag at true
        // and the fade still counts as manual.
        fWasManualFade = true;
        SetState(psFading);
    });
}

void TPlayerControl::DoSetPFL(bool iValue)
{
    RunInUpdate([&] {
        // A player without a usable item has nothing to listen to, and repeating the present value
        // does nothing.
        if (iValue == fPFL || InStates(fState, {psEmpty, psError}))
            return;
        // Builds the control if there is none yet, and that may throw. At this point the flag and
        // the state are still unchanged, so a failure leaves PFL as it was.
        const TRef<ISourceControl> control = GetPFLSourceControl();
        const bool idle = InStates(fState, {psLoaded, psPaused, psStopped});
        if (iValue) {
            // Without poIndependentPFL, PFL is for an idle player only, and one that is on air
            // refuses it.
            if (!fOptions.Contains(poIndependentPFL) && !idle)
                return;
            // Brings a paused or stopped player back to psLoaded by way of the owner, while
            // DoReset leaves a running one alone. The state may have changed by this, so the next
            // line reads it again instead of using idle.
            ExecutePlayerCommand(pcReset);
            if (fOptions.Contains(poIndependentPFLEndMon) && !InStates(fState, {psLoaded, psPaused, psStopped}))
                control->EndMon(-1);
            else
                control->Play();
            fPFL = true;
            Send(MSG_PLAYERCONTROL_PFLON);
        } else {
            control->Stop();
            const TRef<IAudioSource> source = control->GetSource();
            if (source && source->GetCapabilities().Contains(ascCueMode))
                source->CueModeOff();
            // The sink of this control was chosen by the state at the time it was built. It is
            // dropped so that the next PFL chooses again and does not stay on the on-air output.
            if (fOptions.Contains(poPFLOutputPlayback)) {
                if (MessageQueue())
                    MessageQueue()->EndObserve(control.Get());
                fPFLSourceControl = nullptr;
            }
            fPFL = false;
            Send(MSG_PLAYERCONTROL_PFLOFF);
        }
        MarkChanged(cpcState | cpcLevelSource);
    });
}

// ---- reading and settings ----

TRef<ISourceControl> TPlayerControl::GetPFLSourceControl()
{
    TRef<ISourceControl> result;
    RunInUpdate([&] {
        // Built on first use and then kept for later calls. Throws when there is no item or the
        // source cannot be opened, so callers must expect an exception.
        if (!fPFLSourceControl) {
            if (!fItem)
                throw EMessage(QStringLiteral("No item"));
            try {
                const TRef<IAudioSource> source = fItem->BuildSource(apPFL);
                // PFL may use the on-air output only while the player is not playing or fading
                // there; in those states it goes to the PFL sink in spite of the option.
                const bool onPlayback = fOptions.Contains(poPFLOutputPlayback)
                                        && InStates(fState, {psLoaded, psEOF, psPaused, psStopped});
                const TRef<IAudioSink> sink = onPlayback ? TRef<IAudioSink>(OnAirSinkFor(fItem.Get())) : fPFLSink;
                fPFLSourceControl = MakeInstanceObject<TPFLSourceControl>(Instance(), sink, source);
                MessageQueue()->BeginObserve(fPFLSourceControl.Get());
                PushSettings();
            } catch (const Exception& e) {
                // A control that failed after it was created is dropped too, so the next call
                // builds anew instead of returning one that is only half set up.
                fPFLSourceControl = nullptr;
                throw EMessage(QStringLiteral("Error opening PFL source: %1").arg(e.Message()));
            }
        }
        result = fPFLSourceControl;
    });
    return result;
}

TRef<IAudioSource> TPlayerControl::GetPFLSource()
{
    const TRef<ISourceControl> control = GetPFLSourceControl();
    return control ? control->GetSource() : TRef<IAudioSource>();
}

TLevelState TPlayerControl::GetCurrentLevels() const
{
    // Takes the player's lock and asks the control directly, whereas the level info works from the
    // published details.
    return RunInRead([&] {
        const TRef<ISourceControl> control = fPFL && fPFLSourceControl ? fPFLSourceControl : fOnAirSourceControl;
        if (control)
            if (const TRef<ILevelInfo> levels = control->GetLevelInfo())
                return levels->GetLevels();
        return TLevelState::Empty();
    });
}

TPlayerState TPlayerControl::GetState() const { return LockedRead(fState); }
TRef<IPlaylistItem> TPlayerControl::GetItem() const { return LockedRead(fItem); }
TRef<IPlaylistItemMetadata> TPlayerControl::GetMetadata() const { return LockedRead(fMetadata); }
QString TPlayerControl::GetCaption() const { return LockedRead(fCaption); }
// The last argument says what kind of change it is. cpcState only reports it, while cpcSettings
// and cpcVolume also make DoEndUpdate push the values to the source controls, so a new setting the
// controls need must use one of those.
void TPlayerControl::SetCaption(const QString& iValue) { LockedWrite(fCaption, iValue, cpcState); }
QString TPlayerControl::GetColor() const { return LockedRead(fColor); }
void TPlayerControl::SetColor(const QString& iValue) { LockedWrite(fColor, iValue, cpcState); }
bool TPlayerControl::GetPFL() const { return LockedRead(fPFL); }

double TPlayerControl::GetPosition() const
{
    // The on-air position; a player without an on-air control reports 0.
    return RunInRead([&] { return fOnAirSourceControl ? fOnAirSourceControl->GetPosition() : 0.0; });
}

bool TPlayerControl::GetIsNext() const { return LockedRead(fIsNext); }
void TPlayerControl::SetIsNext(bool iValue) { LockedWrite(fIsNext, iValue, cpcState); }
bool TPlayerControl::GetAutoFadeOut() const { return LockedRead(fAutoFadeOut); }
void TPlayerControl::SetAutoFadeOut(bool iValue) { LockedWrite(fAutoFadeOut, iValue, cpcSettings); }
bool TPlayerControl::GetDisableLoop() const { return LockedRead(fDisableLoop); }
void TPlayerControl::SetDisableLoop(bool iValue) { LockedWrite(fDisableLoop, iValue, cpcSettings); }
int TPlayerControl::GetIndex() const { return fIndex; }
// Set before construction ends and never again: read without the lock, so a
// window's text command never waits for the playlist.
QString TPlayerControl::GetCommandID() const { return fCommandID; }
QString TPlayerControl::GetDeviceConfigID() const { return DoGetDeviceConfigID(); }

TRef<IAudioSource> TPlayerControl::GetSource() const
{
    return RunInRead([&] { return fOnAirSourceControl ? fOnAirSourceControl->GetSource() : TRef<IAudioSource>(); });
}

TRef<ISourceControl> TPlayerControl::GetOnAirSourceControl() const { return LockedRead(fOnAirSourceControl); }
double TPlayerControl::GetEOFWarning() const { return LockedRead(fEOFWarning); }
void TPlayerControl::SetEOFWarning(double iValue) { LockedWrite(fEOFWarning, iValue, cpcSettings); }
double TPlayerControl::GetFadeDuration() const { return LockedRead(fFadeDuration); }
void TPlayerControl::SetFadeDuration(double iValue) { LockedWrite(fFadeDuration, iValue, cpcSettings); }
double TPlayerControl::GetPreroll() const { return LockedRead(fPreroll); }
void TPlayerControl::SetPreroll(double iValue) { LockedWrite(fPreroll, iValue, cpcSettings); }
double TPlayerControl::GetNextItemPreroll() const { return LockedRead(fNextItemPreroll); }
void TPlayerControl::SetNextItemPreroll(double iValue) { LockedWrite(fNextItemPreroll, iValue, cpcSettings); }
float TPlayerControl::GetVolume() const { return LockedRead(fVolume); }
void TPlayerControl::SetVolume(float iValue) { LockedWrite(fVolume, iValue, cpcVolume); }
TPlayerControlOptions TPlayerControl::GetOptions() const { return LockedRead(fOptions); }
void TPlayerControl::SetOptions(TPlayerControlOptions iValue) { LockedWrite(fOptions, iValue, cpcSettings); }
QString TPlayerControl::GetErrorMessage() const { return LockedRead(fErrorMessage); }
TRef<ILevelInfo> TPlayerControl::GetLevelInfo() const { return LockedRead(fLevelInfo); }
// The three callbacks are stored without the lock, so they have to be set before other threads can
// send commands or opens.
void TPlayerControl::SetOnPlayerCommand(TPlayerControlPlayerCommandEvent iValue) { fOnPlayerCommand = std::move(iValue); }
void TPlayerControl::SetOnCanOpen(TPlayerControlCanOpenEvent iValue) { fOnCanOpen = std::move(iValue); }
void TPlayerControl::SetOnOpen(TPlayerControlOpenEvent iValue) { fOnOpen = std::move(iValue); }

bool TPlayerControl::IsActive() const
{
    return RunInRead([&] {
        if (!fOnAirSourceControl)
            return false;
        // A playing item is active until its start-next point has passed; from then on the
        // following item may take over although this one still sounds.
        if (fState == psPlaying)
            return !fOnAirSourceControl->IsAfterStartNext();
        // A fade the control began counts as active only for a cueable item whose start-next point
        // lies above 0 and has not been passed. A manual fade gives up its place at once.
        if (fState == psFading && !fWasManualFade)
            return fItem && fItem->IsCueable() && fItem->GetEffectiveCuePosition(ptStartNext) > 0
                   && !fOnAirSourceControl->IsAfterStartNext();
        return false;
    });
}

bool TPlayerControl::IsAfterStartNext() const
{
    return RunInRead([&] { return fOnAirSourceControl && fOnAirSourceControl->IsAfterStartNext(); });
}

bool TPlayerControl::IsAfterEOFWarning() const
{
    return RunInRead([&] {
        // Without a warning time nothing warns.
        if (!fItem || !fItem->IsCueable() || fEOFWarning <= 0)
            return false;
        TRef<ISourceControl> control;
        // While on air the on-air position counts, even when PFL is on as well. In another state
        // the PFL position is used, and without either control nothing warns.
        if (InStates(fState, {psPlaying, psFading}))
            control = fOnAirSourceControl;
        else if (fPFL)
            control = fPFLSourceControl;
        // With a display end of 200 and a warning time of 10 this is true past 190, but not yet at
        // exactly 190.
        return control && control->GetPosition() > fItem->GetEffectiveDisplayEnd() - fEOFWarning;
    });
}
