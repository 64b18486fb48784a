// The playlist's text commands (PlaylistTextCommand.h) and the three
// callbacks the control installs on each of its players: the player
// command handler, which decides in assist mode what START, STOP, PAUSE
// and CLOSE mean, the can-open check and the open handler; and the
// assist-mode operations NEXT and SWAP.

#include "Playout/PlaybackControl.h"

#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "logging/SystemLogIntf.h"
#include "Playlist/Formats/PlaylistLoadScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlaylistTextCommand.h"
#include "Remotes/Core/CommandPolicy.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace {

// The English literal is the lookup key as well as the fallback: Qt returns it unchanged when no
// translation is installed, so rewording a message also detaches it from its translation.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

bool IsOneOf(TPlayerState iState, std::initializer_list<TPlayerState> iStates)
{
    return std::find(iStates.begin(), iStates.end(), iState) != iStates.end();
}

} // namespace

// ---- text commands ----

void TPlaybackControl::ExecuteCommand(const QString& iText, bool iFromOutside)
{
    // Text that does not parse is dropped here without a log entry. fIndex goes to the parser
    // along with the text.
    const std::optional<TPlaylistTextCommand> command = ParsePlaylistTextCommand(iText, fIndex);
    if (!command)
        return;
    try {
        // Declared inside the try block but outside the if, so that the load scope lasts until the
        // command has run. It ends on leaving the block, also by an exception, and is created only
        // for text from outside; other text runs with the optional empty.
        std::optional<TPlaylistLoadScope> restricted;
        if (iFromOutside)
            restricted.emplace([this](const QString& iFile) { return CheckCommandFile(Instance(), iFile); });
        ExecuteTextCommand(*command);
    } catch (const Exception& e) {
        // Reached by failures of the commands that do not go through the guarded helper in
        // ExecuteTextCommand; the file and database commands log theirs there, with the name they
        // worked on.
        Instance()->GetSystemLog()->Log(lcError, e.Message());
    }
}

// Named as the command policy resolves it.
QString TPlaybackControl::CommandFilename(const QString& iName) const
{
    return CommandFilePath(Instance(), iName);
}

// Asks only the first database of the list, whatever the others hold. It throws instead of
// returning null, so callers may pass the result straight on to Add or Insert; guarded turns the
// exception into a log line.
TRef<IPlaylistItem> TPlaybackControl::CreateDatabaseItem(const QString& iID) const
{
    IDatabaseList* databases = Instance()->GetDatabases();
    const TRef<IDatabase> database = databases && databases->GetCount() > 0 ? databases->GetItem(0) : nullptr;
    if (!database)
        throw EMessage(Tr("No database configured"));
    const TRef<IPlaylistItem> item = database->CreatePlaylistItem(iID.trimmed());
    if (!item)
        throw EMessage(Tr("Item %1 not found").arg(iID.trimmed()));
    return item;
}

void TPlaybackControl::ExecuteTextCommand(const TPlaylistTextCommand& iCommand)
{
    using K = TPlaylistCommandKind;
    ISystemLog* log = Instance()->GetSystemLog();
    IFactory* factory = Instance()->GetFactory();
    const QString& argument = iCommand.Argument;
    // Runs a file or database command; its failure is logged, the playlist
    // stays as it was before the failing step.
    const auto guarded = [&](const char* iError, const QString& iWhat, auto&& iAction) {
        // iError is the untranslated text and is looked up only when something fails. Both values
        // go into one arg call, which fills the places in a single pass: a file name that itself
        // contains %2 is not mistaken for the place of the message.
        try {
            iAction();
        } catch (const Exception& e) {
            log->Log(lcError, Tr(iError).arg(iWhat, e.Message()));
        }
    };
    switch (iCommand.Kind) {
    case K::AutomationOn:
        SetAutomation(true);
        break;
    case K::AutomationOff:
        SetAutomation(false);
        break;
    case K::AutomationToggle:
        SetAutomation(!fAutomation);
        break;
    case K::AutomationPlay:
        AutomationPlay();
        break;
    case K::AutomationNext:
        AutomationNext();
        break;
    case K::AutomationForceNext:
        AutomationForceNext();
        break;
    case K::AutomationStop:
        AutomationStop();
        break;
    case K::AutomationBreak:
        AutomationBreak();
        break;
    case K::AssistNext:
        AssistNext();
        break;
    case K::AutoMix:
        AutoMix();
        break;
    case K::Swap:
        SwapPlayers(iCommand.First, iCommand.Second);
        break;
    case K::Option: {
        // Works on a copy and hands the complete set to SetOptions, so the change takes effect
        // through the setter and not by writing fOptions directly.
        TPlaybackControlOptions options = fOptions;
        // A toggle is resolved against the current set: if the option is contained, on becomes
        // false and it is excluded; if not, it is included. Any switch other than On or Toggle
        // excludes.
        const bool on = iCommand.Switch == TOptionSwitch::On
                        || (iCommand.Switch == TOptionSwitch::Toggle && !options.Contains(iCommand.Option));
        if (on)
            options.Include(iCommand.Option);
        else
            options.Exclude(iCommand.Option);
        SetOptions(options);
        break;
    }
    case K::Check: {
        const int errors = ErrorCheck(nullptr, nullptr);
        if (errors > 0)
            log->Log(lcError, Tr("Error check completed, %1 errors found").arg(errors));
        else
            log->Log(lcInfo, Tr("Error check completed, no errors found"));
        break;
    }
    case K::Clear:
        Clear();
        break;
    case K::Load:
        guarded("Error loading %1: %2", argument, [&] {
            // The name is resolved inside the guarded action, so a refusal by the command policy
            // that throws is logged like a load error. The success line is reached only if nothing
            // threw.
            LoadFromFile(CommandFilename(argument));
            log->Log(lcInfo, Tr("Loaded %1").arg(argument));
        });
        break;
    case K::Insert:
        guarded("Error inserting %1: %2", argument, [&] {
            // The file is read into a list of its own first. If that throws, InsertList is never
            // called and the playlist is untouched; the position is asked for only after the read.
            const TRef<IPlaylist> playlist = factory->CreatePlaylistFromFile(CommandFilename(argument));
            InsertList(GetNextIndex(), playlist.Get(), true);
            log->Log(lcInfo, Tr("Inserted %1").arg(argument));
        });
        break;
    case K::Append:
        guarded("Error appending %1: %2", argument, [&] {
            const TRef<IPlaylist> playlist = factory->CreatePlaylistFromFile(CommandFilename(argument));
            TPlaylist::Append(playlist.Get(), true);
            log->Log(lcInfo, Tr("Appended %1").arg(argument));
        });
        break;
    case K::AddFile:
        guarded("Error adding %1: %2", argument, [&] {
            // As with whole lists, the item is complete before the playlist is changed, so a file
            // that fails to import adds nothing.
            const TRef<IPlaylistItem> item = factory->CreatePlaylistItemFromFile(
                CommandFilename(argument), factory->GetDefaultImportTasks(), nullptr);
            Add(item.Get());
        });
        break;
    case K::InsertFile:
        guarded("Error inserting %1: %2", argument, [&] {
            const TRef<IPlaylistItem> item = factory->CreatePlaylistItemFromFile(
                CommandFilename(argument), factory->GetDefaultImportTasks(), nullptr);
            TPlaylist::Insert(GetNextIndex(), item.Get());
        });
        break;
    case K::AddID:
        // The temporary reference lives until the end of the full expression, so the raw pointer
        // stays valid throughout the call to Add.
        guarded("Error adding %1: %2", argument, [&] { Add(CreateDatabaseItem(argument).Get()); });
        break;
    case K::InsertID:
        guarded("Error inserting %1: %2", argument,
                [&] { TPlaylist::Insert(GetNextIndex(), CreateDatabaseItem(argument).Get()); });
        break;
    case K::InsertIDAt:
        // Here the argument is the ID and First the position. The log names the position: a
        // failure at 4 reads "Error inserting 4", followed by the message.
        guarded("Error inserting %1: %2", QString::number(iCommand.First),
                [&] { TPlaylist::Insert(iCommand.First, CreateDatabaseItem(argument).Get()); });
        break;
    case K::AllPlayers:
        for (const auto& player : fPlayer)
            player->ExecutePlayerCommand(iCommand.PlayerCommand);
        break;
    }
}

// ---- assist-mode operations ----

void TPlaybackControl::AssistNext()
{
    // The returns in this lambda leave only the update body. Of the loaded players, the one whose
    // item stands earliest in the playlist is started: with items at 7 and 4 loaded in players 0
    // and 1, player 1 wins. A loaded item that is not in the playlist has index -1 and is passed
    // over.
    RunInUpdate([&] {
        if (fAutomation)
            return;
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
        // With nothing loaded to follow, the players on air are left playing.
        if (next < 0)
            return;
        // The successor starts before the others fade, so there is no gap between them. It may
        // itself be psPlaying by the time of the loop, hence the test against next.
        fPlayer[size_t(next)]->Start();
        for (size_t player = 0; player < fPlayer.size(); ++player)
            if (int(player) != next && fPlayer[player]->GetState() == psPlaying)
                fPlayer[player]->FadeOut();
    });
}

void TPlaybackControl::SwapPlayers(int iPlayer1, int iPlayer2)
{
    RunInUpdate([&] {
        const int count = int(fPlayer.size());
        // Players named from outside: a number out of range names none.
        if (iPlayer1 < 0 || iPlayer2 < 0 || iPlayer1 >= count || iPlayer2 >= count || iPlayer1 == iPlayer2)
            return;
        TOrdinaryPlayerControl& first = *fPlayer[size_t(iPlayer1)];
        TOrdinaryPlayerControl& second = *fPlayer[size_t(iPlayer2)];
        const auto isPlaying = [](const TOrdinaryPlayerControl& iPlayer) {
            return IsOneOf(iPlayer.GetState(), {psPlaying, psFading});
        };
        // One player on air is enough to refuse the whole swap; nothing has been closed up to
        // here.
        if (isPlaying(first) || isPlaying(second))
            return;
        // Holds its own references, so item and metadata outlive the DoClose of the player they
        // came from.
        struct TTaken
        {
            TRef<IPlaylistItem> Item;
            TRef<IPlaylistItemMetadata> Metadata;
        };
        const auto take = [](TOrdinaryPlayerControl& iPlayer) {
            // Must be read before DoClose, which gives up what the player holds.
            TTaken taken{iPlayer.GetItem(), iPlayer.GetMetadata()};
            iPlayer.DoClose();
            return taken;
        };
        // Both players are emptied before either is opened again, so no item is ever held by two
        // players at once. If only the first held an item, the second gets it and the first stays
        // closed.
        const TTaken fromFirst = take(first);
        const TTaken fromSecond = take(second);
        const auto open = [&](TOrdinaryPlayerControl& iPlayer, const TTaken& iTaken) {
            if (!iTaken.Item)
                return;
            // An item that is not in the playlist gives -1. It then has no prebuffered control to
            // look for and is opened without one.
            const int index = IndexOf(iTaken.Item.Get());
            if (Supports<IAutoHookContainerPlaylistItem>(iTaken.Item.Get()))
                FillAutoHookContainers(iTaken.Item.Get());
            const TRef<ISourceControl> prebuffered = index >= 0 ? PrebufferedSourceControl(index) : nullptr;
            // Without a control built ahead the item opens off the lock.
            iPlayer.DoOpen(iTaken.Item.Get(), iTaken.Metadata.Get(), prebuffered.Get(), !prebuffered);
            // Dropped only after DoOpen has received it, so the list does not offer the same
            // control a second time. A non-null control implies that index is valid.
            if (prebuffered)
                DropPrebufferedSourceControl(index);
        };
        open(second, fromFirst);
        open(first, fromSecond);
    });
}

// ---- player callbacks ----

void TPlaybackControl::StopBackgroundSourcesOf(int iPlayer)
{
    // Removed later by the rule loop, once they no longer play.
    for (const TBackgroundSourceControlInfo& info : fBackgroundSourceControls)
        if (info.PlayerIndex == iPlayer)
            info.SourceControl->Stop();
}

void TPlaybackControl::PlayerCommand(TPlayerControl* iSender, TPlayerCommand iCommand)
{
    // Callers may already be inside an update, as StartPlayersWhenLoaded is, so this scope has to
    // nest.
    const TUpdateScope<TPlaybackControl> update(*this);
    const int playerIndex = iSender->GetIndex();
    const TPlayerControlOptions options = iSender->GetOptions();
    // Any other command takes back a start that waits for its load.
    if (iCommand != pcStart)
        fStartWhenLoaded[size_t(playerIndex)] = false;
    // Shared by the PFL path only; pcStart does its own loading because it may have to wait for
    // the result.
    const auto loadOnDemand = [&] {
        if (iSender->GetState() == psEmpty && options.Contains(poAutoLoadOnDemand))
            PlayerAutoLoad(playerIndex, false);
    };
    // PFL is handled ahead of the automation test because parts of it work in automation too:
    // switching off is always allowed, switching on only for a player with poIndependentPFL, and
    // then without loading on demand.
    switch (iCommand) {
    case pcPFLOn:
        if (!options.Contains(poIndependentPFL) && fAutomation)
            return;
        if (!fAutomation)
            loadOnDemand();
        iSender->DoSetPFL(true);
        return;
    case pcPFLOff:
        iSender->DoSetPFL(false);
        return;
    default:
        break;
    }
    // In automation the remaining commands do nothing here, though a waiting start has already
    // been taken back above.
    if (fAutomation)
        return;
    switch (iCommand) {
    case pcStart: {
        // Cleared first and set again only if this very start has to wait, so a repeated start
        // leaves no stale request behind.
        fStartWhenLoaded[size_t(playerIndex)] = false;
        if (options.Contains(poAutoPFLOff))
            iSender->DoSetPFL(false);
        // The item opens off the lock; the player starts once it is loaded.
        if (iSender->GetState() == psEmpty && options.Contains(poAutoLoadOnDemand)) {
            PlayerAutoLoad(playerIndex, true);
            // If the load is still running, the start is left to StartPlayersWhenLoaded. In any
            // other state the code goes on to DoStart, whose result decides.
            if (iSender->GetState() == psLoading) {
                fStartWhenLoaded[size_t(playerIndex)] = true;
                break;
            }
        }
        if (!iSender->DoStart())
            break;
        const TRef<IPlaylistItem> item = iSender->GetItem();
        const int index = item ? IndexOf(item.Get()) : -1;
        if (index < 0)
            break;
        // Only a start that succeeded, of an item in the playlist, gets this far. The loop below
        // walks backwards and ends at the first item that is not padded: for a start at 5 with 4
        // and 3 padded and 2 not, it plays 4, then 3.
        MarkItemStarted(index);
        // Padded items before it play over its start on its output.
        for (int before = index - 1;
             before >= 0 && MetadataAt(before)->GetStatusFlags().Contains(pisfLinkSlavePadded); --before)
            PlayPaddedItem(DoGetPlaylistItem(before), playerIndex);
        break;
    }
    case pcPause:
        // The item goes back to pisNormal only if the pause took effect; the background sources
        // are stopped either way.
        if (iSender->DoPause()) {
            const TRef<IPlaylistItem> item = iSender->GetItem();
            const int index = item ? IndexOf(item.Get()) : -1;
            if (index >= 0)
                SetState(index, pisNormal);
        }
        StopBackgroundSourcesOf(playerIndex);
        break;
    case pcStop: {
        const TRef<IPlaylistItem> item = iSender->GetItem();
        // The played time is taken from the control on air; without one the grace rule does not
        // apply. A grace period of 0 turns the rule off. With a period of 2.0, a stop at 1.5
        // rewinds the item, while one at exactly 2.0 is an ordinary stop.
        const TRef<ISourceControl> onAir = iSender->GetOnAirSourceControl();
        // A stop right after the start was a mistake: rewind, keep it pending.
        if (fGracePeriod > 0.0 && item && iSender->GetSource() && item->IsCueable() && onAir
            && onAir->GetPlaybackDuration() < fGracePeriod) {
            // Pause comes before reset, so the player is no longer running when it is rewound. The
            // break skips the ordinary stop, and the item remains in the player.
            iSender->DoPause();
            iSender->DoReset();
            const int index = IndexOf(item.Get());
            if (index >= 0)
                SetState(index, pisNormal);
            StopBackgroundSourcesOf(playerIndex);
            break;
        }
        // The item may be null here, in which case the player is stopped without a fade.
        if (item && item->GetOptions().Contains(pioFadeOnStop))
            iSender->DoFadeOut();
        else
            iSender->DoStop();
        StopBackgroundSourcesOf(playerIndex);
        break;
    }
    case pcFadeOut:
        iSender->DoFadeOut();
        StopBackgroundSourcesOf(playerIndex);
        break;
    case pcReset:
        iSender->DoReset();
        break;
    case pcClose: {
        const TPlayerState state = iSender->GetState();
        // In any other state, such as psPlaying, psFading or psLoading, the player is not closed,
        // but its background sources are still stopped below.
        if (IsOneOf(state, {psLoaded, psEOF, psError, psPaused, psStopped})) {
            // Closing an item that was loaded and never started follows an option of its own,
            // separate from the one for items that got further.
            const bool toHistory = options.Contains(state == psLoaded ? poHistoryOnCloseLoaded : poHistoryOnClose);
            const TRef<IPlaylistItem> item = iSender->GetItem();
            const int index = item ? IndexOf(item.Get()) : -1;
            // psEOF, psError and psPaused count as played; the two remaining states, psLoaded and
            // psStopped, count as skipped. The index was looked up before DoClose, while the
            // player still had the item.
            if (toHistory && index >= 0)
                SetState(index, IsOneOf(state, {psEOF, psError, psPaused}) ? pisPlayed : pisSkipped);
            iSender->DoClose();
        }
        StopBackgroundSourcesOf(playerIndex);
        break;
    }
    default:
        break;
    }
}

// Completes the starts that pcStart put off. A player still loading keeps its flag for the next
// call; once loading has ended the flag goes, whatever the outcome, so a failed load is not
// started later.
void TPlaybackControl::StartPlayersWhenLoaded()
{
    const TUpdateScope<TPlaybackControl> update(*this);
    for (size_t index = 0; index < fPlayer.size(); ++index) {
        if (!fStartWhenLoaded[index])
            continue;
        const TPlayerState state = fPlayer[index]->GetState();
        if (state == psLoading)
            continue;
        fStartWhenLoaded[index] = false;
        // Goes through PlayerCommand and not straight to DoStart, so the item is marked as started
        // and its padded items play. If automation has been switched on in the meantime, the
        // command is ignored there.
        if (state == psLoaded)
            PlayerCommand(fPlayer[index].get(), pcStart);
    }
}

// Answers through oAccept, which is false from the outset, so every early return is a refusal.
// PlayerOpen repeats this check inside its own update, so the read scope must be usable there.
void TPlaybackControl::PlayerCanOpen(TPlayerControl* iSender, IPlaylistItem* iItem, bool& oAccept)
{
    const TReadScope<TPlaybackControl> read(*this);
    oAccept = false;
    const TPlayerState state = iSender->GetState();
    if (fAutomation || IsOneOf(state, {psPlaying, psFading}) || !iItem || !iItem->IsPlayable())
        return;
    const int index = IndexOf(iItem);
    // An item of another list is judged by the state of the receiving player alone; psEOF,
    // psStopped and psLoading are refused.
    if (index < 0) {
        oAccept = IsOneOf(state, {psEmpty, psLoaded, psError, psPaused});
        return;
    }
    // A linked slave cannot be opened in a player on its own.
    if (MetadataAt(index)->GetStatusFlags().Contains(pisfLinkSlave))
        return;
    const int holder = GetPlayerOfItem(iItem);
    if (holder < 0) {
        oAccept = true;
        return;
    }
    // The item is already in this player, so there is nothing to open.
    if (holder == iSender->GetIndex())
        return;
    // The item may be taken from another player only if that one is not on air with it: loaded,
    // failed or paused will do.
    oAccept = IsOneOf(fPlayer[size_t(holder)]->GetState(), {psLoaded, psError, psPaused});
}

// Opens by playlist position, so an item must first have an index: one from elsewhere is inserted
// as a clone, one from this list is taken from the player that holds it.
void TPlaybackControl::PlayerOpen(TPlayerControl* iSender, IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata,
                                  ISourceControl* /*iSourceControl*/, bool iAsync)
{
    const TUpdateScope<TPlaybackControl> update(*this);
    bool accept = false;
    // Checked anew, since states may have changed after an earlier answer. Throwing here happens
    // before the playlist or any player has been altered.
    PlayerCanOpen(iSender, iItem, accept);
    if (!accept)
        throw EMessage(Tr("Cannot open item."));
    int index = IndexOf(iItem);
    if (index < 0) {
        // An item of another list plays as a copy at the next position.
        const TRef<IPlaylistItem> clone = QueryForced<IPlaylistItem>(iItem->Clone());
        // Without a next position the index is negative; the clone then goes to the top of the
        // list at 0.
        index = std::max(GetNextIndex(), 0);
        InsertWithMetadata(index, clone.Get(), iMetadata);
    } else {
        // The holder is never the sender, because PlayerCanOpen refuses that case. It has to let
        // go of the item before the sender opens it.
        const int holder = GetPlayerOfItem(iItem);
        if (holder >= 0)
            fPlayer[size_t(holder)]->DoClose();
    }
    // From here index is valid on both paths. Resetting the state makes an item that was already
    // played or skipped pending again.
    SetState(index, pisNormal);
    // What the sender still holds is closed first, so OpenItemInPlayer finds it emptied.
    if (iSender->GetState() != psEmpty)
        iSender->DoClose();
    OpenItemInPlayer(iSender->GetIndex(), index, iAsync);
}
