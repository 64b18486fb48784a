// Assist mode: the operator starts the items, the playback control keeps
// its players in order. It loads the next items into the players that ask
// for it, unloads players whose item ended, starts linked items by itself
// and passes over what cannot play. Here too: the link chain flags both
// modes use, the item search behind every automatic load, the check
// before an item leaves the pending part of the list, and the item-state
// operations of the interface.

#include "Playout/PlaybackControl.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/UpdateScope.h"
#include "logging/LoggingTicketListIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <algorithm>

namespace {

bool IsPendingOrPlaying(TPlaylistItemState iState)
{
    return iState == pisNormal || iState == pisPlaying;
}

// An empty mask on either side gives false, so an excluded set left empty in a filter rejects
// nothing.
bool Intersects(quint32 iA, quint32 iB)
{
    return (iA & iB) != 0;
}

// Every required bit must be present. With iSet 6 and iRequired 2, 6 & 2 is 2 and the test passes;
// with iRequired 3, 6 & 3 is 2 and it fails. An empty requirement passes for any set.
bool ContainsAll(quint32 iSet, quint32 iRequired)
{
    return (iSet & iRequired) == iRequired;
}

// Items may have no action list, so a null one is passed over here and callers need not check.
void RunActions(const TRef<IActionList>& iList, int iPlaylist)
{
    if (iList)
        iList->ExecuteAsync(iPlaylist, 0.0);
}

} // namespace

// FindNextItem tests the item type without exception, so a filter starting with an empty type set
// would match nothing. Starting with all types lets callers narrow the set only when they need to.
TPlaylistItemFilter::TPlaylistItemFilter()
{
    for (int type = 0; type < cPlaylistItemTypeCount; ++type)
        ItemTypes.Include(static_cast<TPlaylistItemType>(type));
}

// ---- the item search ----

int TPlaybackControl::FindNextItem(const TPlaylistItemFilter& iFilter) const
{
    // A negative start counts as 0, and a start at or past the end of the list gives -1 without
    // looking at an item.
    for (int index = std::max(iFilter.Start, 0); index < ItemCount(); ++index) {
        const TPlaylistEntry& entry = DoGetEntry(index);
        IPlaylistItemMetadata* metadata = entry.ItemMetadata;
        IPlaylistItem* item = entry.PlaylistItem;
        const TPlaylistItemState state = metadata->GetState();
        const TPlaylistItemStatusFlags status = metadata->GetStatusFlags();
        // These items are out whatever the filter says. PlayerAutoLoad relies on the error test:
        // it marks an item that failed to open, and the next search then finds a different one.
        if (state == pisPlayed || state == pisSkipped || status.Contains(pisfError))
            continue;
        // One shared capability is enough here, unlike the required options, flags and status
        // below, which must all be present. An empty set puts no limit on the item.
        if (!iFilter.Capabilities.IsEmpty() && !Intersects(item->GetCapabilities().Mask(), iFilter.Capabilities.Mask()))
            continue;
        if (!iFilter.ItemTypes.Contains(item->GetItemType()))
            continue;
        const quint32 options = item->GetOptions().Mask();
        if (Intersects(options, iFilter.ExcludedOptions.Mask()) || !ContainsAll(options, iFilter.RequiredOptions.Mask()))
            continue;
        const quint32 flags = metadata->GetFlags().Mask();
        if (Intersects(flags, iFilter.ExcludedFlags.Mask()) || !ContainsAll(flags, iFilter.RequiredFlags.Mask()))
            continue;
        if (Intersects(status.Mask(), iFilter.ExcludedStatus.Mask())
            || !ContainsAll(status.Mask(), iFilter.RequiredStatus.Mask()))
            continue;
        // An item already held by a player is not offered again, so two players are not loaded
        // with the same item.
        if (GetPlayerOfItem(item) >= 0)
            continue;
        if (iFilter.Supports && !iFilter.Supports(item))
            continue;
        return index;
    }
    return -1;
}

// ---- loading ----

void TPlaybackControl::OpenItemInPlayer(int iPlayer, int iIndex, bool iAsync)
{
    // Both indexes must be valid: nothing is checked here. Failures of the open pass through to
    // the caller, and PlayerAutoLoad catches them.
    TOrdinaryPlayerControl& player = *fPlayer[size_t(iPlayer)];
    IPlaylistItem* item = DoGetPlaylistItem(iIndex);
    if (Supports<IAutoHookContainerPlaylistItem>(item))
        FillAutoHookContainers(item);
    // The reference keeps the prebuffered source alive across the open. It is dropped from the
    // prebuffer only after DoOpen has returned, so an open that throws leaves it registered.
    // Without a prebuffered source the player gets null.
    const TRef<ISourceControl> prebuffered = PrebufferedSourceControl(iIndex);
    player.DoOpen(item, MetadataAt(iIndex), prebuffered.Get(), iAsync);
    // The player owns it now.
    if (prebuffered)
        DropPrebufferedSourceControl(iIndex);
}

// Puts the first suitable item into an empty player and tries the next one whenever an open fails.
// With iAsync set, true only means that an open was begun; a later failure shows as psError and is
// dealt with in HandleAssistPlayerStates.
bool TPlaybackControl::PlayerAutoLoad(int iPlayer, bool iAsync)
{
    bool loaded = false;
    RunInUpdate([&] {
        // Returning here leaves the lambda only; the method then reports false because loaded was
        // never set.
        if (iPlayer < 0 || iPlayer >= int(fPlayer.size()) || fPlayer[size_t(iPlayer)]->GetState() != psEmpty)
            return;
        TOrdinaryPlayerControl& player = *fPlayer[size_t(iPlayer)];
        TPlaylistItemFilter filter;
        filter.ItemTypes = player.GetAutoLoadItemTypes();
        filter.Capabilities = {picPlayable};
        // Link slaves are left out because StartLinkedSlave opens them in the player of their
        // master.
        filter.ExcludedStatus = {pisfLinkSlave};
        // Each failed item is marked, so the search passes it over next time.
        for (;;) {
            const int index = FindNextItem(filter);
            if (index < 0)
                return;
            try {
                OpenItemInPlayer(iPlayer, index, iAsync);
            } catch (const Exception&) {
                AddStatusFlag(index, pisfError, true);
                player.DoClose();
                continue;
            }
            // Only a synchronous open has its outcome by now. The failed item is closed so that
            // the player is free for the next attempt.
            if (!iAsync && player.GetState() == psError) {
                AddStatusFlag(index, pisfError, true);
                player.DoClose();
                continue;
            }
            loaded = true;
            return;
        }
    });
    return loaded;
}

// Returns true as soon as one player has taken an item, so filling several players takes several
// calls. A player that finds nothing does not end the pass, since the next one may accept other
// item types.
bool TPlaybackControl::AutoLoadPlayers()
{
    const auto isLoadingOrLoaded = [](const TOrdinaryPlayerControl& iPlayer) {
        const TPlayerState state = iPlayer.GetState();
        return iPlayer.GetOptions().Contains(poAutoLoad) && (state == psLoading || state == psLoaded);
    };
    for (size_t index = 0; index < fPlayer.size(); ++index) {
        TOrdinaryPlayerControl& player = *fPlayer[index];
        const TPlayerControlOptions options = player.GetOptions();
        if (player.GetState() != psEmpty || !options.Contains(poAutoLoad))
            continue;
        // Such a player waits while any auto-load player is loading or loaded. If player 0 is
        // loaded and player 1 has this option, player 1 stays empty; a player 2 without the option
        // may still load. A player that is already playing does not hold it back.
        if (options.Contains(poAutoLoadSingle)
            && std::any_of(fPlayer.begin(), fPlayer.end(), [&](const auto& iOther) { return isLoadingOrLoaded(*iOther); }))
            continue;
        // One player per pass: the next pass sees this one loading.
        if (PlayerAutoLoad(int(index), true))
            return true;
    }
    return false;
}

// ---- player states in assist mode ----

void TPlaybackControl::CloseWithState(int iPlayer, TPlaylistItemState iState)
{
    TOrdinaryPlayerControl& player = *fPlayer[size_t(iPlayer)];
    // The item must be taken from the player before DoClose, and its state is set first. If it has
    // left the list meanwhile, only the player is closed.
    const TRef<IPlaylistItem> item = player.GetItem();
    const int index = item ? IndexOf(item.Get()) : -1;
    if (index >= 0)
        SetState(index, iState);
    player.DoClose();
}

bool TPlaybackControl::HandleAssistPlayerStates()
{
    // Taken once before the loop, so players closed or started during this pass do not change the
    // answer for those after them.
    const bool anyActive =
        std::any_of(fPlayer.begin(), fPlayer.end(), [](const auto& iPlayer) { return iPlayer->IsActive(); });
    for (size_t index = 0; index < fPlayer.size(); ++index) {
        TOrdinaryPlayerControl& player = *fPlayer[index];
        const TPlayerControlOptions options = player.GetOptions();
        switch (player.GetState()) {
        case psEOF:
            // The linked slave comes before the unload options: on success this same player
            // already holds the slave, and unloading it now would close the slave and mark it
            // played.
            if (StartLinkedSlave(int(index)))
                break;
            // Unloading wins over stopping when both options are set. With neither, the player
            // stays at its end.
            if (options.Contains(poAutoUnloadEOF))
                CloseWithState(int(index), pisPlayed);
            else if (options.Contains(poAutoStopOnEOF))
                player.DoReset();
            break;
        case psError:
            // The failed item becomes skipped, so the item search does not pick it again. Without
            // the option the player keeps showing the error.
            if (options.Contains(poAutoUnloadError))
                CloseWithState(int(index), pisSkipped);
            break;
        case psPaused:
            // A paused player is let go only while some player is active; with none active, the
            // pause is kept.
            if (anyActive && options.Contains(poAutoReleasePause)) {
                if (options.Contains(poAutoUnloadSTOP))
                    CloseWithState(int(index), pisPlayed);
                else
                    player.DoReset();
            }
            break;
        case psStopped:
            if (options.Contains(poAutoUnloadSTOP))
                CloseWithState(int(index), pisPlayed);
            else
                player.DoReset();
            break;
        case psPlaying:
        case psFading:
            // A player can still be playing or fading without being active. That is the moment to
            // hand over to the linked item; if there is none, the player simply carries on.
            if (!player.IsActive())
                StartLinkedSlave(int(index));
            break;
        default:
            break;
        }
    }
    return false;
}

// ---- link chains ----

void TPlaybackControl::PassNonPlayable(int iIndex)
{
    IPlaylistItem* item = DoGetPlaylistItem(iIndex);
    // The ticket's start and stop are the whole play of an item without audio.
    if (fOptions.Contains(plcoLogNonPlayables))
        if (ILogger* logger = Instance()->GetLogger())
            logger->StartLog(item, 0, false);
    // Start and stop actions are launched directly after one another, and the item goes to played
    // without having been in the playing state.
    RunActions(item->GetStartActions(), fIndex);
    RunActions(item->GetStopActions(), fIndex);
    SetState(iIndex, pisPlayed);
}

// Replaces a linked item in its player by the next slave of its chain. It depends on the flags
// written by UpdateLinkChainFlags. True means the slave was opened in this player, even if DoStart
// then declined and the item was not marked as started.
bool TPlaybackControl::StartLinkedSlave(int iPlayer)
{
    TOrdinaryPlayerControl& player = *fPlayer[size_t(iPlayer)];
    const TRef<IPlaylistItem> master = player.GetItem();
    const int masterIndex = master ? IndexOf(master.Get()) : -1;
    if (masterIndex < 0 || !master->GetOptions().Contains(pioLinked))
        return false;
    int slave = -1;
    for (int index = masterIndex + 1; index < ItemCount(); ++index) {
        const TPlaylistItemStatusFlags status = MetadataAt(index)->GetStatusFlags();
        // Padded slaves carry both slave flags, so this test must come first. With the master at
        // 3, a padded slave at 4 and a plain slave at 5, item 4 is played alongside and item 5
        // becomes the one to open.
        if (status.Contains(pisfLinkSlavePadded)) {
            PlayPaddedItem(DoGetPlaylistItem(index), iPlayer);
            continue;
        }
        if (status.Contains(pisfLinkSlave)) {
            slave = index;
            break;
        }
    }
    if (slave < 0)
        return false;
    const TRef<IPlaylistItem> slaveItem(DoGetPlaylistItem(slave));
    // There is nothing to open in the player, so the item is passed and the master stays where it
    // is.
    if (!slaveItem->IsPlayable()) {
        PassNonPlayable(slave);
        return false;
    }
    // Another player may have the slave. It gives it up only when merely loaded, at its end or
    // failed; in any other state the handover is dropped and the master is not closed.
    const int holder = GetPlayerOfItem(slaveItem.Get());
    if (holder >= 0 && holder != iPlayer) {
        const TPlayerState state = fPlayer[size_t(holder)]->GetState();
        if (state != psLoaded && state != psEOF && state != psError)
            return false;
        fPlayer[size_t(holder)]->DoClose();
    }
    SetState(masterIndex, pisPlayed);
    // The state and the source must be read before DoClose. A master still sounding goes on as a
    // background source of this player, so its tail is not cut when the slave takes over.
    const TPlayerState masterState = player.GetState();
    if (masterState == psPlaying || masterState == psFading)
        if (const TRef<ISourceControl> onAir = player.GetOnAirSourceControl())
            AddBackgroundSourceControl(iPlayer, onAir.Get());
    player.DoClose();
    // The slave is looked up again, because its position may no longer be the one found before the
    // state change and the close.
    const int slaveIndex = IndexOf(slaveItem.Get());
    if (slaveIndex < 0)
        return false;
    OpenItemInPlayer(iPlayer, slaveIndex, false);
    if (player.DoStart())
        MarkItemStarted(slaveIndex);
    return true;
}

// Recalculates the three chain flags of the whole list. oFreedSlaves may be null; otherwise it
// receives, in list order, the indexes of items that were slaves before and are not now. It stays
// untouched when the step is not due.
bool TPlaybackControl::UpdateLinkChainFlags(std::vector<int>* oFreedSlaves)
{
    if (!RuleStepDue(rsLinkChainFlags, false))
        return false;
    // One walk, the metadata read in place (under the lock it shares):
    // an item follows a linked one in the chain; a linked padded item is a
    // padded slave; items after a linked unpadded one are slaves until an
    // unlinked one ends the chain. Items played or skipped take no part.
    const int count = ItemCount();
    // Take A linked, B linked and padded, C linked, D and E unlinked. A gets no flag; B is in the
    // chain as a padded slave; C and D are in the chain as slaves; D ends it, so E gets nothing.
    bool previousLinked = false;
    bool inChain = false;
    for (int index = 0; index < count; ++index) {
        TPlaylistEntry& entry = DoGetEntry(index);
        const TPlaylistItemMetadata* times = TimesOf(entry);
        const TPlaylistItemStatusFlags before =
            times ? times->DoGetStatusFlags() : entry.ItemMetadata->GetStatusFlags();
        TPlaylistItemStatusFlags flags = before;
        // Cleared for every item first, so one that was played or skipped loses its chain flags
        // too.
        flags.Exclude(pisfInLinkChain).Exclude(pisfLinkSlave).Exclude(pisfLinkSlavePadded);
        const TPlaylistItemState state = times ? times->DoGetState() : entry.ItemMetadata->GetState();
        // Items left out here do not touch previousLinked or inChain, so a chain runs on across a
        // played or skipped item in its middle.
        if (IsPendingOrPlaying(state)) {
            IPlaylistItem* item = entry.PlaylistItem;
            // The options as the time calculation last read them (an item
            // whose change message came since is asked).
            const bool linked =
                (entry.TimingState >= 0 ? entry.Timing.Options : item->GetOptions()).Contains(pioLinked);
            const bool padded = linked && item->IsCueable() && item->GetPadding() > 0.0;
            if (previousLinked)
                flags.Include(pisfInLinkChain);
            previousLinked = linked;
            if (padded)
                flags.Include(pisfLinkSlave).Include(pisfLinkSlavePadded);
            if (inChain)
                flags.Include(pisfLinkSlave);
            // A padded item continues a chain but does not open one. If the list begins with a
            // linked padded item, the item after it is marked as in the link chain but not as a
            // slave.
            inChain = linked && (inChain || !padded);
        }
        // Written only on a real change, so a walk over an unchanged list sets nothing.
        if (flags != before) {
            if (oFreedSlaves && before.Contains(pisfLinkSlave) && !flags.Contains(pisfLinkSlave))
                oFreedSlaves->push_back(index);
            MetadataAt(index)->SetStatusFlags(flags);
        }
    }
    return false;
}

TPlaylistItemStatusFlags TPlaybackControl::StatusFlagsInPlace(int iIndex)
{
    TPlaylistEntry& entry = DoGetEntry(iIndex);
    const TPlaylistItemMetadata* times = TimesOf(entry);
    return times ? times->DoGetStatusFlags() : entry.ItemMetadata->GetStatusFlags();
}

// Closes preloaded players that no longer fit the link chains. True means at least one player was
// closed and is free to load again.
bool TPlaybackControl::CheckLinkedLoads()
{
    if (!RuleStepDue(rsLinkedLoads, false))
        return false;
    // The chain walk tells which items stopped being slaves: no second walk.
    std::vector<int> freedSlaves;
    UpdateLinkChainFlags(&freedSlaves);
    bool fired = false;
    const auto isLoadedOrFailed = [](TPlayerState iState) { return iState == psLoaded || iState == psError; };
    for (const int index : freedSlaves) {
        // The chain broke here: what was preloaded after it may be out of order.
        for (const auto& player : fPlayer) {
            const TRef<IPlaylistItem> held = player->GetItem();
            const int heldIndex = held ? IndexOf(held.Get()) : -1;
            // If item 5 stopped being a slave, an auto-load player with item 7 loaded is closed,
            // while one holding item 5 or 3 is kept. Players that are playing, and those without
            // auto-load, are left alone here.
            if (heldIndex > index && isLoadedOrFailed(player->GetState()) && player->GetOptions().Contains(poAutoLoad)) {
                player->DoClose();
                fired = true;
            }
        }
    }
    for (const auto& player : fPlayer) {
        const TRef<IPlaylistItem> held = player->GetItem();
        const int heldIndex = held ? IndexOf(held.Get()) : -1;
        // Link slaves are started by their master, never preloaded. The
        // flags just written are read in place: the getter would calculate
        // the times of the whole list first.
        if (heldIndex >= 0 && isLoadedOrFailed(player->GetState())
            && StatusFlagsInPlace(heldIndex).Contains(pisfLinkSlave)) {
            player->DoClose();
            fired = true;
        }
    }
    // Set again on each due pass, so switching an item's link option reaches a player that already
    // holds it. An item no longer in the list leaves the setting as it was.
    if (!fAutomation) {
        for (const auto& player : fPlayer) {
            const TRef<IPlaylistItem> held = player->GetItem();
            if (held && IndexOf(held.Get()) >= 0)
                player->SetAutoFadeOut(held->GetOptions().Contains(pioLinked));
        }
    }
    return fired;
}

// Passes the pending items that cannot play and stand before the first playable one. Non-playable
// items behind that one wait until it is out of the way.
bool TPlaybackControl::CleanUpNonPlayables()
{
    bool fired = false;
    for (int index = GetHistoryCount(); index < ItemCount(); ++index) {
        IPlaylistItem* item = DoGetPlaylistItem(index);
        if (item->IsPlayable())
            break;
        // Items to be kept out of the history are stepped over but do not end the search.
        if (MetadataAt(index)->GetState() != pisNormal || item->GetOptions().Contains(pioDontMoveToHistory))
            continue;
        PassNonPlayable(index);
        fired = true;
    }
    return fired;
}

// ---- leaving the pending part of the list ----

bool TPlaybackControl::CanLeavePending(IPlaylistItem* iItem, IInterface* /*iMetadata*/, int iIndex)
{
    // While the control is being destroyed nothing may hold an item back, and no player is
    // touched.
    if (fDestroying || !iItem)
        return true;
    // More than a question: a player holding the item is closed as part of the answer. If it is
    // busy, for example playing or loading, the item must stay.
    for (const auto& player : fPlayer) {
        if (player->GetItem().Get() != iItem)
            continue;
        const TPlayerState state = player->GetState();
        if (state != psEmpty && state != psLoaded && state != psError && state != psPaused)
            return false;
        player->DoClose();
    }
    if (fAutomation)
        return true;
    const auto isPendingPlayable = [&](int iOther) {
        return MetadataAt(iOther)->GetState() == pisNormal && DoGetPlaylistItem(iOther)->IsPlayable();
    };
    // Looks for the nearest pending playable item on each side. With a linked item at 2, a
    // non-playable one at 3, this item at 4 and a loaded one at 5, the link from 2 led here, so
    // the player holding 5 is closed.
    int earlier = iIndex - 1;
    while (earlier >= 0 && !isPendingPlayable(earlier))
        --earlier;
    if (earlier < 0 || !DoGetPlaylistItem(earlier)->GetOptions().Contains(pioLinked))
        return true;
    int later = iIndex + 1;
    while (later < ItemCount() && !isPendingPlayable(later))
        ++later;
    // The chain breaks here: its preloaded slave goes.
    if (later < ItemCount()) {
        const int holder = GetPlayerOfItem(DoGetPlaylistItem(later));
        if (holder >= 0 && fPlayer[size_t(holder)]->GetState() == psLoaded)
            fPlayer[size_t(holder)]->DoClose();
    }
    return true;
}

// ---- item states ----

void TPlaybackControl::CloseLoadedPlayersFrom(int iIndex)
{
    ClosePlayersFrom(iIndex, std::numeric_limits<int>::max());
}

// Does nothing for a null item, one not in the list or one already in that state.
void TPlaybackControl::SetItemState(IPlaylistItem* iItem, TPlaylistItemState iState)
{
    RunInUpdate([&] {
        const int index = iItem ? IndexOf(iItem) : -1;
        if (index < 0 || MetadataAt(index)->GetState() == iState)
            return;
        // Played and skipped take the item out of the pending part, so CanDelete is asked first; a
        // refusal leaves the state unchanged.
        if ((iState == pisPlayed || iState == pisSkipped)
            && !CanDelete(iItem, static_cast<IPlaylistItemMetadata*>(MetadataAt(index)), index))
            return;
        SetState(index, iState);
        // An item that is pending again may belong before what is already loaded, so the players
        // loaded from here on are cleared to restore the order.
        if (iState == pisNormal)
            CloseLoadedPlayersFrom(index);
    });
}

void TPlaybackControl::SkipTo(IPlaylistItem* iItem)
{
    RunInUpdate([&] {
        // A null or unknown target gives -1 and the loop does not run. The target itself is not
        // changed, and items that CanDelete refuses keep their state while the loop goes on.
        const int target = iItem ? IndexOf(iItem) : -1;
        for (int index = 0; index < target; ++index)
            if (CanDelete(DoGetPlaylistItem(index), static_cast<IPlaylistItemMetadata*>(MetadataAt(index)), index))
                SetState(index, pisSkipped);
    });
}

void TPlaybackControl::RecycleFrom(IPlaylistItem* iItem)
{
    RunInUpdate([&] {
        const int start = iItem ? IndexOf(iItem) : -1;
        if (start < 0)
            return;
        // Runs from the given item to the end of the list. Going through SetItemState leaves items
        // already pending alone and closes loaded players for the others; it also enters
        // RunInUpdate again inside this one.
        for (int index = start; index < ItemCount(); ++index)
            SetItemState(DoGetPlaylistItem(index), pisNormal);
    });
}

int TPlaybackControl::FindNextItem(int iStart, TPlaylistItemStatusFlags iExcludedStatus,
                                   TPlaylistItemOptions iExcludedOptions, TPlaylistItemCapabilities iCapabilities) const
{
    // Item types keep their default of all, and the fixed rules of the search still hold: played,
    // skipped, failed or already held items are not returned.
    TPlaylistItemFilter filter;
    filter.Start = iStart;
    filter.ExcludedStatus = iExcludedStatus;
    filter.ExcludedOptions = iExcludedOptions;
    filter.Capabilities = iCapabilities;
    return FindNextItem(filter);
}
