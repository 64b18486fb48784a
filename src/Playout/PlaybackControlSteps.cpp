// The playback control's steps that belong to assist mode, link chains,
// history and housekeeping, content and recycle bin, and its text commands
// and player callbacks. Each is kept minimal here (what automation needs to
// run) until its own unit takes it over.

#include "Playout/PlaybackControl.h"

#include "Playlist/PlaylistItemIntf.h"

#include <algorithm>

// ---- rule steps ----

bool TPlaybackControl::UnpackEmbeddedPlaylists()
{
    // The request is used up even though nothing is unpacked, so it does not stay pending for the
    // next pass.
    fEmbeddedPlaylistsCheck = false;
    return false;
}

bool TPlaybackControl::UpdateLinkChainFlags()
{
    return false;
}

bool TPlaybackControl::RepeatHistory()
{
    return false;
}

bool TPlaybackControl::CleanUpHistory()
{
    return false;
}

bool TPlaybackControl::HandleAssistPlayerStates()
{
    return false;
}

bool TPlaybackControl::CheckLinkedLoads()
{
    return false;
}

bool TPlaybackControl::AutoLoadPlayers()
{
    return false;
}

bool TPlaybackControl::CleanUpNonPlayables()
{
    return false;
}

void TPlaybackControl::FillAutoHookContainers(IPlaylistItem* /*iItem*/)
{
}

void TPlaybackControl::UpdateNextItemPrerolls()
{
}

void TPlaybackControl::UpdateNextPlayer()
{
}

void TPlaybackControl::UpdateNextItems()
{
}

void TPlaybackControl::HandOverToRecycleBin()
{
    // A missing or already empty list is left alone, so Clear runs only when there is something to
    // drop.
    if (fToRecycleBin && fToRecycleBin->GetCount() > 0)
        fToRecycleBin->Clear();
}

void TPlaybackControl::CheckContentModified()
{
}

bool TPlaybackControl::CanLeavePending(IPlaylistItem* /*iItem*/, IInterface* /*iMetadata*/, int /*iIndex*/)
{
    return true;
}

// Finds the first pending item from iStart on that no player holds, or -1. One common bit with an
// excluded mask is enough to reject an item, while the capabilities must all be there: a required
// mask of 3 is met by 7 but not by 5. An empty mask excludes or requires nothing, and a negative
// start counts as 0.
int TPlaybackControl::FindNextItem(int iStart, TPlaylistItemStatusFlags iExcludedStatus,
                                   TPlaylistItemOptions iExcludedOptions, TPlaylistItemCapabilities iCapabilities) const
{
    for (int index = std::max(iStart, 0); index < ItemCount(); ++index) {
        const TPlaylistEntry& entry = DoGetEntry(index);
        if (entry.ItemMetadata->GetState() != pisNormal || GetPlayerOfItem(entry.PlaylistItem) >= 0)
            continue;
        if ((entry.ItemMetadata->GetStatusFlags().Mask() & iExcludedStatus.Mask()) != 0
            || (entry.PlaylistItem->GetOptions().Mask() & iExcludedOptions.Mask()) != 0)
            continue;
        if ((entry.PlaylistItem->GetCapabilities().Mask() & iCapabilities.Mask()) != iCapabilities.Mask())
            continue;
        return index;
    }
    return -1;
}

// ---- player callbacks and text commands ----

void TPlaybackControl::PlayerCommand(TPlayerControl* iSender, TPlayerCommand iCommand)
{
    switch (iCommand) {
    case pcStart:
        // DoStart refuses a player that is neither loaded nor paused, and then the item must not
        // be marked as started. An item that has left the list gives -1 and plays on unmarked.
        if (iSender->DoStart()) {
            const int index = IndexOf(iSender->GetItem().Get());
            if (index >= 0)
                MarkItemStarted(index);
        }
        break;
    case pcPause:
        iSender->DoPause();
        break;
    case pcStop:
        iSender->DoStop();
        break;
    case pcFadeOut:
        iSender->DoFadeOut();
        break;
    case pcReset:
        iSender->DoReset();
        break;
    case pcClose:
        iSender->DoClose();
        break;
    case pcPFLOn:
        iSender->DoSetPFL(true);
        break;
    case pcPFLOff:
        iSender->DoSetPFL(false);
        break;
    // Compound commands such as pcStartPause have no case here, because
    // TPlayerControl::ExecutePlayerCommand resolves them before it calls the owner.
    default:
        break;
    }
}

void TPlaybackControl::PlayerCanOpen(TPlayerControl* /*iSender*/, IPlaylistItem* /*iItem*/, bool& /*oAccept*/)
{
}

void TPlaybackControl::PlayerOpen(TPlayerControl* iSender, IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata,
                                  ISourceControl* iSourceControl, bool iAsync)
{
    // Nothing is checked at this point: DoOpen itself refuses a player that is in PFL or is
    // neither empty nor in error.
    iSender->DoOpen(iItem, iMetadata, iSourceControl, iAsync);
}

void TPlaybackControl::ExecuteCommand(const QString& /*iText*/)
{
}
