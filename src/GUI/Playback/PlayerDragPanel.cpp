/*
 * Serves a player's loaded item to the drag and drop code as a one-item playlist. HasDragData
 * answers whether there is something to drag, and GetDragData builds the playlist afresh on each
 * call.
 */
#include "GUI/Playback/PlayerDragPanel.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayerControlIntf.h"

TPlayerDragPanel::TPlayerDragPanel(QObject* iControl, IPlayerControl* iPlayerControl, IInstanceData* iInstance)
    : fPlayerControl(iPlayerControl), fInstance(iInstance), fRegistration(iControl, this)
{
}

bool TPlayerDragPanel::HasDragData(const QUuid& iGUID) const
{
    return iGUID == IPlaylist::InterfaceID() && fPlayerControl && fPlayerControl->GetItem();
}

TRef<ISerializableList> TPlayerDragPanel::GetDragData(const QUuid& iGUID)
{
    if (iGUID != IPlaylist::InterfaceID())
        throw Exception(QStringLiteral("Invalid data type"));
    const TRef<IPlaylist> playlist = fInstance->GetFactory()->CreatePlaylist();
    IPlayerControl& player = *fPlayerControl;
    // Taken before the try block, so the handler's EndRead always matches a lock that was really
    // obtained. Both exits must release it, as Clone or Add may throw.
    player.BeginRead();
    try {
        // A copy: the player's item stays in its own playlist.
        if (const TRef<IPlaylistItem> item = player.GetItem())
            playlist->Add(item->Clone().Get());
    } catch (...) {
        player.EndRead();
        throw;
    }
    player.EndRead();
    return playlist;
}

int TPlayerDragPanel::GetDragDataLevel(const ISerializableList*) const { return -1; }
