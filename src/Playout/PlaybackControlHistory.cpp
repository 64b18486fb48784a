// The playback control's housekeeping steps: repeat mode, the clean-up of
// old history, unpacking embedded playlists, filling automatic hook
// containers, and after a quiet pass the next player, the next items'
// prerolls and the list of the next items that logging and remotes
// announce. Everything here runs under the control's lock, inside the
// rule loop (PlaybackControlAutomation.cpp).

#include "Playout/PlaybackControl.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <algorithm>

namespace {

const QString cPlaylistSlotAttribute = QStringLiteral("$PLAYLISTSLOT");

bool IsHistory(TPlaylistItemState iState)
{
    return iState == pisPlayed || iState == pisSkipped;
}

bool IsPendingOrPlaying(TPlaylistItemState iState)
{
    return iState == pisNormal || iState == pisPlaying;
}

} // namespace

QString TPlaybackControl::PlaylistSlotOf(int iIndex) const
{
    const TRef<IStrings> attributes = DoGetPlaylistItem(iIndex)->GetAttributes();
    return attributes ? attributes->GetValue(cPlaylistSlotAttribute) : QString();
}

bool TPlaybackControl::RepeatHistory()
{
    if (!fOptions.Contains(plcoRepeatMode))
        return false;
    bool fired = false;
    // Each item moved is pending, so this ends after at most one round.
    while (ItemCount() > 0 && IsHistory(MetadataAt(0)->GetState())) {
        SetState(0, pisNormal);
        DropPrebufferedSourceControl(0);
        Move(0, ItemCount() - 1);
        fired = true;
    }
    return fired;
}

bool TPlaybackControl::CleanUpHistory()
{
    if (fOptions.Contains(plcoRepeatMode))
        return false;
    if (!RuleStepDue(rsCleanUpHistory, false))
        return false;
    bool fired = false;
    int index = 0;
    // Counted once, then kept in step with what goes.
    int history = GetTotalHistoryCount();
    while (index < ItemCount()) {
        if (history <= fMaxHistoryCount)
            break;
        const TPlaylistItemState state = MetadataAt(index)->GetState();
        if (IsPendingOrPlaying(state)) {
            if (fOptions.Contains(plcoCleanUpHistoryTop))
                break;
            ++index;
            continue;
        }
        if (fOptions.Contains(plcoCleanUpHistoryEndOfHour) && IsSlotStillRunning(index))
            break;
        if (Delete(index)) {
            fired = true;
            if (state == pisPlayed || state == pisSkipped)
                --history;
        } else {
            ++index;
        }
    }
    return fired;
}

// The hour of a database playlist runs while an item of its slot after
// iIndex, or any item before the last of them, is pending or playing.
bool TPlaybackControl::IsSlotStillRunning(int iIndex) const
{
    const QString slot = PlaylistSlotOf(iIndex);
    if (slot.isEmpty())
        return false;
    int lastOfSlot = -1;
    for (int later = iIndex + 1; later < ItemCount(); ++later)
        if (PlaylistSlotOf(later) == slot)
            lastOfSlot = later;
    for (int later = iIndex + 1; later <= lastOfSlot; ++later)
        if (IsPendingOrPlaying(MetadataAt(later)->GetState()))
            return true;
    return false;
}

bool TPlaybackControl::UnpackEmbeddedPlaylists()
{
    if (!fEmbeddedPlaylistsCheck)
        return false;
    fEmbeddedPlaylistsCheck = false;
    if (!fOptions.Contains(plcoAutoUnpackEmbeddedPlaylists))
        return false;
    bool fired = false;
    int index = 0;
    while (index < ItemCount()) {
        IPlaylistItem* item = DoGetPlaylistItem(index);
        if (!Supports<IEmbeddedPlaylistPlaylistItem>(item)) {
            ++index;
            continue;
        }
        // The same index again: what was inside may be embedded too.
        if (DoUnpackEmbeddedPlaylist(index))
            fired = true;
        else
            ++index;
    }
    return fired;
}

void TPlaybackControl::FillAutoHookContainers(IPlaylistItem* iItem)
{
    IFactory* factory = Instance()->GetFactory();
    if (!factory)
        return;
    for (int index = 0; index < ItemCount(); ++index) {
        IPlaylistItem* item = DoGetPlaylistItem(index);
        if (iItem && item != iItem)
            continue;
        const TRef<IAutoHookContainerPlaylistItem> container = Query<IAutoHookContainerPlaylistItem>(item);
        if (!container || MetadataAt(index)->GetState() != pisNormal)
            continue;
        int start = index + 1;
        for (int later = index + 1; later < ItemCount(); ++later) {
            IPlaylistItem* laterItem = DoGetPlaylistItem(later);
            if (Supports<IAutoHookContainerMarkerPlaylistItem>(laterItem)) {
                start = later + 1;
                break;
            }
            if (Supports<IAutoHookContainerPlaylistItem>(laterItem))
                break;
        }
        const TRef<IPlaylist> items = factory->CreatePlaylist();
        const int count = container->GetCount();
        for (int next = start; next < ItemCount() && items->GetCount() < count; ++next) {
            IPlaylistItem* candidate = DoGetPlaylistItem(next);
            if (candidate->GetItemType() == pitMusic && MetadataAt(next)->GetState() == pisNormal)
                items->Add(candidate);
        }
        container->SetCurrentItems(items.Get());
        if (iItem)
            break;
    }
}

void TPlaybackControl::UpdateNextPlayer()
{
    int next = -1;
    int nextIndex = -1;
    for (size_t player = 0; player < fPlayer.size(); ++player) {
        if (fPlayer[player]->GetState() != psLoaded)
            continue;
        const TRef<IPlaylistItem> item = fPlayer[player]->GetItem();
        const int index = item ? IndexOf(item.Get()) : -1;
        if (index >= 0 && (nextIndex < 0 || index < nextIndex)) {
            next = int(player);
            nextIndex = index;
        }
    }
    for (size_t player = 0; player < fPlayer.size(); ++player)
        fPlayer[player]->SetIsNext(int(player) == next);
}

void TPlaybackControl::SetNextItemPreroll(int iIndex, double iValue)
{
    if (const TRef<ISourceControl> control = PrebufferedSourceControl(iIndex))
        control->SetNextItemPreroll(iValue);
    const int player = GetPlayerOfItem(DoGetPlaylistItem(iIndex));
    if (player >= 0)
        fPlayer[size_t(player)]->SetNextItemPreroll(iValue);
}

bool TPlaybackControl::HoldsSourceControl(int iIndex) const
{
    TPlaylistEntry& entry = DoGetEntry(iIndex);
    const auto* metadata = InterfaceQuery::Cast<TPlaybackControlItemMetadata>(entry.ItemMetadata);
    if (!metadata || metadata->HasSourceControl())
        return true;
    return std::any_of(fPlayer.begin(), fPlayer.end(),
                       [&](const auto& iPlayer) { return iPlayer->HeldItem() == entry.PlaylistItem; });
}

std::vector<int> TPlaybackControl::SourceControlHolders()
{
    std::vector<int> holders;
    if (!fPrebufferedItemsKnown) {
        // Once after a source control came or went by another way than
        // the two below: every entry is asked.
        fPrebufferedItems.clear();
        for (int index = 0; index < ItemCount(); ++index)
            if (HoldsSourceControl(index)) {
                holders.push_back(index);
                fPrebufferedItems.insert(DoGetEntry(index).ItemID);
            }
        fPrebufferedItemsKnown = true;
    } else {
        for (auto id = fPrebufferedItems.begin(); id != fPrebufferedItems.end();) {
            const int index = IndexOfID(*id);
            if (index >= 0 && HoldsSourceControl(index)) {
                holders.push_back(index);
                ++id;
            } else {
                id = fPrebufferedItems.erase(id);
            }
        }
        for (const auto& player : fPlayer)
            if (IPlaylistItem* item = player->HeldItem())
                if (const int index = IndexOf(item); index >= 0)
                    holders.push_back(index);
    }
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    return holders;
}

void TPlaybackControl::NoteSourceControlOf(int iIndex, bool iHeld)
{
    const TObjectID id = DoGetEntry(iIndex).ItemID;
    if (iHeld)
        fPrebufferedItems.insert(id);
    else
        fPrebufferedItems.remove(id);
}

void TPlaybackControl::UpdateNextItemPrerolls()
{
    if (!RuleStepDue(rsNextItemPrerolls, true))
        return;
    // The item before a cueable one hands over at that one's preroll; a
    // non-cueable item has none. Played, skipped and overflowing items are
    // passed over. Only an item with a source control (prebuffered or in a
    // player, a few) takes the value: the walk starts at each of them.
    const auto takesPart = [&](int iIndex) {
        TPlaylistEntry& entry = DoGetEntry(iIndex);
        const TPlaylistItemMetadata* times = TimesOf(entry);
        const TPlaylistItemState state = times ? times->DoGetState() : entry.ItemMetadata->GetState();
        const TPlaylistItemStatusFlags flags = times ? times->DoGetStatusFlags() : entry.ItemMetadata->GetStatusFlags();
        return state == pisNormal && !flags.Contains(pisfOverflow);
    };
    const auto cueable = [&](int iIndex) {
        TPlaylistEntry& entry = DoGetEntry(iIndex);
        return entry.TimingState >= 0 ? entry.Timing.Cueable : entry.PlaylistItem->IsCueable();
    };
    for (const int holder : SourceControlHolders()) {
        if (!takesPart(holder) || !cueable(holder))
            continue;
        int next = holder + 1;
        while (next < ItemCount() && !takesPart(next))
            ++next;
        if (next < ItemCount())
            SetNextItemPreroll(holder, cueable(next) ? DoGetPlaylistItem(next)->GetEffectivePreroll() : 0.0);
    }
}

void TPlaybackControl::UpdateNextItems()
{
    // No factory: the instance is going (its rules may still run once).
    IFactory* factory = Instance()->GetFactory();
    if (fNextItemsLimit <= 0 || !fNextItems || !factory)
        return;
    const TRef<IPlaylist> next = factory->CreateTemporaryPlaylist();
    {
        const TUpdateScope<IPlaylist> update(*next);
        int count = 0;
        // Copies: the list is read on other threads under its own lock,
        // which must never be taken before an item's (the control's).
        const auto add = [&](IPlaylistItem* iItem, TDateTime iExpected) {
            TRef<IPlaylistItem> copy;
            try {
                copy = QueryForced<IPlaylistItem>(iItem->Clone());
            } catch (const Exception&) {
                // An item that cannot be copied is not announced.
                return;
            }
            const int added = next->Add(copy.Get());
            next->GetMetadata(added)->SetStartTime(sttExpected, iExpected);
            ++count;
        };
        // An item that cannot be copied takes its place too: the walk ends
        // near the top whatever the items are.
        int tried = 0;
        for (int index = 0; index < ItemCount() && count < fNextItemsLimit && tried < 4 * fNextItemsLimit; ++index) {
            IPlaybackControlItemMetadata* metadata = MetadataAt(index);
            if (!IsPendingOrPlaying(metadata->GetState()) || metadata->GetStatusFlags().Contains(pisfOverflow))
                continue;
            IPlaylistItem* item = DoGetPlaylistItem(index);
            const TDateTime start = metadata->GetStartTime(sttCalculated);
            ++tried;
            add(item, start);
            const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(item);
            if (!container)
                continue;
            const TRef<IPlaylist> inner = container->GetPlaylist();
            const TReadScope<IPlaylist> read(*inner);
            for (int innerIndex = 0; innerIndex < inner->GetCount() && count < fNextItemsLimit; ++innerIndex)
                add(inner->GetItem(innerIndex).Get(),
                    TDateTime(start.Value() + inner->GetStartTime(innerIndex, sttCalculated).Value()));
        }
    }
    const TUpdateScope<IPlaylist> update(*fNextItems);
    fNextItems->Assign(next.Get());
    for (int index = 0; index < fNextItems->GetCount() && index < next->GetCount(); ++index)
        fNextItems->GetMetadata(index)->SetStartTime(sttExpected, next->GetMetadata(index)->GetStartTime(sttExpected));
}

TRef<IPlaylist> TPlaybackControl::GetNextItems() const
{
    const TRef<IPlaylist> result = Instance()->GetFactory()->CreatePlaylist();
    const TReadScope<IPlaylist> read(*fNextItems);
    result->Assign(fNextItems.Get());
    for (int index = 0; index < result->GetCount() && index < fNextItems->GetCount(); ++index)
        result->GetMetadata(index)->SetStartTime(sttExpected,
                                                 fNextItems->GetMetadata(index)->GetStartTime(sttExpected));
    return result;
}
