/*
 * Fills the playlist entries of the factory's constructor table with captureless functions, each
 * making its object for the instance given at the call.
 */
#include "Playlist/Playlists/PlaylistConstructors.h"

#include "Classes/Objects/FactoryConstructors.h"
#include "Playlist/Playlists/ItemSearchQuery.h"
#include "Playlist/Playlists/MultiPlaylist.h"
#include "Playlist/Playlists/Playlist.h"

// Replaces whatever these four members held; the rest of ioConstructors stays as it was.
void AddPlaylistConstructors(TFactoryConstructors& ioConstructors)
{
    ioConstructors.Playlist = [](IInstanceData* iInstance) -> TRef<IPlaylist> {
        // Without an ownership argument the list does not own its items, so edits calculate times
        // at once.
        return MakeInstanceObject<TPlaylist>(iInstance);
    };
    ioConstructors.TemporaryPlaylist = [](IInstanceData* iInstance) -> TRef<IPlaylist> {
        // Returned as a plain IPlaylist: the type does not tell callers that its times are never
        // calculated.
        return MakeInstanceObject<TTemporaryPlaylist>(iInstance);
    };
    ioConstructors.MultiPlaylist = [](IInstanceData* iInstance) -> TRef<IMultiPlaylist> {
        return MakeInstanceObject<TMultiPlaylist>(iInstance);
    };
    ioConstructors.ItemSearchQuery = [](IInstanceData* iInstance) -> TRef<IItemSearchQuery> {
        return MakeInstanceObject<TItemSearchQuery>(iInstance);
    };
}
