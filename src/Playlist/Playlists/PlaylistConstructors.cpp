#include "Playlist/PlaylistConstructors.h"

#include "Classes/FactoryConstructors.h"
#include "Playlist/ItemSearchQuery.h"
#include "Playlist/MultiPlaylist.h"
#include "Playlist/Playlist.h"

void AddPlaylistConstructors(TFactoryConstructors& ioConstructors)
{
    ioConstructors.Playlist = [](IInstanceData* iInstance) -> TRef<IPlaylist> {
        return MakeInstanceObject<TPlaylist>(iInstance);
    };
    ioConstructors.TemporaryPlaylist = [](IInstanceData* iInstance) -> TRef<IPlaylist> {
        return MakeInstanceObject<TTemporaryPlaylist>(iInstance);
    };
    ioConstructors.MultiPlaylist = [](IInstanceData* iInstance) -> TRef<IMultiPlaylist> {
        return MakeInstanceObject<TMultiPlaylist>(iInstance);
    };
    ioConstructors.ItemSearchQuery = [](IInstanceData* iInstance) -> TRef<IItemSearchQuery> {
        return MakeInstanceObject<TItemSearchQuery>(iInstance);
    };
}
