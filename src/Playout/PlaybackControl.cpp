/*
 * Runs one playlist together with its players. It is itself the list, and its hooks for added,
 * removed, moved and changed items keep the players, recycle bin, prebuffered sources and change
 * counters in step. AfterConstruction reads the configuration, creates the players, then starts
 * the update and prebuffer threads and, if configured, a timer. The update thread jumps to
 * fixed-time items in automation and refreshes times that follow the clock. One lock, shared with
 * the players, guards the state, while atomics serve readers that must not wait. BeforeDestroy has
 * to stop the threads outside that lock.
 */
#include "Playout/PlaybackControl.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PendingItemWorkIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <cmath>

namespace {

const QString cCategory = QStringLiteral("Kestrova");
constexpr int cMaxPlayers = 8;
// The longest wait between two update cycles. Every tenth cycle refreshes live times, so that is
// about once a second unless something wakes the thread sooner.
constexpr quint32 cUpdateCycleMs = 100;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TPlaybackControlOptions DefaultPlaybackControlOptions()
{
    // ReadConfig starts from this set too, so an option without a configured value keeps what is
    // given here.
    return {plcoAllowAutomation, plcoAutomationSinglePlayer, plcoCleanUpHistory, plcoCleanUpHistoryTop,
            plcoUseRecycleBin,   plcoHandleFixedTime,        plcoFixedTimeWaitHard};
}

// ---- TPlaybackControlItemMetadata ----

KV_DEFINE_CLASS(TPlaybackControlItemMetadata, [](TClassInfoBuilder<TPlaybackControlItemMetadata>& b) {
    b.Implements<IPlaybackControlItemMetadata>();
})

TPlaybackControlItemMetadata::TPlaybackControlItemMetadata(IInstanceData* iInstance, TSerializableList* iOwner)
    : TPlaylistItemMetadata(iInstance, iOwner)
{
}

TPlaybackControlItemMetadata::TPlaybackControlItemMetadata(IInstanceData* iInstance)
    : TPlaylistItemMetadata(iInstance)
{
}

TPlaybackControlItemMetadata::~TPlaybackControlItemMetadata() = default;

TRef<ISourceControl> TPlaybackControlItemMetadata::GetSourceControl() const
{
    // The reference is taken under the lock, so the source stays alive for the caller even if
    // another thread clears the field right after.
    return LockedRead(fSourceControl);
}

void TPlaybackControlItemMetadata::SetSourceControl(ISourceControl* iValue)
{
    LockedWrite(fSourceControl, TRef<ISourceControl>(iValue), cdMDSourceControl);
}

// ---- TPlaybackControl: creation and destruction ----

KV_DEFINE_CLASS(TPlaybackControl, [](TClassInfoBuilder<TPlaybackControl>& b) {
    b.Implements<IPlaybackControl>();
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
})

TRef<TPlaybackControl> CreatePlaybackControl(IInstanceData* iInstance, int iIndex)
{
    return MakeInstanceObject<TPlaybackControl>(iInstance, iIndex);
}

TPlaybackControl::TPlaybackControl(IInstanceData* iInstance, int iIndex)
    : TPlaylist(iInstance, true), fOptions(DefaultPlaybackControlOptions()), fIndex(iIndex)
{
    SetUnique(true);
    SetUseItemsIndex(true);
    // Logic names count from one: index 0 gets "Playlist/Playlist 1/", while its configuration
    // section is "Playlist0".
    fLogicEnginePrefix = QStringLiteral("Playlist/Playlist %1/").arg(iIndex + 1);
}

TPlaybackControl::~TPlaybackControl() = default;

void TPlaybackControl::AfterConstruction()
{
    TPlaylist::AfterConstruction();
    {
        // ReadConfig must come before CreatePlayers, which uses the player count it reads.
        const TUpdateScope<TPlaybackControl> update(*this);
        fFixedTimeLastCheck = Instance()->FakeNow();
        // Without a factory there is no recycle bin; ItemAdded and ItemRemoved test the field for
        // that reason.
        if (IFactory* factory = Instance()->GetFactory()) {
            fToRecycleBin = factory->CreateTemporaryPlaylist();
            fNextItems = factory->CreatePlaylist();
        }
        ReadConfig();
        CreatePlayers();
        CreateContentInfo();
        if (const TRef<IObservable> controller = Query<IObservable>(Instance()->GetRemoteController()))
            MessageQueue()->BeginObserve(controller.Get());
        DeclareModeParameter();
    }
    // Started once the fields they read are set; each takes the lock itself.
    // Each body gets its own thread object: the member is cleared before
    // the object goes, while the body still runs.
    const auto start = [](std::unique_ptr<TSimpleThread>& oThread, const QString& iName, auto iBody) {
        // The thread needs its body to be constructed and the body needs the thread's address.
        // This shared cell breaks the circle: it is filled after construction and before Start, so
        // the body finds it set.
        auto self = std::make_shared<TSimpleThread*>(nullptr);
        oThread = std::make_unique<TSimpleThread>(true, [self, iBody] { iBody(**self); }, iName);
        *self = oThread.get();
        oThread->Start();
    };
    start(fUpdateThread, QStringLiteral("PlaybackControl UpdateThread %1").arg(fIndex),
          [this](TSimpleThread& iThread) { UpdateThreadProc(iThread); });
    start(fPrebufferThread, QStringLiteral("PlaybackControl PrebufferThread"),
          [this](TSimpleThread& iThread) { PrebufferThreadProc(iThread); });
    // An interval of 0 means no timer. The limit of 86400 seconds gives 86400000 ms, which fits a
    // quint32.
    if (fDynamicContentInterval > 0)
        fDynamicContentTimer = std::make_unique<TSimpleTimer>(
            quint32(fDynamicContentInterval) * 1000u,
            [this] {
                // An error is logged here, so it does not leave the callback.
                try {
                    HandleDynamicContent(false);
                } catch (const Exception& e) {
                    Instance()->GetSystemLog()->Log(lcError, e.Message());
                }
            },
            QStringLiteral("DynamicContentTimer PlaybackControl"));
}

void TPlaybackControl::BeforeDestroy()
{
    {
        const TUpdateScope<TPlaybackControl> update(*this);
        // Set under the lock before the threads are stopped: a cycle or message that gets the lock
        // afterwards sees it and returns, and the list hooks stop closing players and filling the
        // recycle bin.
        fDestroying = true;
        MarkDeleting();
        // Lets go of the sources a plan holds before the players go.
        fStartNextPlan = TStartNextPlan();
        fFixedTimePlan = TFixedTimePlan();
        fStartNextFaded.clear();
        fStartWhenBuiltPlayer = -1;
    }
    // Outside the lock: each thread may be waiting for it.
    fPrebufferThread.reset();
    fDynamicContentTimer.reset();
    fUpdateThread.reset();
    {
        // The threads and the timer are gone by now, so the list can be emptied without a cycle
        // coming in between. Observation ends while the observed objects still exist.
        const TUpdateScope<TPlaybackControl> update(*this);
        Clear();
        if (const TRef<IObservable> controller = Query<IObservable>(Instance()->GetRemoteController()))
            MessageQueue()->EndObserve(controller.Get());
        if (fContentInfo)
            MessageQueue()->EndObserve(fContentInfo.Get());
        fBackgroundSourceControls.clear();
        for (const auto& player : fPlayer)
            MessageQueue()->EndObserve(player.get());
    }
    // The players go after their observation has ended and before the base is torn down; their
    // handlers hold a plain pointer to this control.
    fPlayer.clear();
    TPlaylist::BeforeDestroy();
}

void TPlaybackControl::ReadConfig()
{
    IConfiguration* config = Instance()->GetConfig();
    const QString section = QStringLiteral("Playlist%1").arg(fIndex);
    const auto readInt = [&](const QString& iSection, const QString& iKey, int iDefault) {
        return config ? config->ReadInteger(cCategory, iSection, iKey, iDefault) : iDefault;
    };
    TPlaybackControlOptions options = DefaultPlaybackControlOptions();
    if (config) {
        // Relies on plcoRepeatMode being the last ordinal. A missing key keeps the option's
        // default, passed as the fallback.
        for (int ordinal = 0; ordinal <= plcoRepeatMode; ++ordinal) {
            const auto option = static_cast<TPlaybackControlOption>(ordinal);
            if (config->ReadOnOff(cCategory, section, TEnum<TPlaybackControlOption>::ToKey(option),
                                  options.Contains(option)))
                options.Include(option);
            else
                options.Exclude(option);
        }
    }
    fOptions = options;
    // A second copy for GetControlSnapshot, which reads without the lock. Whoever writes fOptions
    // has to store this one too, as SetOptions does.
    fPublishedOptions.store(options.Mask(), std::memory_order_release);
    // Negative counts and periods are raised to 0 here, so later code need not test for them.
    fMaxHistoryCount = std::max(0, readInt(section, QStringLiteral("MaxHistoryCount"), 3));
    fGracePeriod = std::max(0, readInt(section, QStringLiteral("GracePeriod"), 0));
    fPrebufferCount = std::max(0, readInt(section, QStringLiteral("PrebufferCount"), 5));
    // At least one player is made and at most cMaxPlayers: a configured 0 gives 1, a 12 gives 8.
    fPlayerCount = std::clamp(readInt(section, QStringLiteral("PlayerCount"), 2), 1, cMaxPlayers);
    // This limit and the dynamic content interval come from sections without a playlist number, so
    // they are the same for each playlist of the instance.
    fNextItemsLimit = std::max(0, readInt(QStringLiteral("Options"), QStringLiteral("NextLoggingLimit"), 3));
    // A day at most: a timer further apart is no timer.
    fDynamicContentInterval =
        std::clamp(readInt(QStringLiteral("DynamicContent"), QStringLiteral("UpdateInterval"), 0), 0, 86400);
}

void TPlaybackControl::CreatePlayers()
{
    // The players are given this control's own lock, so a step that touches the list and a player
    // needs no second lock and cannot meet one in the wrong order.
    const TRef<IMutex> lock = ObjectLock().Get();
    for (int index = 0; index < fPlayerCount; ++index) {
        auto player = MakeOwnedInstanceObject<TOrdinaryPlayerControl>(Instance(), lock, index, fIndex);
        player->SetOnPlayerCommand(
            [this](TPlayerControl* iSender, TPlayerCommand iCommand) { PlayerCommand(iSender, iCommand); });
        player->SetOnCanOpen([this](TPlayerControl* iSender, IPlaylistItem* iItem, bool& oAccept) {
            PlayerCanOpen(iSender, iItem, oAccept);
        });
        player->SetOnOpen([this](TPlayerControl* iSender, IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata,
                                 ISourceControl* iSourceControl, bool iAsync) {
            PlayerOpen(iSender, iItem, iMetadata, iSourceControl, iAsync);
        });
        // Observation brings a player's changes to DoProcessMessage; BeforeDestroy ends it for
        // each player.
        MessageQueue()->BeginObserve(player.get());
        fPlayer.push_back(std::move(player));
    }
    // One flag per player, indexed like fPlayer. SetAutomation resets the flags with the same
    // size.
    fStartWhenLoaded.assign(fPlayer.size(), false);
}

void TPlaybackControl::DeclareModeParameter()
{
    ILogicEngine* engine = Instance()->GetLogicEngine();
    if (!engine)
        return;
    const QString id = fLogicEnginePrefix + QStringLiteral("Mode");
    for (const TParameterInfo& info : engine->GetParameters()) {
        // A control made again for the same playlist finds it declared.
        if (info.ID == id) {
            // The value is written as well, because the parameter may still hold the mode of the
            // earlier control.
            engine->SetParameterValue(id, TParameterValue(QStringLiteral("ASSIST")));
            return;
        }
    }
    engine->DeclareParameterWithValue(
        TParameterInfo::Create(id, QStringLiteral("Playlist %1 Mode").arg(fIndex + 1), {},
                               TParameterValueDefinition::NewString(), paRead),
        TParameterValue(QStringLiteral("ASSIST")));
}

// ---- the update thread ----

void TPlaybackControl::UpdateThreadProc(TSimpleThread& iThread)
{
    // The correction known at the start is the baseline: UpdateCycle takes any difference from it
    // as a change of the clock.
    double correction = Instance()->GetTimeCorrection();
    int cycle = 0;
    while (!iThread.IsTerminated()) {
        // Sooner when a fixed-time wait asked to be looked at again.
        quint32 wait = cUpdateCycleMs;
        if (const double wakeUp = fRulesWakeUp.load(); wakeUp > 0.0) {
            // Date values count days, hence the factor of 86400000 ms. A wake-up 40 ms away waits
            // 40 ms, one 5 s away still waits 100 ms, and one already past does not wait at all.
            const double ms = (wakeUp - Instance()->FakeNow().Value()) * 86400000.0;
            wait = ms <= 0.0 ? 0u : quint32(std::min<double>(ms, cUpdateCycleMs));
        }
        if (wait > 0)
            iThread.WaitForEvent(wait);
        // Tested again because the thread may have been told to end during the wait.
        if (iThread.IsTerminated() || IsDeleting())
            break;
        try {
            UpdateCycle(++cycle, correction);
        } catch (const Exception& e) {
            // Whatever the rules raised: the next cycle tries again.
            Instance()->GetSystemLog()->Log(lcError, e.Message());
        } catch (const std::exception& e) {
            Instance()->GetSystemLog()->Log(lcError, QString::fromUtf8(e.what()));
        }
    }
}

void TPlaybackControl::UpdateCycle(int iCycle, double& ioTimeCorrection)
{
    const TUpdateScope<TPlaybackControl> update(*this);
    if (fDestroying)
        return;
    const TDateTime now = Instance()->FakeNow();
    const double correction = Instance()->GetTimeCorrection();
    // In a cycle where the clock correction changed, no fixed-time item is started; the times are
    // only marked for recalculation. The new correction is remembered, so the next cycle compares
    // equal and goes on as usual.
    if (correction == ioTimeCorrection) {
        try {
            const TRef<IPlaylistItem> item = GetNextFixedTimeItem();
            const TDateTime fixedTime = GetNextFixedTime();
            // Stays -1 without an item or when it is not in the list; the test below checks the
            // index before it reads the metadata.
            const int index = item ? IndexOf(item.Get()) : -1;
            // Only to an item still waiting: the one that plays already jumped.
            // A start already planned on its frame (a soft time that came
            // before the start-next point) is the plan's: the rules confirm it.
            if (fAutomation && fOptions.Contains(plcoHandleFixedTime) && index >= 0
                && MetadataAt(index)->GetState() == pisNormal && fixedTime.Value() > 0.0
                && now.Value() >= fixedTime.Value() && !StartPlannedFor(item.Get())) {
                Instance()->GetSystemLog()->DebugLog(
                    dlcAutomation, QStringLiteral("Fixed time reached, jump to: %1 - %2")
                                       .arg(FormatDateTimeEx(QStringLiteral("ddddd hh:nn:ss.zzz"), false, fixedTime),
                                            item->GetTitle()));
                AutomationJump(item.Get());
                Invalidate();
            }
        } catch (const Exception& e) {
            // Caught here and not only in the thread loop, so that a failed jump does not keep the
            // planning below from running.
            Instance()->GetSystemLog()->Log(lcError, e.Message());
        }
        fFixedTimeLastCheck = now;
    } else {
        Invalidate();
        ioTimeCorrection = correction;
    }
    // Times that count down to now go stale without any change in the list, so they are refreshed
    // about once a second, but only where the clock matters.
    if ((fAutomation || fOptions.Contains(plcoLiveBacktiming)) && iCycle % 10 == 0)
        Invalidate();
    // A plan waits for the current item's first frames; the point it is
    // on follows seeks; a fixed time comes near.
    if (fAutomation) {
        PlanFixedTime();
        PlanStartNext();
    }
    const double wakeUp = fRulesWakeUp.load();
    // Compared with the time taken at the start of the cycle. A wake-up that came due since then
    // is left standing, and the thread then runs the next cycle without waiting.
    if (wakeUp > 0.0 && now.Value() >= wakeUp) {
        fRulesWakeUp = 0.0;
        Invalidate();
    }
}

void TPlaybackControl::WakeRulesAt(TDateTime iTime)
{
    // Keeps the earliest request, where 0 or less means none: with 12:00:05 pending, 12:00:03
    // replaces it and 12:00:09 does not. The cycle that reaches the time clears it.
    const double current = fRulesWakeUp.load();
    if (current <= 0.0 || iTime.Value() < current)
        fRulesWakeUp = iTime.Value();
    // The signal ends a wait already begun, whose length was worked out from the older wake-up.
    if (fUpdateThread)
        fUpdateThread->SignalEvent();
}

// ---- messages ----

void TPlaybackControl::DoProcessMessage(const TMessageRec& iMessage)
{
    TPlaylist::DoProcessMessage(iMessage);
    if (fDestroying)
        return;
    switch (iMessage.MessageType) {
    case MSG_EXECUTE:
        // The first entry is the command and the second an optional flag, which reads as false
        // when it is missing.
        if (!iMessage.Data.isEmpty())
            ExecuteCommand(iMessage.Data[0].toString(), iMessage.Data.value(1).toBool());
        break;
    case MSG_TIMER:
        if (iMessage.Data.value(0).toString() == cRulesRequest)
            RulesRequested();
        break;
    case MSG_PLAYERCONTROL_CHANGE: {
        // A volume change alone moves nothing forward.
        const bool volumeOnly = iMessage.Data.size() > 3 && iMessage.Data[3].toUInt() == cpcVolume;
        if (!volumeOnly)
            MarkChanged(cdForceUpdate);
        // Starts that wait for loading belong to manual operation; in automation the rules decide
        // what starts.
        if (!volumeOnly && !fAutomation)
            StartPlayersWhenLoaded();
        break;
    }
    case MSG_SOURCECONTROL_EOF:
        MarkChanged(cdForceUpdate);
        break;
    case MSG_SOURCECONTROL_CONTENTCHANGE:
        // The message names the source, not the item, so the entry is found by the source's object
        // ID. Its source is dropped because the content it was built from has changed.
        for (int index = 0; index < ItemCount(); ++index) {
            const TRef<ISourceControl> control = MetadataAt(index)->GetSourceControl();
            if (control && control->GetObjectID() == iMessage.Sender) {
                DropPrebufferedSourceControl(index);
                break;
            }
        }
        break;
    case MSG_CONTENTINFO_CHANGE:
        NotifyObservers(MSG_PLAYBACKCONTROL_CONTENTINFOCHANGE, {}, {});
        break;
    case MSG_PLAYBACKCONTROL_PLAY_DETACHED:
        if (!iMessage.Data.isEmpty()) {
            const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iMessage.Data[0].value<TRef<IInterface>>());
            // Plays on the automation player's device, or on the first player's when none is
            // chosen: -1 gives 0, 2 stays 2.
            const int player = fAutomationPlayer < 1 ? 0 : fAutomationPlayer;
            IFactory* factory = Instance()->GetFactory();
            if (item && factory && player < int(fPlayer.size())) {
                const TRef<IAudioSink> sink =
                    Query<IAudioSink>(factory->CreatePlaybackSink(fPlayer[size_t(player)]->GetDeviceConfigID()));
                PlayItemDetached(item.Get(), sink.Get());
            }
        }
        break;
    default:
        break;
    }
}

// ---- the list's hooks ----

void TPlaybackControl::DoClear()
{
    // Emptying the whole list must not fill the recycle bin. The old value is put back on an
    // exception too, so a caller that had already set the flag keeps it.
    const bool old = fDontAddToRecycleBin;
    fDontAddToRecycleBin = true;
    try {
        TPlaylist::DoClear();
    } catch (...) {
        fDontAddToRecycleBin = old;
        throw;
    }
    fDontAddToRecycleBin = old;
}

bool TPlaybackControl::IsPlayerUsedByPlaylist(int iPlayer) const
{
    // In automation each player counts as the playlist's; otherwise only those with poAutoLoad, so
    // a player loaded by hand is left to the operator.
    return fAutomation || fPlayer[size_t(iPlayer)]->GetOptions().Contains(poAutoLoad);
}

void TPlaybackControl::ClosePlayersFrom(int iFirstIndex, int iLastIndex)
{
    for (size_t player = 0; player < fPlayer.size(); ++player) {
        TOrdinaryPlayerControl& control = *fPlayer[player];
        const TPlayerState state = control.GetState();
        // Players in PFL, playing or fading are spared, so an edit of the list does not cut them
        // off.
        if (control.GetPFL() || state == psPlaying || state == psFading || !IsPlayerUsedByPlaylist(int(player)))
            continue;
        const TRef<IPlaylistItem> item = control.GetItem();
        // An item that is not in the list gives -1, which lies below the ranges passed in here, so
        // its player stays open.
        const int index = item ? IndexOf(item.Get()) : -1;
        if (index >= iFirstIndex && index <= iLastIndex)
            control.DoClose();
    }
}

void TPlaybackControl::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // An item appended moves no other: no player needs closing.
    if (!fDestroying && iIndex < ItemCount())
        ClosePlayersFrom(iIndex, std::numeric_limits<int>::max());
    TPlaylist::CheckInsert(iItem, iMetadata, iIndex);
}

void TPlaybackControl::ReserveForItems(int iCount)
{
    TPlaylist::ReserveForItems(iCount);
    fRulePaddings.reserve(fRulePaddings.size() + std::max(iCount, 0));
}

void TPlaybackControl::ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TPlaylist::ItemAdded(iItem, iMetadata, iIndex);
    // Part of RuleStepKey, so the rule steps become due again after an entry is added, removed or
    // moved.
    ++fEntryChanges;
    // The steps run after an addition read this padding.
    if (IPlaylistItem* item = InterfaceQuery::Cast<IPlaylistItem>(iItem))
        fRulePaddings.insert(item->GetObjectID(), item->GetPadding());
    if (fToRecycleBin) {
        // An item that returns to the playlist leaves the recycle bin, so it is not listed in
        // both.
        const int recycled = fToRecycleBin->IndexOf(iItem);
        if (recycled >= 0)
            fToRecycleBin->Delete(recycled);
    }
    // A read first: a new entry's metadata mostly has no start yet, and a
    // write is an update of its own.
    if (IPlaylistItemMetadata* metadata = InterfaceQuery::Cast<IPlaylistItemMetadata>(iMetadata);
        metadata && metadata->GetStartTime(sttStarted) != cNoStartTime)
        metadata->SetStartTime(sttStarted, cNoStartTime);
    fPlaylistEmptySent = false;
    if (Supports<IEmbeddedPlaylistPlaylistItem>(iItem))
        fEmbeddedPlaylistsCheck = true;
}

bool TPlaybackControl::CanDelete(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iItem);
    return TPlaylist::CanDelete(iItem, iMetadata, iIndex) && CanLeavePending(item.Get(), iMetadata, iIndex);
}

void TPlaybackControl::ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    ++fEntryChanges;
    if (const IPlaylistItem* item = InterfaceQuery::Cast<IPlaylistItem>(iItem)) {
        // These notes are keyed by object ID and would otherwise stay behind for items that are
        // gone.
        fRuleInputHashes.remove(item->GetObjectID());
        fRulePaddings.remove(item->GetObjectID());
    }
    // An item taken out of the playlist is left as it was: an analysis
    // still to fill it is called off.
    if (IPendingItemWorkHolder* pending = InterfaceQuery::Cast<IPendingItemWorkHolder>(iItem))
        pending->CancelPendingWork();
    if (fDestroying) {
        TPlaylist::ItemRemoved(iItem, iMetadata, iIndex);
        return;
    }
    // DoClear raises the flag tested first. An item already in the bin is not added a second time.
    if (!fDontAddToRecycleBin && fOptions.Contains(plcoUseRecycleBin) && fToRecycleBin
        && !fToRecycleBin->Contains(iItem))
        fToRecycleBin->AddWithMetadata(iItem, iMetadata);
    TPlaylist::ItemRemoved(iItem, iMetadata, iIndex);
}

void TPlaybackControl::BeforeMove(IInterface* iItem, IInterface* iMetadata, int iOldIndex, int iNewIndex)
{
    ++fEntryChanges;
    // Only the entries between the two positions change their index: a move from 5 to 2 touches 2
    // to 5, and players holding other items stay open.
    ClosePlayersFrom(std::min(iOldIndex, iNewIndex), std::max(iOldIndex, iNewIndex));
    TPlaylist::BeforeMove(iItem, iMetadata, iOldIndex, iNewIndex);
}

TRef<IInterface> TPlaybackControl::CreateMetadata(IInterface* /*iItem*/)
{
    // MetadataAt relies on entries having metadata with this interface.
    return MakeInstanceObject<TPlaybackControlItemMetadata>(Instance(), this);
}

TRef<IInterface> TPlaybackControl::AdoptedMetadata(IInterface* /*iItem*/, IInterface* iMetadata)
{
    if (!fAdoptLoadedMetadata)
        return TRef<IInterface>();
    // AttachOwner comes last in the test below because it changes the metadata: one that is
    // shared, with a count other than 1, must not be attached.
    auto* metadata = InterfaceQuery::Cast<TPlaybackControlItemMetadata>(iMetadata);
    // Any other holder keeps its own: the entry gets a copy.
    if (!metadata || metadata->RefCount() != 1 || !metadata->AttachOwner(this))
        return TRef<IInterface>();
    return TRef<IInterface>(iMetadata);
}

// Sorts a change by what the rules have to do again: all steps, the steps that read times, or
// none. It compares the item with two notes kept per item, the last padding and a hash of the
// stored form without the groups that are only shown. In doubt the answer is all steps, which
// costs time but misses nothing.
TPlaybackControl::TChangeReach TPlaybackControl::ChangeReachesRuleSteps(quint32 iChanges, IPlaylistItem* iItem)
{
    constexpr quint32 cShownOnly = cdPIItemData | cdPIComment | cdPIColor | cdPIIcon;
    // Cue positions move the times and the prerolls, which the steps that
    // read the times take from the times serial; the other steps read none.
    // The bit is also a padding change's, which the hash (padding is in the
    // stored form) tells apart.
    constexpr quint32 cTimingOnly = cdPIPositionValue;
    constexpr quint32 cLeftOutGroups = pidTitle | pidArtist | pidComment | pidColor | pidIcon | pidCueMarkers;
    if (!iItem)
        return crAllSteps;
    // The padding as every step that runs after this change reads it.
    const double padding = iItem->GetPadding();
    // Must be read before the insert below overwrites it. An item without a note counts as
    // changed.
    const auto noted = fRulePaddings.find(iItem->GetObjectID());
    const bool samePadding = noted != fRulePaddings.end() && *noted == padding;
    fRulePaddings.insert(iItem->GetObjectID(), padding);
    // Any other bit reaches all steps, and the noted hash is dropped because it describes the item
    // before this change.
    if ((iChanges & ~(cShownOnly | cTimingOnly)) != 0) {
        fRuleInputHashes.remove(iItem->GetObjectID());
        return crAllSteps;
    }
    // Cue points or the padding alone: the padding tells them apart, no
    // stored form is needed (an item's first cue edit is no exception).
    if (iChanges == cTimingOnly) {
        // Cue points moved with the padding still at 0.5 reach only the timed steps; a padding
        // that goes from 0.5 to 0.8 reaches all.
        if (samePadding)
            return crTimedSteps;
        fRuleInputHashes.remove(iItem->GetObjectID());
        return crAllSteps;
    }
    const TRef<ISerializable> serializable = Query<ISerializable>(iItem);
    if (!serializable)
        return crAllSteps;
    QString hash;
    try {
        hash = serializable->GetHash(cLeftOutGroups);
    } catch (const Exception&) {
        // Without a hash nothing can be compared, so the old one must not stay to be matched
        // later.
        fRuleInputHashes.remove(iItem->GetObjectID());
        return crAllSteps;
    }
    // The first hashed change of an item finds an empty entry and so counts as a difference. A
    // title edit may therefore reach all steps once, while the next one finds the same hash and
    // reaches none.
    QString& known = fRuleInputHashes[iItem->GetObjectID()];
    const bool reaches = known != hash;
    known = std::move(hash);
    if (reaches)
        return crAllSteps;
    // The hash leaves out cue markers, so an equal hash says nothing about them; the timing bit
    // still has to reach the timed steps.
    return (iChanges & cTimingOnly) != 0 ? crTimedSteps : crNoStep;
}

void TPlaybackControl::SourceControlArrived(TObjectID iItemID)
{
    // The views hear of it as of a change of the item. The rules are told
    // by the metadata's own change (cdMDSourceControl): the item itself is
    // as it was, so the form noted of it stays and its next cue edit still
    // reaches only the steps that read the times.
    TPlaylist::ItemChanged(cdPIUnknown, iItemID);
}

void TPlaybackControl::ItemChanged(quint32 iChanges, TObjectID iItemID)
{
    const int index = IndexOfID(iItemID);
    // An ID that is not in the list cannot be judged and reaches all steps. The content serial is
    // in each step's key, the times serial only in the keys of steps that read times.
    switch (index < 0 ? crAllSteps : ChangeReachesRuleSteps(iChanges, DoGetPlaylistItem(index))) {
    case crAllSteps:
        ++fContentSerial;
        break;
    case crTimedSteps:
        ++fTimesSerial;
        break;
    case crNoStep:
        break;
    }
    // What the time calculation read of it is read again.
    if (index >= 0)
        DoGetEntry(index).TimingState = -1;
    TPlaylist::ItemChanged(iChanges, iItemID);
    // New cue points (an analysis that ended) are the source's too: a
    // prebuffered one is built again.
    if ((iChanges & (cdPIContent | cdPIPositionValue)) != 0) {
        // Looked up again because the index found above may no longer fit after the base has
        // handled the change.
        const int current = IndexOfID(iItemID);
        if (current >= 0)
            DropPrebufferedSourceControl(current);
    }
}

void TPlaybackControl::MetadataChanged(quint32 iChanges, bool iBroadcast, TObjectID iMetadataID)
{
    // Picks the narrowest counter that covers the change. A status change, or whatever the time
    // calculation itself writes, moves the times; a source control, with or without a status,
    // moves its own counter; anything else counts as content.
    if (CalculatingTimes() || (iChanges & ~cdMDStatus) == 0)
        ++fTimesSerial;
    else if ((iChanges & ~(cdMDStatus | cdMDSourceControl)) == 0)
        ++fSourceControlSerial;
    else
        ++fContentSerial;
    // A change made through SetSourceControlOf keeps its own record; one from elsewhere makes the
    // record of prebuffered items unreliable.
    if ((iChanges & cdMDSourceControl) != 0 && !fNotingSourceControl)
        fPrebufferedItemsKnown = false;
    TPlaylist::MetadataChanged(iChanges, iBroadcast, iMetadataID);
}

void TPlaybackControl::CalculatedStatusChanged(std::vector<TObjectID> iItems, QList<TObjectID> iSingles)
{
    if (!iItems.empty())
        ++fTimesSerial;
    TPlaylist::CalculatedStatusChanged(std::move(iItems), std::move(iSingles));
}

// Folds what the rule steps depend on into one number, so that a step can be skipped while its
// number stays the same. Anything new that a step reads must be mixed in here or raise one of the
// serials, or the step would miss its changes.
quint64 TPlaybackControl::RuleStepKey(bool iWithTimes) const
{
    quint64 key = 1469598103934665603ull;
    const auto mix = [&](quint64 iValue) { key = (key ^ iValue) * 1099511628211ull; };
    mix(fContentSerial);
    mix(fEntryChanges);
    mix(quint64(ItemCount()));
    // Steps that read no times get a constant 0 here and so stay quiet while only the times move.
    mix(iWithTimes ? fTimesSerial : 0);
    mix(fOptions.Mask());
    mix(quint64(fMaxHistoryCount));
    mix(fAutomation ? 1 : 0);
    for (const auto& player : fPlayer) {
        mix(quint64(quintptr(player->HeldItem())));
        mix(quint64(player->HeldState()));
    }
    // Zero is kept free to mean "no key" in the fields that store these values.
    return key == 0 ? 1 : key;
}

// Asking has an effect: the key is stored at once, so a second call without a change in between
// returns false. A caller that gets true must run the step.
bool TPlaybackControl::RuleStepDue(TRuleStep iStep, bool iWithTimes)
{
    quint64 key = RuleStepKey(iWithTimes);
    // Which items hold a prebuffered source control only the prerolls read.
    if (iStep == rsNextItemPrerolls)
        key = std::max<quint64>((key ^ fSourceControlSerial) * 1099511628211ull, 1);
    if (fRuleStepKeys[size_t(iStep)] == key)
        return false;
    fRuleStepKeys[size_t(iStep)] = key;
    return true;
}

TItemPlaybackInfo TPlaybackControl::DoGetItemPlaybackInfo(int iIndex) const
{
    TItemPlaybackInfo info;
    TPlaylistEntry& entry = DoGetEntry(iIndex);
    // Read for every entry by the time calculation: in place, under the
    // lock the metadata shares.
    const TPlaylistItemMetadata* times = TimesOf(entry);
    // The direct getters are for metadata that shares this lock; other metadata is read through
    // its interface.
    const TPlaylistItemStatusFlags flags = times ? times->DoGetStatusFlags() : entry.ItemMetadata->GetStatusFlags();
    const TPlaylistItemState state = times ? times->DoGetState() : entry.ItemMetadata->GetState();
    // Inside the calculation the locked getter reads what stands too (it
    // calculates nothing there), but takes the lock once more per entry.
    if (state == pisNormal && !flags.Contains(pisfOverflow) && flags.Contains(pisfRealtime))
        info.StartTime = times && CalculatingTimes() ? times->DoGetStartTime(sttCalculated)
                                                     : entry.ItemMetadata->GetStartTime(sttCalculated);
    // The players share the control's lock too.
    for (const auto& player : fPlayer) {
        if (player->HeldItem() != entry.PlaylistItem)
            continue;
        const TPlayerState state = player->GetState();
        // The first player that holds the item decides, so the search ends here even though that
        // player is not on air.
        if (state != psPlaying && state != psFading)
            break;
        info.IsPlaying = true;
        if (const TRef<ISourceControl> control = player->GetOnAirSourceControl()) {
            // An item that cannot be cued reports position 0. The start time below replaces the
            // calculated one with the real one.
            info.Position = entry.PlaylistItem->IsCueable() ? control->GetPosition() : 0.0;
            info.StartPosition = control->GetStartPosition();
            info.StartTime = control->GetStartTime();
        }
        break;
    }
    return info;
}

void TPlaybackControl::DoGetPlayingItems(std::vector<TPlayingItem>& oItems) const
{
    oItems.clear();
    // As DoGetItemPlaybackInfo: the first player that holds an item tells.
    std::vector<const IPlaylistItem*> held;
    for (const auto& player : fPlayer) {
        const IPlaylistItem* item = player->HeldItem();
        // An item held by two players is judged by the first alone: if that one is paused and the
        // second plays, the item is not listed.
        if (!item || std::find(held.begin(), held.end(), item) != held.end())
            continue;
        held.push_back(item);
        const TPlayerState state = player->GetState();
        if (state != psPlaying && state != psFading)
            continue;
        TPlayingItem playing{item, {}};
        playing.Info.IsPlaying = true;
        // Of the source's data only the start position is filled in here; position and start time
        // keep their defaults.
        if (const TRef<ISourceControl> control = player->GetOnAirSourceControl())
            playing.Info.StartPosition = control->GetStartPosition();
        oItems.push_back(playing);
    }
}

TBacktimingOptions TPlaybackControl::DoGetBacktimingOptions() const
{
    TBacktimingOptions options;
    if (fOptions.Contains(plcoFixedTimeWaitHard))
        options.Include(btoWaitHard);
    if (fOptions.Contains(plcoFixedTimeWaitSoft))
        options.Include(btoWaitSoft);
    // The same condition as in GetCalculationBaseTime; the two have to stay alike so that live
    // remaining times have a base.
    if (fAutomation || fOptions.Contains(plcoLiveBacktiming))
        options.Include(btoLiveRemaining);
    return options;
}

TDateTime TPlaybackControl::GetCalculationBaseTime() const
{
    // An empty time means that the calculation is not tied to the clock; CalculateTimes and
    // TimesDependOnClock test for the zero.
    return fAutomation || fOptions.Contains(plcoLiveBacktiming) ? Instance()->FakeNow() : TDateTime();
}

void TPlaybackControl::CalculateTimes(TDateTime iBaseTime)
{
    // Taken before the base call to tell afterwards whether that call calculated the counts as
    // well.
    const quint64 countsRun = CalculatedCountsRun();
    TPlaylist::CalculateTimes(iBaseTime);
    // What the quiet end would calculate again while nothing changes; a
    // rule run starts without one, so a reader's between runs counts for none.
    fPassTimesKey = RuleStepKey(true);
    fCalculatedCountsKey = CalculatedCountsRun() != countsRun ? fPassTimesKey : 0;
    // A fixed time is placed from now, and what follows it counts down to
    // now (the remaining duration): those times follow the clock too.
    const bool fixedTimePlaced = GetNextFixedTime().Value() > 0.0;
    // A key other than zero says that these times hold for as long as the key stays the same. Zero
    // says that they go stale by the clock alone.
    fClockFreeTimesKey =
        iBaseTime.Value() == 0.0 && !fixedTimePlaced && !TimesDependOnClock() ? fPassTimesKey : 0;
}

bool TPlaybackControl::TimesDependOnClock() const
{
    if (GetCalculationBaseTime().Value() != 0.0)
        return true;
    // A playing item's position moves the times after it.
    return std::any_of(fPlayer.begin(), fPlayer.end(), [](const auto& iPlayer) {
        const TPlayerState state = iPlayer->HeldState();
        return state == psPlaying || state == psFading;
    });
}

bool TPlaybackControl::IsExcludedFromTiming(IPlaylistItem* iItem) const
{
    return fAutomation && iItem->GetOptions().Contains(pioSkipInAutomation);
}

bool TPlaybackControl::IsExcludedFromTiming(IPlaylistItem* /*iItem*/, TPlaylistItemOptions iOptions) const
{
    // The same rule as above for a caller that has already read the options.
    return fAutomation && iOptions.Contains(pioSkipInAutomation);
}

TRef<IAutoMixRuleList> TPlaybackControl::DoGetAutoMixRules() const
{
    return GetAllAutoMixRules(Instance());
}

bool TPlaybackControl::IsAutoAutoMixActive() const
{
    return TPlaylist::IsAutoAutoMixActive() || fOptions.Contains(plcoAutoMix);
}

void TPlaybackControl::DynamicContentUpdated(int iIndex)
{
    TPlaylist::DynamicContentUpdated(iIndex);
    // The source was built from the content before the update and would play that.
    DropPrebufferedSourceControl(iIndex);
}

// ---- helpers ----

IPlaybackControlItemMetadata* TPlaybackControl::MetadataAt(int iIndex) const
{
    // Every entry's metadata is made by CreateMetadata; the entry holds it,
    // so the rules' walks over every entry take no reference.
    return InterfaceQuery::Cast<IPlaybackControlItemMetadata>(DoGetEntry(iIndex).Metadata.Get());
}

TRef<ISourceControl> TPlaybackControl::PrebufferedSourceControl(int iIndex) const
{
    IPlaybackControlItemMetadata* metadata = MetadataAt(iIndex);
    return metadata ? metadata->GetSourceControl() : TRef<ISourceControl>();
}

void TPlaybackControl::DropPrebufferedSourceControl(int iIndex)
{
    IPlaybackControlItemMetadata* metadata = MetadataAt(iIndex);
    if (!metadata)
        return;
    if (const TRef<ISourceControl> control = metadata->GetSourceControl()) {
        // The local reference keeps the source alive until observation has ended and the entry has
        // let go of it.
        if (MessageQueue())
            MessageQueue()->EndObserve(control.Get());
        SetSourceControlOf(iIndex, nullptr);
    }
}

void TPlaybackControl::SetSourceControlOf(int iIndex, ISourceControl* iControl)
{
    // Lowers the flag on leaving the method, also by an exception. A flag left up would make
    // MetadataChanged ignore source changes made elsewhere.
    struct TNoting
    {
        bool& Flag;
        ~TNoting() { Flag = false; }
    } noting{fNotingSourceControl};
    fNotingSourceControl = true;
    MetadataAt(iIndex)->SetSourceControl(iControl);
    NoteSourceControlOf(iIndex, iControl != nullptr);
}

void TPlaybackControl::SetState(int iIndex, TPlaylistItemState iState)
{
    MetadataAt(iIndex)->SetState(iState);
}

void TPlaybackControl::AddStatusFlag(int iIndex, TPlaylistItemStatusFlag iFlag, bool iOn)
{
    IPlaylistItemMetadata* metadata = MetadataAt(iIndex);
    // Reading and writing back are two calls, so the caller must hold the lock, or a flag set in
    // between would be lost.
    TPlaylistItemStatusFlags flags = metadata->GetStatusFlags();
    if (iOn)
        flags.Include(iFlag);
    else
        flags.Exclude(iFlag);
    metadata->SetStatusFlags(flags);
}

// ---- the interface ----

TRef<IPlaylist> TPlaybackControl::GetNextItems(IPlaylistItem* iItem, TPlaylistItemTypes iIncludeItemTypes)
{
    // Copies with their calculated start times, in a list that keeps them.
    TRef<IPlaylist> result = Instance()->GetFactory()->CreateTemporaryPlaylist();
    const TReadScope<TPlaybackControl> read(*this);
    // Null starts at the top. An item that is not in the list gives -1, which the loop raises to
    // 0, so that case covers the whole list too.
    const int start = iItem ? IndexOf(iItem) : 0;
    const TUpdateScope update(*result);
    for (int index = std::max(start, 0); index < ItemCount(); ++index) {
        const TPlaylistEntry& entry = DoGetEntry(index);
        // The given item is taken whatever its type; the type filter applies to the others.
        if (entry.PlaylistItem != iItem && !iIncludeItemTypes.Contains(entry.PlaylistItem->GetItemType()))
            continue;
        const int added = result->Add(entry.PlaylistItem);
        result->GetMetadata(added)->SetStartTime(sttCalculated, entry.ItemMetadata->GetStartTime(sttCalculated));
    }
    return result;
}

void TPlaybackControl::RefreshAutoHookContainers(IPlaylistItem* iItem)
{
    RunInUpdate([&] { FillAutoHookContainers(iItem); });
}

bool TPlaybackControl::GetAutomation() const
{
    return fAutomation.load(std::memory_order_acquire);
}

TPlaybackControlSnapshot TPlaybackControl::GetControlSnapshot() const
{
    TPlaybackControlSnapshot snapshot;
    // Before the first publication the snapshot keeps its default values, apart from the flags and
    // options set below.
    if (const std::shared_ptr<const TPlaybackControlSnapshot> published = fPublished.load(std::memory_order_acquire))
        snapshot = *published;
    // The flags as they are now: a switch shows before the rules ran.
    snapshot.Automation = fAutomation.load(std::memory_order_acquire);
    // Joined with the automation flag, so a snapshot does not show automation playing while it
    // shows automation off.
    snapshot.AutomationPlaying = snapshot.Automation && fAutomationPlaying.load(std::memory_order_acquire);
    snapshot.Options = TPlaybackControlOptions::FromMask(fPublishedOptions.load(std::memory_order_acquire));
    return snapshot;
}

void TPlaybackControl::PublishControlSnapshot()
{
    // A new object is filled and then exchanged in one step. A published one is not changed again,
    // so a reader may copy it without the lock.
    auto snapshot = std::make_shared<TPlaybackControlSnapshot>();
    snapshot->Playing =
        std::any_of(fPlayer.begin(), fPlayer.end(), [](const auto& iPlayer) { return iPlayer->IsActive(); });
    snapshot->NextIndex = GetNextIndex();
    snapshot->Count = ItemCount();
    snapshot->RemainingCount = GetRemainingCount();
    snapshot->EffectiveDuration = GetEffectiveDuration();
    snapshot->EndTime = GetEndTime();
    snapshot->NextFixedTime = GetNextFixedTime();
    fPublished.store(std::move(snapshot), std::memory_order_release);
}

TRef<IPlaylistPlayerControl> TPlaybackControl::GetPlayer(int iIndex) const
{
    // An index out of range gives a null reference, not an error.
    if (iIndex < 0 || iIndex >= int(fPlayer.size()))
        return {};
    return TRef<IPlaylistPlayerControl>(fPlayer[size_t(iIndex)].get());
}

TOrdinaryPlayerControl* TPlaybackControl::Player(int iIndex) const
{
    return iIndex >= 0 && iIndex < int(fPlayer.size()) ? fPlayer[size_t(iIndex)].get() : nullptr;
}

void TPlaybackControl::BeginUpdate()
{
    TPlaylist::BeginUpdate();
}

void TPlaybackControl::EndUpdate()
{
    TPlaylist::EndUpdate();
}

bool TPlaybackControl::IsPlaying() const
{
    return RunInRead([&] {
        return std::any_of(fPlayer.begin(), fPlayer.end(), [](const auto& iPlayer) { return iPlayer->IsActive(); });
    });
}

// A player marked as next decides if its item is in the list. Otherwise the answer is the entry
// behind the highest one loaded, but not inside the history: with 3 history entries and players on
// 3 and 4 it is 5, with empty players 3. The result can equal the item count when nothing follows.
int TPlaybackControl::GetNextIndex() const
{
    return RunInRead([&] {
        for (const auto& player : fPlayer) {
            if (player->GetIsNext()) {
                const TRef<IPlaylistItem> item = player->GetItem();
                const int index = item ? IndexOf(item.Get()) : -1;
                if (index >= 0)
                    return index;
            }
        }
        int highest = -1;
        for (const auto& player : fPlayer) {
            const TRef<IPlaylistItem> item = player->GetItem();
            if (item)
                highest = std::max(highest, IndexOf(item.Get()));
        }
        return std::max(GetHistoryCount(), highest + 1);
    });
}

void TPlaybackControl::Insert(int iIndex, IInterface* iItem)
{
    TPlaylist::Insert(iIndex, iItem);
}

void TPlaybackControl::InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata)
{
    TPlaylist::InsertList(iIndex, iValue, iWithMetadata);
}

void TPlaybackControl::Append(const IBaseList* iValue, bool iWithMetadata)
{
    TPlaylist::Append(iValue, iWithMetadata);
}

void TPlaybackControl::Assign(const ISerializable* iSource)
{
    TPlaylist::Assign(iSource);
}

void TPlaybackControl::ShuffleFrom(int iStart)
{
    TPlaylist::ShuffleFrom(iStart);
}

void TPlaybackControl::SetAutomation(bool iValue)
{
    RunInUpdate([&] {
        // Without plcoAllowAutomation the switch does nothing in either direction, and setting the
        // current value again sends no messages.
        if (!fOptions.Contains(plcoAllowAutomation) || fAutomation == iValue)
            return;
        Instance()->GetSystemLog()->DebugLog(dlcAutomation, QStringLiteral("Playlist %1 automation %2")
                                                                .arg(fIndex + 1)
                                                                .arg(iValue ? QStringLiteral("ON")
                                                                            : QStringLiteral("OFF")));
        fAutomation = iValue;
        fAutomationPlaying = false;
        fAutomationPlayer = -1;
        // The rules decide the starts now, or the operator again.
        fStartWhenLoaded.assign(fPlayer.size(), false);
        // Starts below zero so that a playing item with nothing left, or one that cannot be cued,
        // is still chosen when no other plays.
        double longestRemaining = -1.0;
        for (size_t index = 0; index < fPlayer.size(); ++index) {
            TOrdinaryPlayerControl& player = *fPlayer[index];
            const TPlayerControlOptions options = player.GetOptions();
            if (!options.Contains(poIndependentPFL) && player.GetPFL())
                player.DoSetPFL(false);
            player.SetAutoFadeOut(iValue);
            player.SetDisableLoop(iValue);
            const TPlayerState state = player.GetState();
            const TRef<IPlaylistItem> item = player.GetItem();
            if (state == psEOF || state == psError) {
                // Both states end with the entry skipped and the player closed, but only an error
                // is worth a warning.
                if (state == psError)
                    Instance()->GetSystemLog()->Log(lcWarning, Tr("Skipping erroneous item \"%1\": %2")
                                                                   .arg(item ? item->GetSummary() : QString(),
                                                                        player.GetErrorMessage()));
                const int itemIndex = item ? IndexOf(item.Get()) : -1;
                if (itemIndex >= 0)
                    SetState(itemIndex, pisSkipped);
                player.DoClose();
            } else if (state == psLoaded) {
                // What the player built is kept for the item, so the rules
                // do not open it a second time.
                const TRef<ISourceControl> built = player.GetOnAirSourceControl();
                // Closed after the source was fetched: the reference in built keeps it alive
                // beyond the player.
                player.DoClose();
                // The source is kept only for an entry that still waits and has none, and only
                // while it is stopped. Otherwise it is released with the local reference.
                const int itemIndex = item ? IndexOf(item.Get()) : -1;
                if (built && itemIndex >= 0 && MetadataAt(itemIndex)->GetState() == pisNormal
                    && !MetadataAt(itemIndex)->GetSourceControl() && built->GetState() == scsStopped)
                    StorePrebufferedSourceControl(itemIndex, built.Get());
            } else if (iValue && state == psPlaying) {
                fAutomationPlaying = true;
                if (fOptions.Contains(plcoAutomationSinglePlayer)) {
                    // The player with the most left becomes the automation player: with an end at
                    // 180 s, positions 150 and 135 leave 30 and 45, so the second wins. With equal
                    // times the first one stays.
                    const double remaining =
                        item && item->IsCueable() ? item->GetEffectivePlaybackEnd() - player.GetPosition() : 0.0;
                    if (remaining > longestRemaining) {
                        longestRemaining = remaining;
                        fAutomationPlayer = int(index);
                    }
                }
            }
        }
        // When no playing item decided it, the first player allowed in automation is taken;
        // without such a player the index stays -1.
        if (fOptions.Contains(plcoAutomationSinglePlayer) && fAutomationPlayer < 0) {
            for (size_t index = 0; index < fPlayer.size(); ++index) {
                if (fPlayer[index]->GetOptions().Contains(poUseInAutomation)) {
                    fAutomationPlayer = int(index);
                    break;
                }
            }
        }
        MarkChanged(cdPCAutomation);
        NotifyObservers(iValue ? MSG_PLAYBACKCONTROL_AUTOMATIONON : MSG_PLAYBACKCONTROL_AUTOMATIONOFF, {fIndex}, {});
    });
}

void TPlaybackControl::AutomationPlay()
{
    RunInUpdate([&] {
        // Playing has a meaning only in automation, so a call outside it changes nothing.
        if (!fAutomation)
            return;
        fAutomationPlaying = true;
        MarkChanged(cdPCAutomationPlaying);
    });
}

void TPlaybackControl::AutomationBreak()
{
    // Without the lock: the next start step looks at it.
    fAutomationPlaying = false;
}

int TPlaybackControl::GetIndex() const
{
    return fIndex;
}

int TPlaybackControl::GetPlayerCount() const
{
    return int(fPlayer.size());
}

int TPlaybackControl::GetPlayerOfItem(IPlaylistItem* iItem) const
{
    if (!iItem)
        return -1;
    return RunInRead([&] {
        // Compared by identity, so a copy of the item does not count; with two players holding it
        // the lower index is returned.
        for (size_t index = 0; index < fPlayer.size(); ++index)
            if (fPlayer[index]->GetItem().Get() == iItem)
                return int(index);
        return -1;
    });
}

bool TPlaybackControl::GetAutomationPlaying() const
{
    return fAutomationPlaying.load(std::memory_order_acquire);
}

void TPlaybackControl::ReleaseBackgroundSources()
{
    RunInUpdate([&] {
        // Observation ends before the list lets go of the sources, while they surely still exist.
        for (const TBackgroundSourceControlInfo& info : fBackgroundSourceControls)
            if (MessageQueue())
                MessageQueue()->EndObserve(info.SourceControl.Get());
        fBackgroundSourceControls.clear();
    });
}

std::vector<TBackgroundSourceControlInfo> TPlaybackControl::GetBackgroundSourceControls() const
{
    return LockedRead(fBackgroundSourceControls);
}

int TPlaybackControl::GetMaxHistoryCount() const
{
    return LockedRead(fMaxHistoryCount);
}

void TPlaybackControl::SetMaxHistoryCount(int iValue)
{
    // Raised to 0 like the configured value: -2 is stored as 0.
    LockedWrite(fMaxHistoryCount, std::max(0, iValue), cdPCSettings);
}

double TPlaybackControl::GetRemainingDuration() const
{
    return TPlaylist::GetRemainingDuration();
}

TPlaybackControlOptions TPlaybackControl::GetOptions() const
{
    return LockedRead(fOptions);
}

void TPlaybackControl::SetOptions(TPlaybackControlOptions iValue)
{
    RunInUpdate([&] {
        if (fOptions == iValue)
            return;
        fOptions = iValue;
        // Stored together with the field, so snapshots show the new options before the rules have
        // run.
        fPublishedOptions.store(iValue.Mask(), std::memory_order_release);
        fEmbeddedPlaylistsCheck = true;
        MarkChanged(cdPCSettings);
    });
}

void TPlaybackControl::GetItemPlaybackState(int iIndex, TPlaybackState& oState, int& oPlayerIndex,
                                            double& oPosition) const
{
    RunInRead([&] { DoGetItemPlaybackState(iIndex, oState, oPlayerIndex, oPosition); });
}

void TPlaybackControl::DoGetItemPlaybackState(int iIndex, TPlaybackState& oState, int& oPlayerIndex,
                                              double& oPosition) const
{
    // The index goes straight to the entry, so it must be a valid one.
    oPlayerIndex = GetPlayerOfItem(DoGetPlaylistItem(iIndex));
    // An item in no player returns with these values: no state, player -1 and position -1.
    oState = pbsNone;
    oPosition = -1.0;
    if (oPlayerIndex < 0)
        return;
    const TOrdinaryPlayerControl& player = *fPlayer[size_t(oPlayerIndex)];
    switch (player.GetState()) {
    case psLoaded:
    case psStopped:
        oState = pbsBuffered;
        break;
    case psPlaying:
        oState = pbsPlaying;
        break;
    case psPaused:
        oState = pbsPaused;
        break;
    case psFading:
        oState = pbsFading;
        break;
    case psEOF:
        oState = pbsEOF;
        break;
    case psError:
        oState = pbsError;
        break;
    // Other states leave pbsNone, although the player index tells that a player holds the item.
    default:
        break;
    }
    const TRef<IPlaylistItem> item = player.GetItem();
    // The position stays -1 unless the item can be cued and the player has a source.
    if (item && item->IsCueable() && player.GetOnAirSourceControl())
        oPosition = player.GetPosition();
}

TRef<ISourceControl> TPlaybackControl::GetSourceControl(int iIndex) const
{
    // The reference is taken inside the read, so the result outlives the lock.
    return RunInRead([&] { return PrebufferedSourceControl(iIndex); });
}

TRef<IPlaybackControlItemMetadata> TPlaybackControl::GetActivePlaylistItemMetadata(int iIndex) const
{
    return RunInRead([&] { return TRef<IPlaybackControlItemMetadata>(MetadataAt(iIndex)); });
}

int TPlaybackControl::GetPrebufferCount() const
{
    return LockedRead(fPrebufferCount);
}

double TPlaybackControl::GetGracePeriod() const
{
    return LockedRead(fGracePeriod);
}

int TPlaybackControl::GetAutomationPlayer() const
{
    // This is -1 while no player is chosen, so it must be tested before it is used as an index.
    return LockedRead(fAutomationPlayer);
}
