#include "Classes/Fakes/RealPlaylists.h"

#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"

TRealPlaylistRuntime::TRealPlaylistRuntime()
{
    RegisterPlaylistItemEnumerations();
    RegisterPlaylistItemMetadataEnumerations();
    InitializeSharedMessageDispatchers();
}

TRealPlaylistRuntime::~TRealPlaylistRuntime()
{
    FinalizeSharedMessageDispatchers();
}

TFactoryConstructors RealPlaylistConstructors()
{
    TFactoryConstructors constructors = FakeItemConstructors();
    AddPlaylistConstructors(constructors);
    return constructors;
}
