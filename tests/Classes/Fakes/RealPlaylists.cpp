#include "Classes/Fakes/RealPlaylists.h"

#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/MessageQueue.h"
#include "Playlist/PlaylistConstructors.h"
#include "Playlist/PlaylistItemClasses.h"
#include "Playlist/PlaylistItemMetadata.h"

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
