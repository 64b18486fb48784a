// The rule loop of the playback control and its automation steps: unload
// finished players, start the next item at the start-next point, keep the
// automation players loaded, wait for or jump to fixed times and pass over
// what must not play; the automation commands; detached and padded
// playback through background source controls.
//
// A step returns whether it fired, that is changed something that needs
// another pass; the loop repeats passes until one fires nothing, then runs
// the quiet end once. Everything here runs under the control's lock, on
// the control's own message thread: an update ended on another thread
// marks the rules dirty and posts them there (RequestRules), so a thread
// that holds the lock for other work never runs them, and none waits.

#include "Playout/PlaybackControl.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "logging/LoggingTicketListIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "Playlist/Items/InfiniteSilencePlaylistItem.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Playlist/Sources/ScheduledAudioSourceIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A fixed time nearer than this is met by waiting for it, not by silence.
constexpr double cShortFixedTimeWait = 0.5;
// A waiting item whose time comes this little after the start-next point
// starts on the point's frame (a block of the output, about).
constexpr double cFixedTimeAtPointSeconds = 0.025;

void RunActions(const TRef<IActionList>& iList, int iPlaylist)
{
    if (iList)
        iList->ExecuteAsync(iPlaylist, 0.0);
}

} // namespace

// ---- the loop ----

void TPlaybackControl::IncrementUpdateState()
{
    // Times a reader calculated while the rules owed them are what those
    // rules, still to come, calculate too: no run of their own.
    const bool owedTimesOnly = fRulesOweTimes && Changes() == cdPLBacktiming;
    TPlaylist::IncrementUpdateState();
    if (std::exchange(fStampLoadedStoredForm, false)) {
        // The playlist's work changed only the times (no automix, nothing
        // moved): the load's stored form is still the content's.
        if (!IsAutoAutoMixActive() && fEntryChanges == fLoadedEntryChanges) {
            fLoadedStamp = ContentStamp();
        } else {
            // The base a load still owes is as near as it gets now.
            MakeOwedBase();
            fLoadedStoredForm.Reset();
        }
    }
    if (fDestroying || IsDeleting() || owedTimesOnly)
        return;
    fRulesOweTimes = true;
    RequestRules();
}

void TPlaybackControl::DoBeginUpdate()
{
    TPlaylist::DoBeginUpdate();
    fOutermostUpdates.fetch_add(1, std::memory_order_relaxed);
    // A load whose update ended without a change (never) takes no stamp later.
    if (std::exchange(fStampLoadedStoredForm, false))
        fLoadedStoredForm.Reset();
    // Before this update can change what a load left.
    MakeOwedBase();
}

bool TPlaybackControl::CalculatesTimesItself() const
{
    // The same test as above: when it holds, the rules follow.
    return !fDestroying && !IsDeleting();
}

bool TPlaybackControl::OnOwnThread() const
{
    const TMessageQueue* queue = MessageQueue();
    return queue && queue->IsDeliveringOnThisThread();
}

void TPlaybackControl::RequestRules()
{
    if (OnOwnThread()) {
        RunRules();
        return;
    }
    // Joined: one request on its way at a time.
    if (fRulesRequested.exchange(true, std::memory_order_acq_rel))
        return;
    bool posted = false;
    try {
        posted = PostMessageTo(GetMessageHandle(), MSG_TIMER, TVariantArray{QVariant(cRulesRequest)}, nullptr);
    } catch (...) {
        posted = false;
    }
    if (!posted) {
        // Nobody will deliver it (the queue went): the rules run here.
        fRulesRequested.store(false, std::memory_order_release);
        RunRules();
    }
}

void TPlaybackControl::RulesRequested()
{
    fRulesRequested.store(false, std::memory_order_release);
    // The delivery's own level ends on this thread and runs the rules.
    MarkChanged(cdForceUpdate);
}

void TPlaybackControl::RunRules()
{
    fRuleRuns.fetch_add(1, std::memory_order_acq_rel);
    // Run inside a load's own update (on this thread) before a new one began.
    MakeOwedBase();
    const TDateTime baseTime = GetCalculationBaseTime();
    fRulesSawLoading = false;
    fRulesDecidedStart = false;
    fRulesWantStartWhenBuilt = false;
    fPassTimesKey = 0;
    try {
        // Every step settles, so this ends; the bound, taken before the
        // passes add anything, only keeps a fault in a step from holding
        // the lock for ever.
        const int maxPasses = 4 * ItemCount() + 64;
        for (int pass = 0;; ++pass) {
            const bool fired = fAutomation ? RunAutomationPass() : RunAssistPass();
            if (!fired)
                break;
            if (pass >= maxPasses) {
                Instance()->GetSystemLog()->Log(lcError,
                                                QStringLiteral("Playlist %1: the rules did not settle").arg(fIndex + 1));
                break;
            }
        }
        fLastRuleError.clear();
    } catch (const Exception& e) {
        // The steps whose run raised are run in full next time.
        fRuleStepKeys.fill(0);
        // Logged once while it repeats; the quiet end, and with it the
        // fixed times, go on.
        if (e.Message() != fLastRuleError)
            Instance()->GetSystemLog()->Log(lcError, e.Message());
        fLastRuleError = e.Message();
    }
    FinishQuietRuleLoop(baseTime);
}

bool TPlaybackControl::RunAutomationPass()
{
    CalculateTimes(GetCalculationBaseTime());
    bool fired = UnpackEmbeddedPlaylists() || UnloadFinishedPlayers() || StartNext();
    if (!fired)
        FillAutomationPlayers();
    // Runs in every pass.
    if (UpdateLinkChainFlags())
        fired = true;
    if (!fired)
        fired = RepeatHistory() || (fOptions.Contains(plcoCleanUpHistory) && CleanUpHistory());
    return fired;
}

bool TPlaybackControl::RunAssistPass()
{
    if (UnpackEmbeddedPlaylists())
        return true;
    HandleAssistPlayerStates();
    return CheckLinkedLoads() || AutoLoadPlayers() || RepeatHistory()
           || (fOptions.Contains(plcoCleanUpNonPlayables) && CleanUpNonPlayables())
           || (fOptions.Contains(plcoCleanUpHistory) && CleanUpHistory());
}

void TPlaybackControl::FinishQuietRuleLoop(TDateTime iBaseTime)
{
    if (RuleStepDue(rsAutoHookContainers, false))
        FillAutoHookContainers(nullptr);
    // The one calculation an edit of the control waits for, unless the
    // last pass made it and nothing changed since.
    fRulesOweTimes = false;
    const quint64 timesKey = RuleStepKey(true);
    if (fPassTimesKey == 0 || fPassTimesKey != timesKey) {
        // A change of what the grid shows alone leaves the key as it was.
        if (fClockFreeTimesKey == timesKey && !TimesDependOnClock())
            KeepCalculatedTimes();
        else
            CalculateTimes(iBaseTime);
    }
    if (RuleStepDue(rsTimesAndCounts, true)) {
        // The calculation counted them as it wrote: nothing changed since.
        if (fCalculatedCountsKey != 0 && fCalculatedCountsKey == RuleStepKey(true))
            UseCalculatedCounts();
        else
            CountErrorsAndUnderruns();
    }
    UpdateNextItemPrerolls();
    UpdateNextPlayer();
    UpdateNextItems();
    HurryAnalysisOfNextItems();
    if (fOptions.Contains(plcoAutoFloat))
        BalanceFixTimes();
    HandOverToRecycleBin();
    PruneBackgroundSources();
    CheckContentModified();
    if (ILogicEngine* engine = Instance()->GetLogicEngine())
        engine->SetParameterValue(fLogicEnginePrefix + QStringLiteral("Mode"),
                                  TParameterValue(fAutomation ? QStringLiteral("AUTO") : QStringLiteral("ASSIST")));
    // An explicit or forced next holds until a run of the rules has decided
    // the next start (not while a fading player blocks it) and while the
    // item it starts is still being opened (off the lock).
    // A build may end (on the player's or the prebuffer's thread) between
    // the passes' look and this one: what a pass saw being built has not
    // started yet either.
    const bool loading = fRulesSawLoading || std::any_of(fPlayer.begin(), fPlayer.end(), [](const auto& iPlayer) {
                             return iPlayer->GetState() == psLoading;
                         });
    const bool startDecided = fRulesDecidedStart || !fAutomation || !fAutomationPlaying || ItemCount() == 0;
    if (startDecided && !loading) {
        fForceNext = false;
        fIgnoreOverflowOnce = false;
    }
    // A start on a build's end that no pass asked for any more is taken back.
    if (!fRulesWantStartWhenBuilt && fStartWhenBuiltPlayer >= 0) {
        if (size_t(fStartWhenBuiltPlayer) < fPlayer.size())
            fPlayer[size_t(fStartWhenBuiltPlayer)]->DoStartWhenBuilt(false);
        fStartWhenBuiltPlayer = -1;
    }
    PlanFixedTime();
    PlanStartNext();
    PublishControlSnapshot();
    // What changed may be new work for the prebuffer.
    if (fPrebufferThread)
        fPrebufferThread->SignalEvent();
}

// ---- automation steps ----

bool TPlaybackControl::UnloadFinishedPlayers()
{
    bool fired = false;
    for (const auto& player : fPlayer) {
        const TPlayerState state = player->GetState();
        const TRef<IPlaylistItem> item = player->GetItem();
        const int index = item ? IndexOf(item.Get()) : -1;
        if (state == psEOF || state == psError || state == psStopped) {
            if (index >= 0 && state == psError && MetadataAt(index)->GetState() == pisNormal) {
                // An open that failed (they run off the lock): passed over.
                Instance()->GetSystemLog()->Log(lcWarning, Tr("Skipping erroneous item \"%1\": %2")
                                                               .arg(item->GetTitle(), player->GetErrorMessage()));
                SetState(index, pisSkipped);
            } else if (index >= 0) {
                SetState(index, pisPlayed);
            }
            player->DoStop();
            player->DoClose();
            fired = true;
        } else if (state == psLoaded && index >= 0 && MetadataAt(index)->GetStatusFlags().Contains(pisfOverflow)) {
            player->DoClose();
            fired = true;
        }
    }
    return fired;
}

bool TPlaybackControl::LoadAutomationPlayers()
{
    bool loaded = false;
    for (size_t playerIndex = 0; playerIndex < fPlayer.size(); ++playerIndex) {
        TOrdinaryPlayerControl& player = *fPlayer[playerIndex];
        if (!player.GetOptions().Contains(poUseInAutomation) || player.GetState() != psEmpty
            || (fAutomationPlayer >= 0 && fAutomationPlayer != int(playerIndex)))
            continue;
        for (;;) {
            const int index = FindNextItem(0, {pisfOverflow}, {pioSkipInAutomation}, {picPlayable});
            if (index < 0)
                break;
            IPlaylistItem* item = DoGetPlaylistItem(index);
            if (Supports<IAutoHookContainerPlaylistItem>(item))
                FillAutoHookContainers(item);
            // The prebuffer builds it now: taken when it is stored, never opened twice.
            if (MetadataAt(index)->GetStatusFlags().Contains(pisfPrebuffering))
                break;
            const TRef<ISourceControl> prebuffered = PrebufferedSourceControl(index);
            // Without a prebuffered control the player builds it off the lock.
            player.DoOpen(item, MetadataAt(index), prebuffered.Get(), !prebuffered);
            if (prebuffered)
                DropPrebufferedSourceControl(index);
            if (player.GetState() != psError) {
                loaded = true;
                break;
            }
            Instance()->GetSystemLog()->Log(
                lcWarning, Tr("Skipping erroneous item \"%1\": %2").arg(item->GetTitle(), player.GetErrorMessage()));
            player.DoClose();
            SetState(index, pisSkipped);
        }
    }
    return loaded;
}

void TPlaybackControl::FillAutomationPlayers()
{
    do {
        LoadAutomationPlayers();
    } while (UnloadFinishedPlayers());
}

int TPlaybackControl::FindStartCandidate() const
{
    for (int index = 0; index < ItemCount(); ++index) {
        if (MetadataAt(index)->GetState() != pisNormal)
            continue;
        const int player = GetPlayerOfItem(DoGetPlaylistItem(index));
        if (player < 0)
            return index;
        const TPlayerState state = fPlayer[size_t(player)]->GetState();
        if (state == psLoaded || state == psPaused)
            return index;
    }
    return -1;
}

void TPlaybackControl::ReportPlaylistEmpty()
{
    if (fPlaylistEmptySent)
        return;
    fPlaylistEmptySent = true;
    // Numbered from 1, as the commands and the window number playlists.
    Instance()->GetSystemLog()->Log(lcError, QStringLiteral("Playlist %1 ran empty.").arg(fIndex + 1));
    NotifyObservers(MSG_PLAYBACKCONTROL_PLAYLISTEMPTY, {fIndex}, {});
    RunActions(LoadStandardActionList(Instance(), salPlaylistEmpty), fIndex);
}

bool TPlaybackControl::StartNext()
{
    const bool hasAutomationPlayer = std::any_of(fPlayer.begin(), fPlayer.end(), [](const auto& iPlayer) {
        return iPlayer->GetOptions().Contains(poUseInAutomation);
    });
    if (!hasAutomationPlayer)
        return false;
    bool blocked = false;
    bool afterStartNext = false;
    for (const auto& player : fPlayer) {
        const TPlayerState state = player->GetState();
        if (state == psPlaying) {
            if (player->IsAfterStartNext())
                afterStartNext = true;
            else
                blocked = true;
        } else if (state == psFading) {
            afterStartNext = true;
            if (player->IsActive())
                blocked = true;
        }
    }
    bool fired = false;
    while (fAutomationPlaying && !blocked && ItemCount() > 0) {
        fired = true;
        const auto loading = std::find_if(fPlayer.begin(), fPlayer.end(),
                                          [](const auto& iPlayer) { return iPlayer->GetState() == psLoading; });
        if (loading != fPlayer.end()) {
            // Its build runs off the lock; its end runs the rules again.
            fRulesSawLoading = true;
            if (const TRef<IPlaylistItem> item = (*loading)->GetItem()) {
                ReportNotReady(item.Get());
                StartWhenBuilt(int(loading - fPlayer.begin()), item.Get());
            }
            return false;
        }
        bool look = true;
        if (fOptions.Contains(plcoAutomationKeepNonPlayables)) {
            look = false;
            for (int index = 0; index < ItemCount() && !look; ++index) {
                const TPlaylistEntry& entry = DoGetEntry(index);
                look = entry.ItemMetadata->GetState() == pisNormal && entry.PlaylistItem->IsPlayable()
                       && !entry.PlaylistItem->GetOptions().Contains(pioSkipInAutomation);
            }
        }
        const int candidate = look ? FindStartCandidate() : -1;
        // The next start is decided in this run (an explicit next has had its say).
        fRulesDecidedStart = true;
        if (candidate < 0) {
            ReportPlaylistEmpty();
            return false;
        }
        switch (TryStartCandidate(candidate, afterStartNext, fired)) {
        case TCandidateResult::Started:
            return true;
        case TCandidateResult::Stop:
            return fired;
        case TCandidateResult::NextCandidate:
            break;
        }
    }
    return fired;
}

TPlaybackControl::TCandidateResult TPlaybackControl::TryStartCandidate(int iCandidate, bool iAfterStartNext,
                                                                       bool& ioFired)
{
    const TRef<IPlaylistItem> item(DoGetPlaylistItem(iCandidate));
    IPlaybackControlItemMetadata* metadata = MetadataAt(iCandidate);
    const TPlaylistItemOptions options = item->GetOptions();
    const TPlaylistItemStatusFlags status = metadata->GetStatusFlags();
    ISystemLog* log = Instance()->GetSystemLog();

    if ((status.Contains(pisfOverflow) && !fIgnoreOverflowOnce) || options.Contains(pioSkipInAutomation)) {
        log->DebugLog(dlcAutomation, QStringLiteral("Skipping: %1").arg(item->GetTitle()));
        const int player = GetPlayerOfItem(item.Get());
        if (player >= 0)
            fPlayer[size_t(player)]->DoClose();
        SetState(iCandidate, pisSkipped);
        return TCandidateResult::NextCandidate;
    }
    if (options.Contains(pioNoOverlap) && iAfterStartNext) {
        ioFired = false;
        return TCandidateResult::Stop;
    }
    if (!fForceNext && status.Contains(pisfFixedStart) && status.Contains(pisfFixedStartWait)
        && !StartedOnItsFrame(item.Get())) {
        const TDateTime start = metadata->GetStartTime(sttCalculated);
        const double diff = (start - Instance()->FakeNow()) * cSecondsPerDay;
        if (diff > 0.0)
            log->DebugLog(dlcAutomation, QStringLiteral("Fixed time reached too early: target: %1, diff: %2, item: %3")
                                             .arg(FormatDateTimeEx(QStringLiteral("ddddd hh:nn:ss.zzz"), false, start))
                                             .arg(diff, 0, 'f', 3)
                                             .arg(item->GetTitle()));
        if (diff > 0.0 && diff < cShortFixedTimeWait) {
            // Not slept here under the lock: the update thread looks at
            // the rules again when the time has come.
            WakeRulesAt(start);
            ioFired = false;
            return TCandidateResult::Stop;
        }
        if (diff >= cShortFixedTimeWait) {
            if (fLastUnderrunActionItem != item) {
                fLastUnderrunActionItem = item;
                fUnderrunSilence = nullptr;
                if (const TRef<IActionList> actions = LoadStandardActionList(Instance(), salPlaylistEmpty))
                    actions->Execute(fIndex, 0.0);
            } else if (fUnderrunSilence && IndexOf(fUnderrunSilence.Get()) >= 0) {
                // One silence per wait: one that could not start (passed
                // over as overflowed, say) is not followed by another, or
                // the passes would never end. The item waits for its jump.
                ioFired = false;
                return TCandidateResult::Stop;
            } else {
                log->DebugLog(dlcAutomation, QStringLiteral("Infinite wait"));
                const TRef<TInfiniteSilencePlaylistItem> silence =
                    MakeInstanceObject<TInfiniteSilencePlaylistItem>(Instance());
                Insert(iCandidate, static_cast<IPlaylistItem*>(silence.Get()));
                fUnderrunSilence = TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(silence.Get()));
            }
            ioFired = true;
            return TCandidateResult::Stop;
        }
    }
    if (!item->IsPlayable()) {
        ioFired = true;
        fLastUnderrunActionItem = nullptr;
        if (fOptions.Contains(plcoLogNonPlayables))
            if (ILogger* logger = Instance()->GetLogger())
                logger->StartLog(item.Get(), 0, false);
        RunActions(item->GetStartActions(), fIndex);
        RunActions(item->GetStopActions(), fIndex);
        if (Supports<IBreakPlaylistItem>(item.Get())) {
            fAutomationPlaying = false;
            FadeOutOthers(item.Get());
            SetState(iCandidate, pisPlayed);
            return TCandidateResult::Stop;
        }
        if (const TRef<ICommandPlaylistItem> command = Query<ICommandPlaylistItem>(item.Get())) {
            if (IRemoteController* controller = Instance()->GetRemoteController())
                controller->ExecuteCommand(command->GetCommand());
            FadeOutOthers(item.Get());
        }
        SetState(iCandidate, pisPlayed);
        return TCandidateResult::NextCandidate;
    }
    if (item->IsContentEmpty(true)) {
        ioFired = true;
        fLastUnderrunActionItem = nullptr;
        SetState(iCandidate, pisSkipped);
        log->Log(lcWarning, Tr("Skipping empty item \"%1\"").arg(item->GetTitle()));
        return TCandidateResult::NextCandidate;
    }
    if (item->GetPadding() > 0.0) {
        fLastUnderrunActionItem = nullptr;
        PlayPaddedItem(item.Get(), fAutomationPlayer < 0 ? 0 : fAutomationPlayer);
        return TCandidateResult::NextCandidate;
    }
    const int playerIndex = ChoosePlayer(iCandidate);
    if (playerIndex < 0)
        throw EMessage(QStringLiteral("Fatal error: Did not find a player!"));
    TOrdinaryPlayerControl& player = *fPlayer[size_t(playerIndex)];
    if (player.GetItem() != item) {
        const bool prebuffered = bool(PrebufferedSourceControl(iCandidate));
        if (!prebuffered)
            ReportNotReady(item.Get());
        // A build of the prebuffer on its way is waited for: its store
        // runs the rules again.
        if (!prebuffered && status.Contains(pisfPrebuffering)) {
            // Not started yet: an explicit next still holds for it.
            fRulesSawLoading = true;
            ioFired = false;
            return TCandidateResult::Stop;
        }
        OpenCandidateInPlayer(playerIndex, iCandidate);
    }
    const TPlayerState state = player.GetState();
    if (state == psLoaded || state == psPaused) {
        fLastUnderrunActionItem = nullptr;
        if (player.DoStart())
            MarkItemStarted(iCandidate);
        FadeOutOthers(item.Get());
        ioFired = true;
        return TCandidateResult::Started;
    }
    if (state == psError) {
        log->Log(lcError,
                 Tr("Skipping erroneous item \"%1\": %2").arg(item->GetTitle(), player.GetErrorMessage()));
        SetState(iCandidate, pisSkipped);
        player.DoClose();
    }
    return TCandidateResult::NextCandidate;
}

int TPlaybackControl::ChoosePlayer(int iCandidate) const
{
    IPlaylistItem* item = DoGetPlaylistItem(iCandidate);
    const int own = GetPlayerOfItem(item);
    if (own >= 0)
        return own;
    if (fAutomationPlayer >= 0)
        return fAutomationPlayer;
    for (size_t index = 0; index < fPlayer.size(); ++index)
        if (fPlayer[index]->GetState() == psEmpty && fPlayer[index]->GetOptions().Contains(poUseInAutomation))
            return int(index);
    for (int index = 0; index < ItemCount(); ++index) {
        const int player = GetPlayerOfItem(DoGetPlaylistItem(index));
        if (player >= 0 && !fPlayer[size_t(player)]->IsActive())
            return player;
    }
    int last = -1;
    for (int index = 0; index < ItemCount(); ++index) {
        const int player = GetPlayerOfItem(DoGetPlaylistItem(index));
        if (player < 0)
            continue;
        const TPlayerState state = fPlayer[size_t(player)]->GetState();
        if (state == psLoaded || state == psPaused)
            last = player;
    }
    return last;
}

void TPlaybackControl::OpenCandidateInPlayer(int iPlayer, int iCandidate)
{
    TOrdinaryPlayerControl& player = *fPlayer[size_t(iPlayer)];
    if (const TRef<IPlaylistItem> held = player.GetItem()) {
        const int heldIndex = IndexOf(held.Get());
        if (heldIndex >= 0)
            SetState(heldIndex, pisPlayed);
        const TPlayerState state = player.GetState();
        // What plays on is handed over, so the two overlap.
        if (state == psPlaying || state == psFading)
            if (const TRef<ISourceControl> onAir = player.GetOnAirSourceControl())
                AddBackgroundSourceControl(iPlayer, onAir.Get());
    }
    player.DoClose();
    IPlaylistItem* item = DoGetPlaylistItem(iCandidate);
    if (Supports<IAutoHookContainerPlaylistItem>(item))
        FillAutoHookContainers(item);
    const TRef<ISourceControl> prebuffered = PrebufferedSourceControl(iCandidate);
    // Nothing opens under the lock: without a prebuffered control the
    // player builds one on a thread of its own, and the rules start it
    // when it is loaded.
    player.DoOpen(item, MetadataAt(iCandidate), prebuffered.Get(), !prebuffered);
    // The player owns it now.
    if (prebuffered)
        DropPrebufferedSourceControl(iCandidate);
}

void TPlaybackControl::ReportNotReady(IPlaylistItem* iItem)
{
    if (fNotReadyItem.Get() == iItem)
        return;
    fNotReadyItem = TRef<IPlaylistItem>(iItem);
    Instance()->GetSystemLog()->Log(lcWarning,
                                    QStringLiteral("\"%1\" not ready at start-next").arg(iItem->GetTitle()));
}

void TPlaybackControl::StartWhenBuilt(int iPlayer, IPlaylistItem* iItem)
{
    // Only the item these rules start once it is loaded: the first one
    // still to play, with nothing that passes it over or makes it wait.
    int first = -1;
    for (int index = 0; index < ItemCount() && first < 0; ++index)
        if (MetadataAt(index)->GetState() == pisNormal)
            first = index;
    if (first < 0 || DoGetPlaylistItem(first) != iItem || !StartsAsPlanned(first, Instance()->FakeNow()))
        return;
    if (fStartWhenBuiltPlayer >= 0 && fStartWhenBuiltPlayer != iPlayer
        && size_t(fStartWhenBuiltPlayer) < fPlayer.size())
        fPlayer[size_t(fStartWhenBuiltPlayer)]->DoStartWhenBuilt(false);
    fPlayer[size_t(iPlayer)]->DoStartWhenBuilt(true);
    fStartWhenBuiltPlayer = iPlayer;
    fRulesWantStartWhenBuilt = true;
}

void TPlaybackControl::FadeOutOthers(IPlaylistItem* iItem)
{
    if (!iItem->GetOptions().Contains(pioFadeOutAll))
        return;
    for (const auto& player : fPlayer)
        if (player->GetState() == psPlaying && player->GetItem().Get() != iItem)
            player->DoFadeOut();
    for (const TBackgroundSourceControlInfo& info : fBackgroundSourceControls)
        info.SourceControl->FadeOut();
}

void TPlaybackControl::MarkItemStarted(int iIndex)
{
    IPlaybackControlItemMetadata* metadata = MetadataAt(iIndex);
    const TUpdateScope<IPlaylistItemMetadata> update(*metadata);
    metadata->SetState(pisPlaying);
    metadata->SetStartTime(sttStarted, Instance()->FakeNow());
    metadata->SetStatusFlags(metadata->GetStatusFlags().Include(pisfWasStarted));
}

// ---- the start-next transition, planned on frames ----

int TPlaybackControl::PlayerBeforeStartNext() const
{
    int current = -1;
    for (size_t index = 0; index < fPlayer.size(); ++index) {
        const TOrdinaryPlayerControl& player = *fPlayer[index];
        const TPlayerState state = player.GetState();
        if (state == psLoading || (state == psFading && player.IsActive()))
            return -1;
        if (state != psPlaying || player.IsAfterStartNext())
            continue;
        if (current >= 0)
            return -1;
        current = int(index);
    }
    return current;
}

bool TPlaybackControl::StartPlannedFor(IPlaylistItem* iItem) const
{
    IAudioSource* planned = fStartNextPlan.PlannedNext();
    return planned && planned->GetItem().Get() == iItem;
}

bool TPlaybackControl::IsStartNextPlannedFor(IPlaylistItem* iItem) const
{
    bool planned = false;
    RunInRead([&] { planned = StartPlannedFor(iItem); });
    return planned;
}

bool TPlaybackControl::StartedOnItsFrame(IPlaylistItem* iItem) const
{
    return StartPlannedFor(iItem) && fStartNextPlan.PlannedNext()->GetIsPlaying();
}

bool TPlaybackControl::StartsAsPlanned(int iIndex, TDateTime iPointTime) const
{
    IPlaylistItem* item = DoGetPlaylistItem(iIndex);
    const TPlaylistItemOptions options = item->GetOptions();
    const TPlaylistItemStatusFlags status = MetadataAt(iIndex)->GetStatusFlags();
    // What TryStartCandidate would pass over, wait for or play otherwise.
    if ((status.Contains(pisfOverflow) && !fIgnoreOverflowOnce) || options.Contains(pioSkipInAutomation)
        || options.Contains(pioNoOverlap))
        return false;
    // An item that waits for its time is planned once that time comes
    // before the point: it then starts there like any other.
    if (status.Contains(pisfFixedStart) && status.Contains(pisfFixedStartWait)) {
        const TDateTime start = MetadataAt(iIndex)->GetStartTime(sttCalculated);
        if ((start - iPointTime) * cSecondsPerDay > cFixedTimeAtPointSeconds)
            return false;
    }
    return item->IsPlayable() && !item->IsContentEmpty(true) && item->GetPadding() <= 0.0;
}

TStartNextPlan::TRequest TPlaybackControl::StartNextRequest() const
{
    if (!fAutomation || !fAutomationPlaying)
        return {};
    const int playerIndex = PlayerBeforeStartNext();
    if (playerIndex < 0)
        return {};
    const TOrdinaryPlayerControl& player = *fPlayer[size_t(playerIndex)];
    const TRef<IPlaylistItem> item = player.GetItem();
    const TRef<ISourceControl> control = player.GetOnAirSourceControl();
    if (!item || !control || !item->IsCueable())
        return {};
    // The next starts at the start-next point, or else where the audio ends:
    // the cue-out, the end, or the end of the automatic fade, which the
    // source plays on its own frames.
    double point = item->GetEffectiveCuePosition(ptStartNext);
    if (point <= 0.0) {
        const double cueOut = item->GetEffectiveCuePosition(ptCueOut);
        point = cueOut > 0.0 ? cueOut : control->GetDuration();
        if (item->GetEffectiveCuePosition(ptFadeOut) > 0.0) {
            const TSourceControlOptions options = control->GetOptions();
            if (!options.Contains(scoAutoFadeOut) || options.Contains(scoLoop))
                return {};
            point = std::min(point, item->GetFadeEnd());
        }
    }
    if (const double preroll = control->GetNextItemPreroll(); preroll > 0.0)
        point = std::min(point, std::max(0.0, item->GetEffectivePlaybackEnd() - preroll));
    const int candidate = FindStartCandidate();
    const TDateTime pointTime(Instance()->FakeNow().Value()
                              + std::max(0.0, point - control->GetPosition()) / cSecondsPerDay);
    if (candidate < 0 || !StartsAsPlanned(candidate, pointTime))
        return {};
    const TRef<IAudioSource> next = ReadyStartSource(candidate);
    if (!next || next == player.GetSource())
        return {};
    return {player.GetSource(), next, point};
}

TRef<IAudioSource> TPlaybackControl::ReadyStartSource(int iIndex) const
{
    // Loaded in a player of its own, or prebuffered for the player that
    // plays now, which takes it over at the start.
    const int player = GetPlayerOfItem(DoGetPlaylistItem(iIndex));
    if (player >= 0)
        return fPlayer[size_t(player)]->GetState() == psLoaded ? fPlayer[size_t(player)]->GetSource()
                                                                : TRef<IAudioSource>();
    const TRef<ISourceControl> prebuffered = PrebufferedSourceControl(iIndex);
    return prebuffered && prebuffered->GetState() == scsStopped ? prebuffered->GetSource() : TRef<IAudioSource>();
}

void TPlaybackControl::PlanStartNext()
{
    const TStartNextPlan::TRequest request = StartNextRequest();
    if (!request.Next && fStartNextPlan.PlannedNext() && fAutomation && fAutomationPlaying) {
        // Past the point the start waits for the rules to confirm it, as
        // long as it is still the item they will start.
        const int candidate = FindStartCandidate();
        if (candidate >= 0 && ReadyStartSource(candidate).Get() == fStartNextPlan.PlannedNext())
            return;
    }
    TStartNextPlan::TRequest planned = request;
    // The fixed-time plan holds the start of its own item; a start after
    // the frame a hard fixed time cuts in on never comes: the jump passes
    // its item over.
    if (fFixedTimePlan.Source && planned.Next == fFixedTimePlan.Source)
        planned = {};
    if (fFixedTimePlan.Source && planned.Next && planned.Next != fFixedTimePlan.Source) {
        const TRef<IScheduledAudioSource> current = Query<IScheduledAudioSource>(planned.Current.Get());
        TOutputFrame frame;
        if (current && current->GetOutputFrameAt(planned.Point, frame) && frame.Mixer == fFixedTimePlan.Frame.Mixer
            && frame.Frame >= fFixedTimePlan.Frame.Frame)
            planned = {};
    }
    if (planned.Next && planned.Next.Get() != fStartNextPlan.PlannedNext())
        MoveToStartingPlayer(FindStartCandidate(), planned.Next.Get());
    const TRef<IAudioSource> before(fStartNextPlan.PlannedNext());
    fStartNextPlan.Update(planned);
    // An item that fades out all others does so on its start's frame.
    const TOutputFrame frame = fStartNextPlan.PlannedFrame();
    const TRef<IPlaylistItem> next =
        fStartNextPlan.PlannedNext() ? fStartNextPlan.PlannedNext()->GetItem() : TRef<IPlaylistItem>();
    if (!next || !next->GetOptions().Contains(pioFadeOutAll)) {
        // Once the start happened the fades are what plays: they stay.
        if (before && !fStartNextPlan.PlannedNext() && before->GetIsPlaying())
            fStartNextFaded.clear();
        UnplanFades(fStartNextFaded);
        fStartNextFadeFrame = {};
        return;
    }
    if (frame.Mixer != fStartNextFadeFrame.Mixer || frame.Frame != fStartNextFadeFrame.Frame)
        UnplanFades(fStartNextFaded);
    fStartNextFadeFrame = frame;
    PlanFadesAt(frame, next.Get(), fStartNextFaded);
}

void TPlaybackControl::MoveToStartingPlayer(int iCandidate, IAudioSource* iSource)
{
    IPlaylistItem* item = iCandidate >= 0 ? DoGetPlaylistItem(iCandidate) : nullptr;
    // Loaded in a player: that player's output is where it plays.
    if (!item || GetPlayerOfItem(item) >= 0)
        return;
    const int player = ChoosePlayer(iCandidate);
    if (player < 0)
        return;
    const TRef<IAudioSink> sink = fPlayer[size_t(player)]->GetOnAirSinkFor(item);
    if (!sink)
        return;
    try {
        // Nothing when it is there already.
        iSource->Attach(sink.Get());
    } catch (const Exception& e) {
        // The player's open attaches it again, or builds it anew.
        Instance()->GetSystemLog()->Log(lcError, e.Message());
    }
}

void TPlaybackControl::UnplanFades(std::vector<TRef<ISourceControl>>& ioFaded)
{
    const std::vector<TRef<ISourceControl>> faded = std::move(ioFaded);
    ioFaded.clear();
    for (const TRef<ISourceControl>& control : faded)
        if (auto* base = dynamic_cast<TBaseSourceControl*>(control.Get()))
            base->PlanFadeOutAt(-1.0);
}

void TPlaybackControl::PlanFadesAt(const TOutputFrame& iFrame, IPlaylistItem* iExcept,
                                   std::vector<TRef<ISourceControl>>& ioFaded)
{
    // What plays: the players' and the background sources, as the rules'
    // fade-outs would find them.
    std::vector<TRef<ISourceControl>> playing;
    for (const auto& player : fPlayer)
        if (player->GetState() == psPlaying && player->GetItem().Get() != iExcept)
            if (const TRef<ISourceControl> control = player->GetOnAirSourceControl())
                playing.push_back(control);
    for (const TBackgroundSourceControlInfo& info : fBackgroundSourceControls)
        if (info.SourceControl->GetState() == scsPlaying)
            playing.push_back(info.SourceControl);
    for (const TRef<ISourceControl>& control : playing) {
        if (std::find(ioFaded.begin(), ioFaded.end(), control) != ioFaded.end())
            continue;
        auto* base = dynamic_cast<TBaseSourceControl*>(control.Get());
        const TRef<IScheduledAudioSource> source = Query<IScheduledAudioSource>(control->GetSource().Get());
        double position = 0.0;
        // One that has not played yet is planned by a later pass.
        if (!base || !source || !source->GetPositionAtOutputFrame(iFrame, position))
            continue;
        base->PlanFadeOutAt(position);
        ioFaded.push_back(control);
    }
}

// ---- hard fixed times, planned on frames ----

namespace {

// How far ahead a fixed time is planned: the wall clock and the output's
// frames drift apart little over it.
constexpr double cFixedTimePlanAhead = 3.0;
// A plan is moved only when the clock's mapping moved it by more than
// this, and not at all once it is this near.
constexpr double cFixedTimeReplanSeconds = 0.005;
constexpr double cFixedTimeKeepSeconds = 0.25;

qint64 SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void TPlaybackControl::CancelFixedTimePlan()
{
    TFixedTimePlan plan = std::move(fFixedTimePlan);
    fFixedTimePlan = TFixedTimePlan();
    // A start that happened already is silenced again by the source.
    if (const TRef<IScheduledAudioSource> scheduled = Query<IScheduledAudioSource>(plan.Source.Get()))
        scheduled->CancelPlannedStart();
    UnplanFades(plan.Faded);
}

void TPlaybackControl::PlanFixedTime()
{
    const auto cancel = [&] {
        if (fFixedTimePlan.Item)
            CancelFixedTimePlan();
    };
    if (!fAutomation || !fAutomationPlaying || !fOptions.Contains(plcoHandleFixedTime)) {
        cancel();
        return;
    }
    const TRef<IPlaylistItem> item = GetNextFixedTimeItem();
    const TDateTime fixedTime = GetNextFixedTime();
    const int index = item ? IndexOf(item.Get()) : -1;
    if (index < 0 || MetadataAt(index)->GetState() != pisNormal || item->GetTiming() != timHard
        || fixedTime.Value() <= 0.0) {
        // Once its rules started it, the plan was only confirmed: nothing to take back.
        if (index >= 0 && fFixedTimePlan.Item == item && MetadataAt(index)->GetState() == pisPlaying)
            fFixedTimePlan = TFixedTimePlan();
        cancel();
        return;
    }
    const double ahead = (fixedTime - Instance()->FakeNow()) * cSecondsPerDay;
    const bool samePlan = fFixedTimePlan.Item == item;
    if (ahead > cFixedTimePlanAhead) {
        cancel();
        return;
    }
    const TRef<IAudioSource> source = ReadyStartSource(index);
    const TRef<IScheduledAudioSource> scheduled = Query<IScheduledAudioSource>(source.Get());
    if (!scheduled || (samePlan && source != fFixedTimePlan.Source)) {
        cancel();
        return;
    }
    TOutputFrame frame;
    if (samePlan && ahead < cFixedTimeKeepSeconds) {
        frame = fFixedTimePlan.Frame;
    } else {
        if (ahead < 0.0 && !samePlan)
            return; // due already: the jump starts it
        if (!scheduled->GetOutputFrameAtTime(SteadyNowNs() + qint64(ahead * 1e9), frame))
            return;
        if (samePlan && frame.Mixer == fFixedTimePlan.Frame.Mixer
            && std::abs(frame.Frame - fFixedTimePlan.Frame.Frame) < qint64(cFixedTimeReplanSeconds * frame.Rate))
            frame = fFixedTimePlan.Frame;
    }
    if (!samePlan || frame.Frame != fFixedTimePlan.Frame.Frame || frame.Mixer != fFixedTimePlan.Frame.Mixer) {
        cancel();
        // A start-next plan for the same source gives way first (taking it
        // back later would take this start back too).
        if (fStartNextPlan.PlannedNext() == source.Get())
            fStartNextPlan.Update({});
        MoveToStartingPlayer(index, source.Get());
        if (!scheduled->PlanStart(frame))
            return;
        fFixedTimePlan.Item = item;
        fFixedTimePlan.Source = source;
        fFixedTimePlan.Frame = frame;
    }
    // What plays then fades out from that frame, as the jump would fade it.
    PlanFadesAt(frame, item.Get(), fFixedTimePlan.Faded);
}

// ---- automation commands ----

void TPlaybackControl::AutomationNext()
{
    RunInUpdate([&] {
        if (!fAutomation)
            return;
        fAutomationPlaying = true;
        const auto keepsPlaying = [](IPlaylistItem* iItem, bool iAfterStartNext) {
            if (!iItem)
                return false;
            const TPlaylistItemOptions options = iItem->GetOptions();
            return options.Contains(pioNoFadeOut) || (iAfterStartNext && options.Contains(pioNoFadeOutAfterStartNext));
        };
        for (const auto& player : fPlayer)
            if (player->GetState() == psPlaying && !keepsPlaying(player->GetItem().Get(), player->IsAfterStartNext()))
                player->DoFadeOut();
        for (const TBackgroundSourceControlInfo& info : fBackgroundSourceControls) {
            ISourceControl& control = *info.SourceControl;
            if (control.GetState() == scsPlaying
                && !keepsPlaying(control.GetItem().Get(), control.IsAfterStartNext()))
                control.FadeOut();
        }
        MarkChanged(cdPCAutomationPlaying);
        // An explicit next may start an overflowed item: the next rule
        // run, on the control's thread, may.
        fIgnoreOverflowOnce = true;
        RequestRules();
    });
}

void TPlaybackControl::AutomationForceNext()
{
    RunInUpdate([&] {
        fForceNext = true;
        AutomationNext();
    });
}

void TPlaybackControl::AutomationStop()
{
    RunInUpdate([&] {
        if (!fAutomation)
            return;
        fAutomationPlaying = false;
        for (const auto& player : fPlayer)
            if (player->GetState() == psPlaying)
                player->DoFadeOut();
        for (const TBackgroundSourceControlInfo& info : fBackgroundSourceControls)
            info.SourceControl->FadeOut();
        MarkChanged(cdPCAutomationPlaying);
    });
}

void TPlaybackControl::AutomationJump(IPlaylistItem* iItem)
{
    DoAutomationJump(iItem, false);
}

void TPlaybackControl::AutomationJumpSoft(IPlaylistItem* iItem)
{
    DoAutomationJump(iItem, true);
}

void TPlaybackControl::DoAutomationJump(IPlaylistItem* iItem, bool iSoft)
{
    RunInUpdate([&] {
        if (!fAutomation)
            return;
        const int target = iItem ? IndexOf(iItem) : -1;
        if (target < 0)
            throw EMessage(QStringLiteral("AutomationJump: Invalid item"));
        {
            const TUpdateScope<TPlaybackControl> nested(*this);
            for (int index = 0; index < target; ++index) {
                IPlaybackControlItemMetadata* metadata = MetadataAt(index);
                if (metadata->GetState() == pisNormal
                    && CanLeavePending(DoGetPlaylistItem(index), static_cast<IPlaylistItemMetadata*>(metadata), index))
                    metadata->SetState(pisSkipped);
            }
        }
        if (!iSoft)
            AutomationNext();
    });
}

// ---- background source controls ----

void TPlaybackControl::PlayItemDetached(IPlaylistItem* iItem, IAudioSink* iSink)
{
    if (!iItem || !iItem->IsPlayable())
        throw EMessage(Tr("Item is not playable."));
    const TRef<IAudioSource> source = iItem->BuildSource(apOnAir);
    const TRef<TOnAirSourceControl> control =
        MakeInstanceObject<TOnAirSourceControl>(Instance(), TRef<IAudioSink>(iSink), source);
    control->Play();
    RunInUpdate([&] { AddBackgroundSourceControl(-1, control.Get()); });
}

void TPlaybackControl::AddBackgroundSourceControl(int iPlayerIndex, ISourceControl* iSourceControl)
{
    if (MessageQueue())
        MessageQueue()->BeginObserve(iSourceControl);
    iSourceControl->SetOptions(iSourceControl->GetOptions().Exclude(scoLoop));
    fBackgroundSourceControls.push_back({iPlayerIndex, TRef<ISourceControl>(iSourceControl)});
}

void TPlaybackControl::PruneBackgroundSources()
{
    for (auto info = fBackgroundSourceControls.begin(); info != fBackgroundSourceControls.end();) {
        const TSourceControlState state = info->SourceControl->GetState();
        if (state == scsPlaying || state == scsFading) {
            ++info;
            continue;
        }
        if (MessageQueue())
            MessageQueue()->EndObserve(info->SourceControl.Get());
        info = fBackgroundSourceControls.erase(info);
    }
}

void TPlaybackControl::PlayPaddedItem(IPlaylistItem* iItem, int iPlayerIndex)
{
    try {
        IFactory* factory = Instance()->GetFactory();
        if (!factory)
            throw EMessage(QStringLiteral("No factory"));
        const TRef<IContainerPlaylistItem> container = factory->CreateContainerPlaylistItem();
        container->GetPlaylist()->Add(QueryForced<IPlaylistItem>(iItem->Clone()).Get());
        const TRef<IAudioSink> sink =
            Query<IAudioSink>(factory->CreatePlaybackSink(QStringLiteral("Player%1_%2").arg(fIndex).arg(iPlayerIndex)));
        PlayItemDetached(container.Get(), sink.Get());
    } catch (const Exception& e) {
        Instance()->GetSystemLog()->Log(
            lcError, QStringLiteral("Error playing padded item %1: %2").arg(iItem->GetSummary(), e.Message()));
        SaveBugReport(Instance(), false);
    }
    const int index = IndexOf(iItem);
    if (index >= 0)
        SetState(index, pisPlayed);
}
